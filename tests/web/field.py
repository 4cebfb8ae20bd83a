"""The game's field as the page tests see it: the canvas resampled to the game's client pixels,
the balls found in it, a ball set off where it will be, the score line."""
import os
import sys
import time

import chromium

CLIENT_W, CLIENT_H = chromium.CLIENT_W, chromium.CLIENT_H
BACKGROUND = (20, 26, 36)   # the viewer's background colour
FIELD_BOTTOM = 400          # the bar starts below; balls are looked for above
BALL_AREA = 440             # a ball's blob in client pixels, in every engine
# Where the score line sits in the bar (x0, y0, x1, y1): below the panel's top edge (412.5),
# which hides the balls, so a ball passing along the field's bottom never counts as text.
SCORE_BOX = (170, 414, 520, CLIENT_H)
RESTART = (80, 430)         # the restart button's centre
SPLASH_SECONDS = 4.0        # the splash's 40 ticks of 100 ms


def page_arguments():
    """The page's folder and the folder for screenshots (made; None when not asked for) a test
    is started with: <build/web folder> [<folder for screenshots>]."""
    folder = sys.argv[1]
    shots_dir = sys.argv[2] if len(sys.argv) > 2 else None
    if shots_dir:
        os.makedirs(shots_dir, exist_ok=True)
    return folder, shots_dir


def shot(browser):
    """The canvas as the player sees it, in client pixels."""
    return chromium.decode_png(browser.capture("canvas"), size=(CLIENT_W, CLIENT_H))


def balls(image):
    """Connected blobs that differ from the background in the field: [(cx, cy, area)]."""
    width, height, pixel = image
    bottom = min(FIELD_BOTTOM, height)
    mask = bytearray(width * bottom)
    for y in range(bottom):
        for x in range(width):
            r, g, b = pixel(x, y)
            if abs(r - BACKGROUND[0]) + abs(g - BACKGROUND[1]) + abs(b - BACKGROUND[2]) > 60:
                mask[y * width + x] = 1
    found = []
    for start in range(len(mask)):
        if not mask[start]:
            continue
        mask[start] = 0
        stack, sx, sy, n = [start], 0, 0, 0
        left, top, right, bottom_row = width, bottom, 0, 0
        while stack:
            i = stack.pop()
            x, y = i % width, i // width
            sx, sy, n = sx + x, sy + y, n + 1
            left, top, right, bottom_row = min(left, x), min(top, y), max(right, x), max(bottom_row, y)
            for j in (i - 1 if x > 0 else -1, i + 1 if x + 1 < width else -1, i - width, i + width):
                if 0 <= j < len(mask) and mask[j]:
                    mask[j] = 0
                    stack.append(j)
        # Specks of a ball's rim cut by the edge are too small to click; a streak no ball makes
        # (a sliver of the page beside the canvas, where a picture's box is not whole pixels)
        # is not a ball either.
        w, h = right - left + 1, bottom_row - top + 1
        if n >= 40 and max(w, h) <= 4 * min(w, h):
            found.append((sx / n, sy / n, n))
    return found


def field_shown(image):
    """The splash is gone: most of a sparse grid over the field shows the background."""
    width, height, pixel = image
    points = [(x, y) for x in range(20, width, 40) for y in range(20, FIELD_BOTTOM, 40)]
    plain = sum(1 for x, y in points if sum(abs(a - b) for a, b in zip(pixel(x, y), BACKGROUND)) <= 12)
    return plain >= 0.7 * len(points)


def wait_for_field(browser, timeout=30.0):
    """Waits until the splash has gone (it lasts 40 timer ticks: longer on a busy machine, whose
    late ticks merge); returns the first picture of the field, or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        image = shot(browser)
        if field_shown(image):
            return image
        time.sleep(0.3)
    return None


def score_line(image):
    """The score line's pixels, to compare one moment with another."""
    width, height, pixel = image
    x0, y0, x1, y1 = SCORE_BOX
    return [pixel(x, y) for y in range(y0, y1) for x in range(x0, x1)]


