#!/usr/bin/python3
"""The game page in another engine than Chromium (firefox: Firefox ESR; webkit: WebKitGTK), one
page run: the field shows the first level's balls apart; on a phone-sized page a tap sets one
off (a click where the engine has no touch); back on the desktop-sized page a click on restart
restarts and a click sets a ball off; the tune plays once touched, the mute button and the M key
each turn it over, and it is held still while the page is hidden; no console error. Prints the first-frame time, the frame figures and which engine played.
Usage: engine_page_test.py firefox|webkit <build/web folder> [<folder for screenshots>]"""
import math
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402
import engines  # noqa: E402
import field  # noqa: E402

PHONE = (390, 844, 3)  # CSS pixels and pixel ratio of a phone held upright
DESKTOP = (900, 700, 1)


def save(shots_dir, name, data):
    if shots_dir:
        with open(os.path.join(shots_dir, name), "wb") as f:
            f.write(data)


def count_balls(areas):
    """Balls in a picture's blobs: a blob clearly larger than one ball holds two or more (balls
    that start on one spot with nearly one speed part slowly); one cut by the field's edge is
    smaller."""
    return sum(max(1, math.ceil(a / field.BALL_AREA - 0.15)) for a in areas)


def look_for_balls(browser, enough, timeout):
    """Waits for a picture of the field with enough balls; returns the most in one picture, that
    picture's blob areas and how many pictures were taken."""
    deadline, best, blobs, pictures = time.monotonic() + timeout, 0, [], 0
    while time.monotonic() < deadline and best < enough:
        pictures += 1
        areas = sorted(b[2] for b in field.balls(field.shot(browser)))
        if count_balls(areas) > best or not blobs:
            best, blobs = count_balls(areas), areas
        time.sleep(0.2)
    return best, blobs, pictures


def mute_state(browser):
    return browser.script("var m = document.getElementById('mute');"
                          "return [m.textContent.trim(), m.getAttribute('aria-pressed'),"
                          "        chainballsPage.sound() ? chainballsPage.sound().gain : null];")


# The page hidden, or shown again, as the browser says it (WebDriver has no way to hide a page
# in every engine): document.hidden and its event.
HIDE = ("Object.defineProperty(document, 'hidden', {configurable: true, get: () => arguments[0]});"
        "document.dispatchEvent(new Event('visibilitychange'));")
AUDIO_STATE = "var s = chainballsPage.sound(); return s && [s.held, s.state];"


def check_pause(browser, checks):
    """Hidden, the game holds the tune still and the page suspends its audio context; shown
    again, it plays on. An engine with no sound device here (Firefox under Xvfb) never runs the
    context: there the game's word alone is seen."""
    playing = browser.script(AUDIO_STATE)
    browser.script(HIDE, True)
    held = browser.wait_for("chainballsPage.sound().held", timeout=5) and browser.script(AUDIO_STATE)
    browser.script(HIDE, False)
    back = browser.wait_for("!chainballsPage.sound().held", timeout=5) and browser.script(AUDIO_STATE)
    sounding = playing and playing[1] == "running"
    expected = ([False, "running"], [True, "suspended"], [False, "running"]) if sounding else \
        ([False, "suspended"], [True, "suspended"], [False, "suspended"])
    print("      the tune's audio context: %s" % ("running" if sounding else "never running (no sound device)"))
    checks.expect((playing, held, back) == expected,
                  "the tune plays (%s), is held still while the page is hidden (%s) and plays on once shown (%s)"
                  % (playing, held, back))


def check_mute(browser, checks):
    """The page's button, then the M key: each turns the sound over and the button says so."""
    # The clicks on the field were touches: the tune joins once composed.
    browser.wait_for("chainballsPage.load.soundStart", timeout=30)
    first = mute_state(browser)
    left, top, width, height = browser.rect("mute")
    # The game takes the key at its next frame and then tells the page its state.
    pressed_js = "document.getElementById('mute').getAttribute('aria-pressed') == '%s'"
    browser.click(left + width / 2, top + height / 2)
    browser.wait_for(pressed_js % "true", timeout=5)
    pressed = mute_state(browser)
    browser.key("m")
    browser.wait_for(pressed_js % "false", timeout=5)
    back = mute_state(browser)
    checks.expect(first[1:] == ["false", 1] and pressed[1:] == ["true", 0] and pressed[0] != first[0],
                  "the mute button mutes the tune (%s, then %s)" % (first, pressed))
    checks.expect(back == first, "the M key turns the tune back on (%s)" % (back,))


