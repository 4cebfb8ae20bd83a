#!/usr/bin/python3
"""The game in headless chromium on a desktop screen: the page loads and runs past the splash,
a ball found in a screenshot is clicked where it will be and swells, the score line is drawn,
Space on the focused Sound button mutes, the exit button ends the game and the page's
"Play again" (Enter on it) starts a new one, the console shows no error. Prints the
frame-time figures. The game runs in a worker that holds the canvas; with --on-the-page, as a
browser that cannot hand a canvas to a worker, on the page's thread.
Usage: game_page_test.py [--on-the-page] <build/web folder> [<folder for the page's screenshots>]"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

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
    running = browser.wait_for("window.chainballsPage && chainballsPage.frames || null", timeout=60)
    if not checks.expect(running is not None, "the game runs its main loop in the page"):
        return
    # The same figure the other engines' page test prints, for the three side by side.
    first = browser.wait_for("window.chainballsPage && chainballsPage.load.firstFrame", timeout=10)
    if first:
        print("FIGURE first frame %.0f ms after the page was asked for" % first)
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
    browser.script("chainballsPage.resetFrames();")
    started = time.monotonic()
    time.sleep(0.2)
    first = browser.script("return chainballsPage.frames")
    time.sleep(3.0)
    count, total, worst = browser.script("return chainballsPage.frames")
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
    space_on_button(browser, checks)
    play_again(browser, checks, click, lambda: ActionChains(browser.driver).send_keys(Keys.ENTER).perform(),
               "Enter on it")
    errors = browser.errors()
    checks.expect(not errors, "no console error %s" % [e["message"] for e in errors])
    music = [e["message"] for e in browser.console if "no music" in e["message"]]
    checks.expect(not music, "the music is on (%s)" % music)


SOUND = ("var m = document.getElementById('mute');"
         "return [m.textContent, m.getAttribute('aria-pressed'), m.disabled,"
         "        chainballsPage.sound() ? chainballsPage.sound().gain : null];")


def space_on_button(browser, checks):
    """Space on the focused Sound button presses it (the game mutes and the button says so),
    and a second Space unmutes: the key is the button's, not the game's."""
    # The clicks on the field were touches: the tune joins once composed.
    browser.wait_for("chainballsPage.load.soundStart", timeout=30)
    browser.script("document.getElementById('mute').focus();")
    states = []
    for _ in range(2):
        ActionChains(browser.driver).send_keys(Keys.SPACE).perform()
        browser.next_frames(3)
        states.append(browser.script(SOUND))
    browser.script("document.activeElement.blur();")
    checks.expect(states == [["Sound: off", "true", False, 0], ["Sound: on", "false", False, 1]],
                  "Space on the focused Sound button mutes the game, and again unmutes it (%s)" % states)


EXIT = (656, 430)  # the exit button's centre in client pixels


def play_again(browser, checks, press, press_again, how, ended_shot=None):
    """The exit button ends the game; the page then offers "Play again", a finger-sized button
    that has the focus; M changes nothing; pressing it brings a new game with balls.
    ended_shot(): called once the page shows the game has ended."""
    before = browser.script(SOUND)
    press(*EXIT)
    ended = browser.wait_for("!document.getElementById('ended').hidden", timeout=5)
    if ended and ended_shot:
        ended_shot()
    again = browser.script("var a = document.getElementById('again'), r = a.getBoundingClientRect();"
                           "return [a.textContent, r.width, r.height, document.activeElement === a];")
    if not checks.expect(ended and again[0] == "Play again" and min(again[1:3]) >= 44 and again[3],
                         "after the exit button the page offers a focused Play again button of 44 px or more (%s)"
                         % again):
        return
    ActionChains(browser.driver).send_keys("m").perform()
    browser.next_frames(3)
    after = browser.script(SOUND)
    checks.expect(after[:2] == before[:2] and after[2] is True,
                  "after the exit M changes nothing and the Sound button is off (%s, then %s)" % (before, after))
    press_again()
    running = browser.wait_for("window.chainballsPage && chainballsPage.load.firstFrame && "
                               "document.getElementById('ended').hidden", timeout=60)
    image = running and field.wait_for_field(browser)
    found = len(field.balls(image)) if image else 0
    checks.expect(bool(running and image) and found >= 1,
                  "Play again (%s) brings a new game's field with balls (%d)" % (how, found))


# A browser that cannot hand a canvas to a worker (as older ones): the game runs on the page.
NO_OFFSCREEN = "delete HTMLCanvasElement.prototype.transferControlToOffscreen;"


def main():
    # --on-the-page: the whole game played as such a browser plays it.
    on_the_page = "--on-the-page" in sys.argv
    if on_the_page:
        sys.argv.remove("--on-the-page")
    folder, shots_dir = field.page_arguments()
    checks = Checks()
    version = "?"
    with chromium.serve(folder) as base:
        with chromium.Browser(pixel_ratio=1) as browser:
            version = browser.driver.capabilities.get("browserVersion", "?")
            if on_the_page:
                browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": NO_OFFSCREEN})
            play(browser, base, checks, shots_dir)
            where = browser.script("return chainballsPage.load.host")
            wanted = "page" if on_the_page else "worker"
            checks.expect(where == wanted, "the game ran in the %s (%s)" % (wanted, where))
    # The engines that played the page, as `make web-test` sums them up.
    print("ENGINE Chromium %s %s" % (version, "played the page" if not checks.failures else "FAILED"))
    return checks.status()


if __name__ == "__main__":
    sys.exit(main())