def difference(a, b):
    """Mean difference per channel between two equal crops."""
    return sum(abs(p - q) for u, v in zip(a, b) for p, q in zip(u, v)) / (3.0 * len(a))


def _timed_balls(browser):
    """The canvas's balls and when the picture was taken: as the call starts (the browser
    captures the frame it shows then; returning the picture takes a while more)."""
    taken = time.monotonic()
    return balls(shot(browser)), taken


def _aim(browser):
    """Two pictures one after the other: a lone ball, where it is and how it moves (px/s; a
    ball moves about 50 px/s, so the nearest blob within 80 px/s is the same ball), and the
    largest blob then (balls that overlap)."""
    first, t0 = _timed_balls(browser)
    second, t1 = _timed_balls(browser)
    best = None
    for x, y, area in second:
        # A ball alone (not two overlapping, nor an explosion), well inside the field.
        if not (0.7 < area / BALL_AREA < 1.4) or not (40 < x < CLIENT_W - 40 and 40 < y < FIELD_BOTTOM - 40):
            continue
        before = min(first, key=lambda b: (b[0] - x) ** 2 + (b[1] - y) ** 2, default=None)
        if before is None or (before[0] - x) ** 2 + (before[1] - y) ** 2 > (80 * (t1 - t0)) ** 2:
            continue
        dt = max(t1 - t0, 1e-3)
        velocity = ((x - before[0]) / dt, (y - before[1]) / dt)
        if best is None or abs(velocity[0]) + abs(velocity[1]) < abs(best[3][0]) + abs(best[3][1]):
            best = (x, y, area, velocity, t1)
    return best and best + (max(b[2] for b in second),)


def set_off_ball(browser, press, attempts=6):
    """Presses (press(x, y) in client pixels: a click or a tap) where a ball will be, until
    one swells to 2.5 times a ball's area. Returns whether one did. The swell is looked for over the
    whole field: a slow machine's pictures come late, the lead it aims with is long, and a ball
    that wavered off the path can leave the press on another, whose chain then takes the rest."""
    for attempt in range(attempts):
        target = _aim(browser)
        if target is None:
            time.sleep(0.3)
            continue
        x, y, area, (vx, vy), seen, overlapping = target
        lead = time.monotonic() - seen + 0.1  # the press's own way through the driver
        cx, cy = x + vx * lead, y + vy * lead
        press(cx, cy)
        # The swell takes a while, and a slow browser's pictures lag: a ball that has begun to
        # swell is watched until it is large, never pressed for again (a level has one shot).
        deadline = time.monotonic() + 2.5
        grown = 0
        while True:
            time.sleep(0.4)
            after = balls(shot(browser))
            # Well past the largest blob before the press too, which may be balls overlapping.
            grown = max((b[2] for b in after), default=0) / BALL_AREA
            swelled = grown >= 2.5 and grown * BALL_AREA >= 1.5 * overlapping
            if swelled or time.monotonic() > deadline:
                break
        print("      attempt %d: ball at (%.0f, %.0f), %d px, moving (%.0f, %.0f) px/s; pressed (%.0f, %.0f); "
              "largest blob %.1f times a ball's area (%.1f before)" % (attempt + 1, x, y, area, vx, vy, cx, cy, grown,
                                                                        overlapping / BALL_AREA))
        if swelled:
            return True
    return False


class Checks:
    def __init__(self, prefix=""):
        self.prefix = prefix
        self.failures = []

    def expect(self, ok, what):
        print(("ok   " if ok else "FAIL ") + self.prefix + what, flush=True)
        if not ok:
            self.failures.append(self.prefix + what)
        return ok

    def status(self):
        """The test's exit status, after a line that counts what failed."""
        if self.failures:
            print("%d failed" % len(self.failures))
            return 1
        return 0


def score_back(browser, first, timeout=6.0):
    """How far the score line is from the level's first one (score_line), once it is back or
    the time is up: a restart shows within a few frames, but a busy machine takes seconds over
    one picture of a phone's screen."""
    deadline = time.monotonic() + timeout
    while True:
        time.sleep(0.3)
        back = difference(first, score_line(shot(browser)))
        if back < 0.5 or time.monotonic() > deadline:
            return back
