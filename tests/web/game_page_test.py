#!/usr/bin/python3
"""The game in headless chromium: the page loads and runs past the splash, a ball found in a
screenshot is clicked where it will be and swells, the score line is drawn, the console shows
no error. Prints the frame-time and page-weight figures.
Usage: game_page_test.py <build/web folder> [<folder for the page's screenshot>]"""
import gzip
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402

CLIENT_W, CLIENT_H = 688, 446
BACKGROUND = (20, 26, 36)   # the viewer's background colour
FIELD_BOTTOM = 400          # the bar starts below; balls are looked for above
SCORE_BOX = (250, 430, 480, 446)  # where the score line sits in the bar (x0, y0, x1, y1)
SPLASH_SECONDS = 4.0        # the splash's 40 ticks of 100 ms


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failures.append(what)
        return ok


def shot(browser):
    return chromium.decode_png(browser.screenshot("canvas"))


def timed_shot(browser):
    """The canvas's balls and when the picture was taken: as the call starts (the browser
    captures the frame it shows then; returning the picture takes a while more)."""
    taken = time.monotonic()
    data = browser.screenshot("canvas")
    return balls(chromium.decode_png(data)), taken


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
        while stack:
            i = stack.pop()
            x, y = i % width, i // width
            sx, sy, n = sx + x, sy + y, n + 1
            for j in (i - 1 if x > 0 else -1, i + 1 if x + 1 < width else -1, i - width, i + width):
                if 0 <= j < len(mask) and mask[j]:
                    mask[j] = 0
                    stack.append(j)
        if n >= 40:  # specks of a ball's rim cut by the edge are too small to click
            found.append((sx / n, sy / n, n))
    return found


def blob_near(found, x, y, reach):
    near = [b for b in found if (b[0] - x) ** 2 + (b[1] - y) ** 2 <= reach ** 2]
    return max(near, key=lambda b: b[2]) if near else None


def aim(browser):
    """Two screenshots a moment apart: a lone ball, where it is and how it moves (px/s)."""
    first, t0 = timed_shot(browser)
    time.sleep(0.3)
    second, t1 = timed_shot(browser)
    single = sorted(b[2] for b in second)[len(second) // 2] if second else 0
    best = None
    for x, y, area in second:
        # A ball alone (not two overlapping), well inside the field.
        if area > 1.6 * single or not (40 < x < CLIENT_W - 40 and 40 < y < FIELD_BOTTOM - 40):
            continue
        before = min(first, key=lambda b: (b[0] - x) ** 2 + (b[1] - y) ** 2, default=None)
        if before is None or (before[0] - x) ** 2 + (before[1] - y) ** 2 > 40 ** 2:
            continue
        dt = max(t1 - t0, 1e-3)
        velocity = ((x - before[0]) / dt, (y - before[1]) / dt)
        if best is None or abs(velocity[0]) + abs(velocity[1]) < abs(best[3][0]) + abs(best[3][1]):
            best = (x, y, area, velocity, t1)
    return best


def score_line_drawn(image):
    """Light text pixels in the bar where the score line is."""
    width, height, pixel = image
    x0, y0, x1, y1 = SCORE_BOX
    light = sum(1 for y in range(y0, min(y1, height)) for x in range(x0, min(x1, width)) if min(pixel(x, y)) > 200)
    return light


def play(browser, base, checks, shots_dir):
    browser.load(base + "index.html")
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and not browser.script("return window.chainballsFrames || null"):
        time.sleep(0.2)
    if not checks.expect(browser.script("return window.chainballsFrames || null") is not None,
                         "the game runs its main loop in the page"):
        return
    time.sleep(SPLASH_SECONDS + 1.0)  # past the splash
    page = browser.screenshot()
    if shots_dir:
        with open(os.path.join(shots_dir, "web-page.png"), "wb") as f:
            f.write(page)
    field = shot(browser)
    checks.expect((field[0], field[1]) == (CLIENT_W, CLIENT_H), "canvas %d x %d" % (field[0], field[1]))
    light = score_line_drawn(field)
    checks.expect(light >= 30, "the score line is drawn (%d light pixels in the bar)" % light)
    checks.expect(len(balls(field)) >= 1, "balls on the field after the splash (%d)" % len(balls(field)))

    # The frame figures: a stretch of play measured inside the main loop.
    browser.script("window.chainballsResetFrames = true;")
    started = time.monotonic()
    time.sleep(0.2)
    first = browser.script("return window.chainballsFrames")
    time.sleep(3.0)
    count, total, worst = browser.script("return window.chainballsFrames")
    elapsed = time.monotonic() - started
    if checks.expect(count > first[0] >= 0 and count > 30, "frames counted over %.1f s of play (%d)" % (elapsed, count)):
        print("FIGURE frame time inside the main loop: mean %.2f ms, worst %.2f ms over %d frames (%.0f frames/s)"
              % (total / count, worst, count, count / elapsed))

    # A ball clicked where it will be swells.
    swelled = False
    for attempt in range(6):
        target = aim(browser)
        if target is None:
            time.sleep(0.3)
            continue
        x, y, area, (vx, vy), seen = target
        lead = time.monotonic() - seen + 0.1  # the click's own way through the driver
        cx, cy = x + vx * lead, y + vy * lead
        browser.click_canvas(int(round(cx)), int(round(cy)))
        time.sleep(0.8)
        after = balls(shot(browser))
        blob = blob_near(after, cx, cy, 60)
        grown = blob[2] / area if blob else 0
        print("      attempt %d: ball at (%.0f, %.0f), %d px, moving (%.0f, %.0f) px/s; clicked (%.0f, %.0f); "
              "largest blob there %.1f times its area" % (attempt + 1, x, y, area, vx, vy, cx, cy, grown))
        if grown >= 2.5:
            swelled = True
            if shots_dir:
                with open(os.path.join(shots_dir, "web-page-swell.png"), "wb") as f:
                    f.write(browser.screenshot())
            break
    checks.expect(swelled, "a clicked ball swells")
    errors = browser.errors()
    checks.expect(not errors, "no console error %s" % [e["message"] for e in errors])
    music = [e["message"] for e in browser.console if "no music" in e["message"]]
    checks.expect(not music, "the music is on (%s)" % music)


def page_weight(folder):
    print("FIGURE page weight (raw / gzip -9):")
    raw_total = zipped_total = 0
    for name in ("chainballs.wasm", "chainballs.js", "chainballs.data", "index.html", "chainballs.png"):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        zipped = len(gzip.compress(data, 9))
        raw_total += len(data)
        zipped_total += zipped
        print("FIGURE   %-16s %9d bytes raw %9d bytes gzip" % (name, len(data), zipped))
    print("FIGURE   %-16s %9d bytes raw %9d bytes gzip" % ("total", raw_total, zipped_total))


def main():
    folder = sys.argv[1]
    shots_dir = sys.argv[2] if len(sys.argv) > 2 else None
    if shots_dir:
        os.makedirs(shots_dir, exist_ok=True)
    checks = Checks()
    with chromium.serve(folder) as base:
        with chromium.Browser(pixel_ratio=1) as browser:
            play(browser, base, checks, shots_dir)
    page_weight(folder)
    if checks.failures:
        print("%d failed" % len(checks.failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
