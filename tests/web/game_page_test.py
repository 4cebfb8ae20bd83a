#!/usr/bin/python3
"""The game in headless chromium on a desktop screen: the page loads and runs past the splash,
a ball found in a screenshot is clicked where it will be and swells, the score line is drawn,
the console shows no error. Prints the frame-time figures.
Usage: game_page_test.py <build/web folder> [<folder for the page's screenshots>]"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402
import field  # noqa: E402
from field import Checks, balls, shot  # noqa: E402,F401  (the pause test takes them from here)


def score_line_drawn(image):
    """Light text pixels in the bar where the score line is."""
    width, height, pixel = image
    x0, y0, x1, y1 = field.SCORE_BOX
    return sum(1 for y in range(y0, min(y1, height)) for x in range(x0, min(x1, width)) if min(pixel(x, y)) > 200)


def play(browser, base, checks, shots_dir):
    browser.load(base + "index.html")
    if not checks.expect(browser.wait_for("window.chainballsFrames || null", timeout=60) is not None,
                         "the game runs its main loop in the page"):
        return
    checks.expect(field.wait_for_field(browser) is not None, "the splash gives way to the field")
    page = browser.screenshot()
    if shots_dir:
        with open(os.path.join(shots_dir, "web-page.png"), "wb") as f:
            f.write(page)
    image = field.shot(browser)
    light = score_line_drawn(image)
    checks.expect(light >= 30, "the score line is drawn (%d light pixels in the bar)" % light)
    checks.expect(len(field.balls(image)) >= 1, "balls on the field after the splash (%d)" % len(field.balls(image)))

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
    def click(x, y):
        left, top, width, height = browser.rect("canvas")
        browser.click_canvas(int(round(x * width / field.CLIENT_W)), int(round(y * height / field.CLIENT_H)))

    swelled = field.set_off_ball(browser, click)
    checks.expect(swelled, "a clicked ball swells")
    if swelled and shots_dir:
        with open(os.path.join(shots_dir, "web-page-swell.png"), "wb") as f:
            f.write(browser.screenshot())
    errors = browser.errors()
    checks.expect(not errors, "no console error %s" % [e["message"] for e in errors])
    music = [e["message"] for e in browser.console if "no music" in e["message"]]
    checks.expect(not music, "the music is on (%s)" % music)


def main():
    folder, shots_dir = field.page_arguments()
    checks = Checks()
    with chromium.serve(folder) as base:
        with chromium.Browser(pixel_ratio=1) as browser:
            play(browser, base, checks, shots_dir)
    return checks.status()


if __name__ == "__main__":
    sys.exit(main())
