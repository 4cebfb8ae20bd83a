"""The keys under a real X server, typed with xdotool: N after a passed first level goes to the
second, R throws away a set-off ball and lays out the level afresh, Ctrl+Q ends the game with
status 0; and `chainballs -h` prints the help without opening a window."""
import math
import subprocess
import sys
import time

from e2e_lib import click, find_window, save, screenshot, start_game, stop_game

FIELD_BOTTOM = 405


def single_balls(shot):
    return [b for b in shot.blobs(bottom=FIELD_BOTTOM)
            if 200 <= b[0] <= 700 and b[5] - b[3] <= 30 and b[6] - b[4] <= 30]


def explosions(shot):
    return [b for b in shot.blobs(bottom=FIELD_BOTTOM) if b[0] > 1500]


def green_score(shot):
    """Pixels of green text in the score line's part of the bar."""
    return sum(1 for y in range(405, 446) for x in range(150, 500)
               if shot.pixel(x, y)[1] > 150 and shot.pixel(x, y)[0] < 100)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "50"] + list(keys), check=True)


def set_off(window, want_pair):
    """Clicks a moving ball where it will be, preferring one with a neighbour close by (a
    chain then more likely catches it). Returns where the click landed."""
    best = None
    for _ in range(12):
        t1 = time.monotonic()
        first = single_balls(screenshot(window))
        time.sleep(0.1)
        t2 = time.monotonic()
        second = single_balls(screenshot(window))
        for b in second:
            near = [a for a in first if math.hypot(a[1] - b[1], a[2] - b[2]) < 20]
            if len(near) != 1:
                continue
            gap = min([math.hypot(o[1] - b[1], o[2] - b[2]) for o in second if o is not b] or [1e9])
            if best is None or gap < best[0]:
                best = (gap, near[0], b, t1, t2)
        if best and (not want_pair or best[0] < 45):
            break
        best = None if want_pair else best
    if best is None:
        return None
    _, a, b, t1, t2 = best
    lead = time.monotonic() - t2 + 0.1
    x = b[1] + (b[1] - a[1]) / (t2 - t1) * lead
    y = b[2] + (b[2] - a[2]) / (t2 - t1) * lead
    click(window, x, y)
    return x, y


def wait_for(test, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if test():
            return True
        time.sleep(0.2)
    return False


def main():
    binary, outdir = sys.argv[1], sys.argv[2]
    r = subprocess.run([binary, "-h"], capture_output=True, text=True, timeout=10)
    assert r.returncode == 0 and r.stdout.startswith("usage: chainballs") and "Ctrl+Q" in r.stdout, r
    if subprocess.run(["xdotool", "search", "--class", "chainballs"], capture_output=True).stdout:
        raise AssertionError("chainballs -h opened a window")

    game = start_game(binary)
    try:
        window = find_window()
        time.sleep(5.0)  # the splash
        subprocess.run(["xdotool", "mousemove", "--window", str(window), "344", "440"], check=True)
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], check=True)
        white = green_score(screenshot(window))

        # Pass the first level: a ball beside another set off; R for another try if the
        # chain falls short.
        passed = False
        for attempt in range(12):
            if set_off(window, want_pair=True) is None:
                continue
            passed = wait_for(lambda: green_score(screenshot(window)) > white + 40, 4.5)
            if passed:
                break
            key("r")
            time.sleep(0.5)
        if not passed:
            save(screenshot(window), outdir + "/e2e-keys-no-pass.ppm")
            raise AssertionError("the first level was not passed in 12 tries")
        time.sleep(0.3)  # the next-level button shows at the score's tick

        # N: the second level, 10 balls, the score white again.
        key("n")
        if not wait_for(lambda: len(single_balls(screenshot(window))) >= 7
                        and green_score(screenshot(window)) <= white + 10, 2.0):
            save(screenshot(window), outdir + "/e2e-keys-no-next.ppm")
            raise AssertionError("N after the pass did not start the second level")

        # R: a set-off ball's explosion goes at once (it would fade for seconds), the balls
        # are laid out again.
        if set_off(window, want_pair=False) is None:
            raise AssertionError("no ball to set off in the second level")
        if not wait_for(lambda: explosions(screenshot(window)), 2.5):
            save(screenshot(window), outdir + "/e2e-keys-no-explosion.ppm")
            raise AssertionError("no explosion in the second level")
        key("r")
        time.sleep(0.4)
        shot = screenshot(window)
        if explosions(shot) or len(single_balls(shot)) < 7:
            save(shot, outdir + "/e2e-keys-no-restart.ppm")
            raise AssertionError("R did not restart the level")

        # Ctrl+Q: the game ends by itself, status 0.
        key("ctrl+q")
        try:
            status = game.wait(5)
        except subprocess.TimeoutExpired:
            raise AssertionError("Ctrl+Q did not end the game")
        assert status == 0, "the game ended with status %d: %s" % (status, game.stderr.read().decode())
        print("keys: level passed in %d tries, N, R and Ctrl+Q did what their buttons do" % (attempt + 1))
    finally:
        if game.poll() is None:
            stop_game(game)


if __name__ == "__main__":
    main()
