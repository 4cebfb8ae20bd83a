"""A window nobody sees costs nothing and comes back as it was: after the splash the window is
unmapped for 10 s (as a window manager does to a minimised window or one on another workspace);
in that time the game uses under 0.5 % of a core (its CPU time from /proc, every thread), and
mapped again it shows the balls where they were when it went, and then goes on moving them."""
import math
import os
import subprocess
import sys
import time

from e2e_lib import find_window, parse_ppm, save, screenshot, start_game, stop_game

FIELD_BOTTOM = 405  # above the bar along the bottom
AWAY = 10.0  # seconds unmapped
CPU_SHARE = 0.005  # of one core, at most, while unmapped
# How far a ball may lie from where it was: what it moves while the game still runs between the
# shot and the unmap, and between the map and the shot (it drifts about 2.1 scene units, 51 px,
# a second, and wavers), and a little for the picture. The 10 s away would carry it 500 px.
BALL_SPEED = 100.0  # px/s, at most
SAME_PLACE = 4.0  # px


def cpu_seconds(pid):
    """User and system time of every thread of the process so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def quick_shot(window):
    """The window's picture as the X server has it now; converted afterwards."""
    return subprocess.run(["xwd", "-silent", "-id", str(window)], check=True, capture_output=True).stdout


def convert(xwd):
    return parse_ppm(subprocess.run(["convert", "xwd:-", "ppm:-"], input=xwd, check=True,
                                    capture_output=True).stdout)


def balls(shot):
    """Each ball on the field (blobs apart from the bar): (area, x, y)."""
    return [(b[0], b[1], b[2]) for b in shot.blobs(bottom=FIELD_BOTTOM, min_area=20)]


def splash_gone(shot):
    """The field shows its balls alone (the splash covers most of it with its pictures)."""
    found = balls(shot)
    return len(found) >= 3 and sum(b[0] for b in found) < 10 * 450


def farthest_miss(before, after):
    """How far the ball of before that lies farthest from any ball of after is from it."""
    return max(min(math.hypot(a[1] - b[1], a[2] - b[2]) for b in after) for a in before)


def xdotool(*args):
    subprocess.run(["xdotool"] + list(args), check=True)


def main():
    binary, outdir = sys.argv[1], sys.argv[2]
    game = start_game(binary)
    try:
        window = find_window()
        time.sleep(5.0)  # the splash covers the field for 4 s
        for _ in range(20):  # a busy machine takes longer
            if game.poll() is not None:
                raise RuntimeError("the game ended early")
            if splash_gone(screenshot(window)):
                break
            time.sleep(0.5)
        shot_at = time.monotonic()
        raw = quick_shot(window)
        xdotool("windowunmap", "--sync", str(window))
        start, cpu_start = time.monotonic(), cpu_seconds(game.pid)
        gap = start - shot_at
        time.sleep(AWAY)
        used = (cpu_seconds(game.pid) - cpu_start) / (time.monotonic() - start)
        mapped_at = time.monotonic()
        xdotool("windowmap", "--sync", str(window))
        time.sleep(0.03)  # the first pass after the map draws the field
        raw_after = quick_shot(window)
        gap += time.monotonic() - mapped_at
        time.sleep(1.0)
        later = screenshot(window)

        before, after = convert(raw), convert(raw_after)
        for name, shot in (("before", before), ("after", after), ("later", later)):
            save(shot, os.path.join(outdir, "out-of-sight-%s.ppm" % name))
        seen, back, moved = balls(before), balls(after), balls(later)
        print("unmapped for %.0f s: %.2f %% of a core; balls before %d, after %d" %
              (AWAY, used * 100, len(seen), len(back)))
        if len(seen) < 3:
            raise AssertionError("too few balls on the field before the window went (%d)" % len(seen))
        if used >= CPU_SHARE:
            raise AssertionError("the unmapped game used %.2f %% of a core (at most %.1f %%)" %
                                 (used * 100, CPU_SHARE * 100))
        if len(back) != len(seen):
            raise AssertionError("%d balls before the window went, %d when it came back" % (len(seen), len(back)))
        miss = max(farthest_miss(seen, back), farthest_miss(back, seen))
        allowed = SAME_PLACE + BALL_SPEED * gap
        print("farthest a ball lies from where it was: %.1f px (%.0f ms of play around the shots: at most "
              "%.1f px)" % (miss, gap * 1000, allowed))
        if miss > allowed:
            raise AssertionError("the balls are not where they were: one lies %.1f px away" % miss)
        if farthest_miss(back, moved) <= SAME_PLACE:
            raise AssertionError("the game stands still after the window came back")
    finally:
        err = stop_game(game)
        if err:
            sys.stderr.write(err.decode(errors="replace"))


if __name__ == "__main__":
    main()