def play(browser, base, checks, shots_dir, prefix):
    browser.load(base + "index.html")
    first = browser.wait_for("window.chainballsPage && chainballsPage.load.firstFrame", timeout=90)
    if not checks.expect(bool(first), "the game draws its first frame"):
        return
    load = browser.script("return chainballsPage.load")
    print("FIGURE first frame %.0f ms after the page was asked for (%s), the game in the %s"
          % (first, ", ".join("%s %.0f" % (k, v) for k, v in sorted(load.items()) if isinstance(v, (int, float))),
             load.get("host")))
    if not checks.expect(field.wait_for_field(browser, timeout=40) is not None, "the splash gives way to the field"):
        return
    # The first level has five balls, but by the game's start rule a ball starts beyond the right
    # edge now and then (and stays there): three are looked for, five at most.
    # Three of five off the field happens about one layout in thirty: up to two restarts.
    seen, blobs, pictures = look_for_balls(browser, 3, timeout=15.0)
    again = ""
    for restarts in (1, 2):
        if seen >= 3:
            break
        browser.click(*browser.client_to_viewport(*field.RESTART))
        seen, blobs, more = look_for_balls(browser, 3, timeout=15.0)
        pictures, again = pictures + more, ", some after %d restarts" % restarts
    checks.expect(3 <= seen <= 5, "the field shows the level's balls apart (%d of 5; blobs of %s px; %d pictures%s)"
                  % (seen, blobs, pictures, again))
    save(shots_dir, prefix + "page.png", browser.screenshot())

    browser.script("chainballsPage.resetFrames();")
    started = time.monotonic()
    time.sleep(3.0)
    count, total, worst = browser.script("return chainballsPage.frames")
    elapsed = time.monotonic() - started
    if checks.expect(count > 30, "frames counted over %.1f s of play (%d)" % (elapsed, count)):
        print("FIGURE frame time inside the main loop: mean %.2f ms, worst %.0f ms over %d frames (%.0f frames/s)"
              % (total / count, worst, count, count / elapsed))

    def client(press):
        return lambda x, y: press(*browser.client_to_viewport(x, y))

    # The level's one shot on a phone's page, by a finger: no explosion is under way before it.
    level_first = field.score_line(field.shot(browser))
    browser.phone(*PHONE)
    time.sleep(0.5)
    size = browser.script("return [innerWidth, innerHeight, devicePixelRatio]")
    how = "tapped" if browser.touch else "clicked (no touch)"
    checks.expect(field.set_off_ball(browser, client(browser.tap if browser.touch else browser.click), attempts=10),
                  "on a %g x %g page at ratio %g, a %s ball swells" % (tuple(size) + (how,)))
    save(shots_dir, prefix + "phone.png", browser.screenshot())

    # Back on the desktop's page: a click on restart brings the level's first score line (new
    # balls, the shot back), then a clicked ball swells.
    browser.phone(*DESKTOP)
    time.sleep(0.5)
    caught = field.score_line(field.shot(browser))
    browser.click(*browser.client_to_viewport(*field.RESTART))
    changed, back = field.difference(level_first, caught), field.score_back(browser, level_first)
    checks.expect(changed > 1.0 and back < 0.5, "the score line counts the catch (%.2f) and a click on restart "
                  "brings back the level's first (%.2f)" % (changed, back))
    checks.expect(field.set_off_ball(browser, client(browser.click), attempts=10), "a clicked ball swells")
    check_mute(browser, checks)
    check_pause(browser, checks)

    errors = browser.errors()
    checks.expect(not errors, "no console error %s" % errors)


def main():
    engine = sys.argv.pop(1)
    folder, shots_dir = field.page_arguments()
    kind = engines.ENGINES[engine]
    checks = field.Checks()
    version = "?"
    with chromium.serve_site(folder) as site, engines.xvfb() as display:
        site.head_script = engines.ERROR_HOOK if kind is engines.WebKit else None
        with kind(display, *DESKTOP[:2]) as browser:
            version = browser.version
            print("ENGINE %s %s; touch: %s" % (browser.name, version, browser.touch or "none"))
            play(browser, site.base, checks, shots_dir, engine + "-")
    print("ENGINE %s %s %s" % (kind.name, version, "played the page" if not checks.failures else "FAILED"))
    return checks.status()


if __name__ == "__main__":
    sys.exit(main())
