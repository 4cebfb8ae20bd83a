"""The keys under a real X server, typed with xdotool: N after a passed first level goes to the
second, R throws away a set-off ball and lays out the level afresh, Ctrl+Q ends the game with
status 0; and `chainballs -h` prints the help without opening a window."""
import math
import subprocess
import sys
import time

from e2e_lib import CLIENT_H, click, find_window, save, screenshot, start_game, stop_game

FIELD_BOTTOM = 405


def looks(shot):
    """The balls on their own, and the pairs of balls lying one on the other (five balls can
    start at the same spot), looked for at half resolution (four times quicker): (area, x, y)
    in window pixels. A click on a pair sets one ball off and its swelling reaches the other."""
    blobs = shot.downsample(2).blobs(bottom=FIELD_BOTTOM // 2, min_area=10)
    at = [(b[0] * 4, b[1] * 2, b[2] * 2) for b in blobs]
    singles = [a for a, b in zip(at, blobs) if 50 <= b[0] <= 175 and b[5] - b[3] <= 15 and b[6] - b[4] <= 15]
    pairs = [a for a, b in zip(at, blobs) if 176 <= b[0] <= 214 and max(b[5] - b[3], b[6] - b[4]) <= 22]
    return singles, pairs


def explosions(shot):
    return [b for b in shot.downsample(2).blobs(bottom=FIELD_BOTTOM // 2, min_area=10) if b[0] > 375]


def green_score(shot):
    """Pixels of green text in the score line's part of the bar."""
    return sum(1 for y in range(405, CLIENT_H) for x in range(150, 500)
               if shot.pixel(x, y)[1] > 150 and shot.pixel(x, y)[0] < 100)


def score_line(shot):
    return [shot.pixel(x, y) for y in range(405, CLIENT_H) for x in range(150, 500)]


def differs(a, b):
    """Mean difference per channel of two score lines."""
    return sum(abs(p - q) for pa, pb in zip(a, b) for p, q in zip(pa, pb)) / (3 * len(a))


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "50"] + list(keys), check=True)


def tracked(first, second, t1, t2):
    """(x, y, vx, vy) of each ball of the second look that the first look saw once nearby."""
    moving = []
    for b in second:
        near = [a for a in first if math.hypot(a[1] - b[1], a[2] - b[2]) < 60]
        if len(near) == 1:
            a = near[0]
            moving.append((b[1], b[2], (b[1] - a[1]) / (t2 - t1), (b[2] - a[2]) / (t2 - t1)))
    return moving


def set_off(window, max_gap=None):
    """Clicks a moving ball where it will be: one of a pair lying one on the other, else the
    one whose neighbour comes nearest while its explosion swells (a chain then likely catches
    that one too). With max_gap, only a pair or a ball whose neighbour comes that near.
    Returns where the click landed, or None."""
    t1 = time.monotonic()
    first = looks(screenshot(window))
    t2 = time.monotonic()
    second = looks(screenshot(window))
    moving = tracked(first[0], second[0], t1, t2)
    pairs = tracked(first[1], second[1], t1, t2)
    if not moving and not pairs:
        return None
    lead = time.monotonic() - t2 + 0.1

    def at(ball, t):
        return ball[0] + ball[2] * t, ball[1] + ball[3] * t

    def closest(ball):
        # The explosion's reach grows by about 40 px in its first 1.3 s.
        return min([math.hypot(at(ball, lead + t)[0] - at(o, lead + t)[0], at(ball, lead + t)[1] - at(o, lead + t)[1])
                    - 30 * t for o in moving if o is not ball for t in (0, 0.4, 0.8, 1.2)] or [1e9])

    if pairs:
        ball = pairs[0]
    else:
        gap, ball = min((closest(b), b) for b in moving)
        if max_gap is not None and gap > max_gap:
            return None
    x, y = at(ball, lead)
    x, y = min(max(x, 12), 676), min(max(y, 12), FIELD_BOTTOM - 12)  # a bounce the lead missed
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
        first_shot = screenshot(window)
        white = green_score(first_shot)
        first_line = score_line(first_shot)  # "0/2 of 5"

        # Pass the first level: a ball beside another set off; R for another try if the
        # chain falls short, or for a fresh layout when no two balls come near for a while
        # (five balls far apart can stay apart for a long time).
        passed, tries, deadline = False, 0, time.monotonic() + 80
        looking_since = time.monotonic()
        while not passed and time.monotonic() < deadline:
            if set_off(window, max_gap=20) is None:
                if time.monotonic() - looking_since > 4.0:
                    key("r")
                    looking_since = time.monotonic()
                continue
            looking_since = time.monotonic()
            tries += 1
            passed = wait_for(lambda: green_score(screenshot(window)) > white + 40, 3.0)
            if not passed:
                key("r")
                time.sleep(0.3)
                looking_since = time.monotonic()
        if not passed:
            save(screenshot(window), outdir + "/e2e-keys-no-pass.ppm")
            raise AssertionError("the first level was not passed in %d tries" % tries)
        time.sleep(0.3)  # the next-level button shows at the score's tick

        # N: the second level, 10 balls, the score white again ("0/4 of 10").
        key("n")
        if not wait_for(lambda: green_score(screenshot(window)) <= white + 10, 2.0):
            save(screenshot(window), outdir + "/e2e-keys-no-next.ppm")
            raise AssertionError("N after the pass did not start the second level")
        time.sleep(2.5)  # the balls spread out from the middle
        fresh = screenshot(window)
        # The second level's line ("0/4 of 10"), not the first level's start again: balls
        # laid out from one spot can lie one on another, so they are not counted.
        if differs(score_line(fresh), first_line) < 1:
            save(fresh, outdir + "/e2e-keys-no-next.ppm")
            raise AssertionError("N after the pass showed the first level's score line again")
        fresh_score = score_line(fresh)

        # R: a ball set off and counted ("1/4 of 10"), then the level as it started.
        for _ in range(5):  # a busy machine may make the aim miss
            if set_off(window) is not None and wait_for(
                    lambda: differs(score_line(screenshot(window)), fresh_score) > 1, 2.0):
                break
        else:
            save(screenshot(window), outdir + "/e2e-keys-no-count.ppm")
            raise AssertionError("no ball of the second level could be set off")
        key("r")
        if not wait_for(lambda: differs(score_line(screenshot(window)), fresh_score) < 0.5, 1.0):
            save(screenshot(window), outdir + "/e2e-keys-no-restart.ppm")
            raise AssertionError("R did not restart the level")

        # Ctrl+Q: the game ends by itself, status 0.
        key("ctrl+q")
        try:
            status = game.wait(5)
        except subprocess.TimeoutExpired:
            raise AssertionError("Ctrl+Q did not end the game")
        assert status == 0, "the game ended with status %d: %s" % (status, game.stderr.read().decode())
        print("keys: level passed in %d tries, N, R and Ctrl+Q did what their buttons do" % tries)
    finally:
        if game.poll() is None:
            stop_game(game)


if __name__ == "__main__":
    main()
