"""A keyboard-only player passes the first level (5 balls, 2 to catch) under a real X server:
X key events alone, no pointer. Space shows the crosshair, held arrow keys steer it onto a ball
found in the screen's picture, Space sets that ball off; R lays the level out again when the
chain falls short."""
import math
import subprocess
import sys
import time

from e2e_lib import Shot, find_window, save, screenshot, start_game, stop_game
from keys import green_score, looks, tracked, wait_for

FIELD_BOTTOM = 412  # the crosshair's field ends where the bar begins
ARM, GAP = 9, 6  # the crosshair's arms, and the gap between them and the aimed pixel

# How the crosshair moves while a key is held (crosshair.h): client pixels a second, from
# START to TOP within RAMP seconds.
START, TOP, RAMP = 60.0, 900.0, 0.5


def crosshair(shot):
    """The crosshair's aimed pixel, by its vertical arms: runs of ARM pure white pixels, three
    wide, 2 * (GAP + ARM) + 1 apart, or the lower one alone when the upper lies above the
    window; None when it does not show."""
    w, rgb = shot.width, shot.rgb
    white = set()
    i = rgb.find(b"\xff\xff\xff")
    while i >= 0:
        if i % 3 == 0:
            white.add(i // 3)
        i = rgb.find(b"\xff\xff\xff", i + 1)
    span = 2 * GAP + ARM + 1  # from the top of one arm to the top of the other
    for p in sorted(white):
        y, x = divmod(p, w)
        # The arm's middle column; at the window's side one of the others is cut off.
        left, right = x == 0 or p - 1 in white, x == w - 1 or p + 1 in white
        if (p - w in white or p + ARM * w in white or not (left and right)
                or any(p + k * w not in white for k in range(1, ARM))):
            continue
        if p + span * w in white:
            return x, y + GAP + ARM
        if y < span:  # the lower arm, the upper cut off by the window's top
            return x, y - GAP - 1
    return None


def without_crosshair(shot, at):
    """The picture with the crosshair, its dark rim too, painted over by what lies beside each
    arm, so a ball under it stays whole enough to be found."""
    rgb = bytearray(shot.rgb)
    w, h = shot.width, shot.height
    cx, cy = at
    reach = GAP + ARM + 1  # to the rim's far end

    def copy(x, y, fx, fy):
        if 0 <= x < w and 0 <= y < h and 0 <= fx < w and 0 <= fy < h:
            i, j = (y * w + x) * 3, (fy * w + fx) * 3
            rgb[i:i + 3] = shot.rgb[j:j + 3]

    for d in range(GAP, reach + 1):
        for s in (-1, 1):
            for k in range(-2, 3):  # an arm three wide, and its rim
                side = -3 if k < 0 else 3
                copy(cx + s * d, cy + k, cx + s * d, cy + side)  # left and right arms
                copy(cx + k, cy + s * d, cx + side, cy + s * d)  # upper and lower arms
    for k in range(-1, 2):
        for m in range(-1, 2):
            copy(cx + m, cy + k, cx - 2, cy + k)  # the aimed pixel and its rim
    return Shot(w, h, bytes(rgb))


def look(window):
    """(time, crosshair, balls): the balls as (area, x, y), single ones and pairs."""
    t = time.monotonic()
    shot = screenshot(window)
    at = crosshair(shot)
    if at is not None:
        shot = without_crosshair(shot, at)
    singles, pairs = looks(shot)
    return t, at, singles + pairs, shot


def hold_time(distance):
    """How long a key is held to carry the crosshair `distance` pixels from rest."""
    ramp_distance = START * RAMP + (TOP - START) * RAMP / 2
    if distance <= ramp_distance:
        a = (TOP - START) / RAMP / 2
        return (-START + math.sqrt(START * START + 4 * a * distance)) / (2 * a)
    return RAMP + (distance - ramp_distance) / TOP


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def steer(dx, dy):
    """Holds the arrow keys that carry the crosshair by (dx, dy), one axis after the other, a
    short while at most: the balls are looked at again before they have gone far."""
    chain = []
    for d, plus, minus in ((dx, "Right", "Left"), (dy, "Down", "Up")):
        if abs(d) >= 3:
            k = plus if d > 0 else minus
            chain += ["keydown", k, "sleep", "%.3f" % min(hold_time(abs(d)), 0.35), "keyup", k]
    if chain:
        xdo(*chain)


def chain_reaches(ball, others, lead):
    """Whether a ball set off `lead` seconds from now catches another while it swells: its reach
    grows from about 5 to 53 pixels between centres in 1.3 s (uSharick), less a margin for the
    straight lines the balls do not quite keep."""
    def at(b, t):
        return b[0] + b[2] * t, b[1] + b[3] * t

    for t in (0.0, 0.3, 0.6, 0.9, 1.2):
        here = at(ball, lead + t)
        reach = 5 + 36 * t - 8
        if any(math.hypot(here[0] - p[0], here[1] - p[1]) < reach for p in (at(o, lead + t) for o in others)):
            return True
    return False


def choose(window):
    """The ball whose neighbours come nearest over the next seconds, to be followed until one
    comes near enough: (x, y, vx, vy, t), or None."""
    t1, _, first, _ = look(window)
    time.sleep(0.15)
    t2, _, second, _ = look(window)
    moving = tracked(first, second, t1, t2)
    if len(moving) < 2:
        return None

    def nearest(b):
        return min(math.hypot(b[0] + b[2] * t - o[0] - o[2] * t, b[1] + b[3] * t - o[1] - o[3] * t)
                   for o in moving if o is not b for t in (0.5, 1.0, 1.5, 2.0, 2.5, 3.0))

    return min(moving, key=nearest) + (t2,)


class Tracks:
    """The balls from look to look: each one's place and velocity, matched where its velocity
    says it went (looks lie up to a second apart while the keys are held)."""

    def __init__(self, ball):
        x, y, vx, vy, t = ball
        self.mine = [x, y, vx, vy]
        self.others = []  # [x, y, vx, vy, known]
        self.t = t

    def update(self, balls, t):
        """False when the followed ball is not where it should be."""
        dt = t - self.t
        free = [(b[1], b[2]) for b in balls]

        def claim(track, tolerance):
            px, py = track[0] + track[2] * dt, track[1] + track[3] * dt
            if not free:
                return None
            b = min(free, key=lambda b: math.hypot(b[0] - px, b[1] - py))
            if math.hypot(b[0] - px, b[1] - py) > tolerance:
                return None
            free.remove(b)
            return b

        def moved(track, b, known):
            vx, vy = (b[0] - track[0]) / dt, (b[1] - track[1]) / dt
            if known:  # a bounce or a poor look: half of each
                vx, vy = (vx + track[2]) / 2, (vy + track[3]) / 2
            return [b[0], b[1], vx, vy]

        b = claim(self.mine, 50)
        if b is None:
            return False
        self.mine = moved(self.mine, b, True)
        others = []
        for o in self.others:
            b = claim(o, 40 if o[4] else 70)
            if b is not None:
                others.append(moved(o, b, o[4]) + [True])
        others += [[b[0], b[1], 0.0, 0.0, False] for b in free]
        self.others, self.t = others, t
        return True


def follow_and_press(window, ball, deadline):
    """Steers the crosshair onto the ball and follows it until a neighbour comes near enough for
    its explosion to catch, then presses Space. False when the ball is lost or the time is up."""
    tracks = Tracks(ball)
    while time.monotonic() < deadline:
        t, at, balls, _ = look(window)
        if not tracks.update(balls, t):
            return False
        x, y, vx, vy = tracks.mine
        if at is None:
            return False  # nothing hides it here: it was not seen (a ball drawn over it?)
        # Where the ball will be once the keys are let go, about a look's time from now.
        lag = time.monotonic() - t + 0.1
        dx, dy = x + vx * lag - at[0], y + vy * lag - at[1]
        if math.hypot(dx, dy) < 12:
            others = [o[:4] for o in tracks.others if o[4]]
            if chain_reaches((x, y, vx, vy), others, lag):
                xdo("key", "space")
                print("pressed at %r, the ball at (%d, %d) moving (%d, %d)" % (at, x, y, vx, vy))
                return True
        travel = hold_time(abs(dx)) + hold_time(abs(dy)) + 0.1
        steer(dx + vx * travel, dy + vy * travel)
    return False


def main():
    binary, outdir = sys.argv[1], sys.argv[2]
    game = start_game(binary)
    try:
        window = find_window()
        time.sleep(5.0)  # the splash
        xdo("windowfocus", "--sync", window)
        white = green_score(screenshot(window))
        # The crosshair shows: in the field's middle, or where the pointer was when the window
        # came up under it.
        xdo("key", "space")
        time.sleep(0.3)
        t, at, _, shot = look(window)
        if at is None or not (0 <= at[0] < shot.width and 0 <= at[1] < FIELD_BOTTOM):
            save(shot, outdir + "/e2e-keyboard-no-crosshair.ppm")
            raise AssertionError("Space showed no crosshair in the field: %r" % (at,))

        passed, tries, deadline = False, 0, time.monotonic() + 130
        looking_since = time.monotonic()
        while not passed and time.monotonic() < deadline:
            ball = choose(window)
            if ball is None:
                if time.monotonic() - looking_since > 4.0:
                    xdo("key", "r")  # five balls far apart can stay apart a long while
                    looking_since = time.monotonic()
                continue
            tries += 1
            pressed = follow_and_press(window, ball, time.monotonic() + 8.0)
            if pressed:
                passed = wait_for(lambda: green_score(screenshot(window)) > white + 40, 3.0)
            print("try %d: ball at (%d, %d), %s, %s" % (tries, ball[0], ball[1], "pressed" if pressed else "lost",
                                                        "passed" if passed else "not passed"))
            if not passed:
                xdo("key", "r")
                time.sleep(0.3)
            looking_since = time.monotonic()
        if not passed:
            save(screenshot(window), outdir + "/e2e-keyboard-no-pass.ppm")
            raise AssertionError("the first level was not passed with keys in %d tries" % tries)
        if game.poll() is not None:
            raise AssertionError("the game ended: " + game.stderr.read().decode())
        print("keyboard: the first level passed with keys alone in %d tries" % tries)
    finally:
        if game.poll() is None:
            stop_game(game)


if __name__ == "__main__":
    main()
