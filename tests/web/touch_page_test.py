#!/usr/bin/python3
"""Playing by touch on a phone in headless chromium (the DevTools protocol emulates the screen
and its touch), upright (390 x 844) and turned (844 x 390) at ratio 3, each a page of its own:
the bar's buttons at full size before any touch, a tap sets off a ball and a tap on restart
restarts, a finger need not hit a ball or a button exactly; upright, the Sound button and M;
no console error.
Usage: touch_page_test.py <build/web folder> [<screenshots folder>]"""
import os
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402
import field  # noqa: E402
from phone import save, started, tap_client, wait_for_field  # noqa: E402


def check_taps(b, checks, what):
    """A tap sets off a ball; a tap on restart brings back the level's first score line."""
    tap = tap_client(b)
    before = field.score_line(field.shot(b))
    checks.expect(field.set_off_ball(b, tap), "%s: a tapped ball swells" % what)
    time.sleep(0.3)  # the score's 100 ms tick
    caught = field.score_line(field.shot(b))
    tap(*field.RESTART)
    changed, back = field.difference(before, caught), field.score_back(b, before)
    checks.expect(changed > 1.0 and back < 0.5,
                  "%s: the score line changes with the catch (%.2f) and a tap on restart brings back the "
                  "level's first (%.2f)" % (what, changed, back))


def check_bar_before_touch(b, checks, what):
    """On a touch screen the bar's buttons are at full size (32 x 32 client pixels) before any
    touch: the exit button's picture shows in the ring between 10 and 16 pixels from its
    centre, where a 16 x 16 one would leave the bare panel."""
    w, h, pixel = field.wait_for_field(b) or field.shot(b)
    # The panel's shade changes down the bar: each pixel is weighed against the bare panel in its
    # own row, between the score line and the exit button.
    ring = [(x, y) for y in range(414, 446) for x in range(640, 672) if abs(x - 656) >= 10 or abs(y - 430) >= 10]
    drawn = sum(1 for x, y in ring if sum(abs(p - q) for p, q in zip(pixel(x, y), pixel(600, y))) > 60)
    checks.expect(drawn > len(ring) // 10,
                  "%s: the bar's buttons at full size before any touch (%d of %d pixels around the exit "
                  "button's centre drawn)" % (what, drawn, len(ring)))


def check_finger(b, checks, what):
    """A finger need not hit a ball or a button exactly, and acts when it touches: a finger held
    0.7 s on a ball sets it off at the touch (held until the lift it would miss the moving
    ball), a tap 18 CSS px from a ball's centre sets it off, a tap 16 CSS px past the restart
    button's edge restarts."""
    def at(x, y, dx=0.0):
        vx, vy = b.client_to_viewport(x, y)
        return vx + dx, vy

    def hold(x, y):
        point = [{"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1}]
        b.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        time.sleep(0.7)
        b.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def restart_beside():
        """The score line's change with the catch, then its change from the level's first after
        the tap past the restart button."""
        time.sleep(0.3)  # the score's 100 ms tick
        caught = field.difference(fresh, field.score_line(field.shot(b)))
        left, _, width, _ = b.rect("canvas")
        b.tap(left + 96 * width / field.CLIENT_W + 16, at(*field.RESTART)[1])
        return caught, field.score_back(b, fresh)

    fresh = field.score_line(field.shot(b))
    checks.expect(field.set_off_ball(b, lambda x, y: hold(*at(x, y))),
                  "%s: a finger held 0.7 s on a ball sets it off" % what)
    changed, back = restart_beside()
    checks.expect(changed > 1.0 and back < 0.5,
                  "%s: a tap 16 CSS px past the restart button's edge restarts (the catch %.2f, after %.2f)"
                  % (what, changed, back))
    checks.expect(field.set_off_ball(b, lambda x, y: b.tap(*at(x, y, 18))),
                  "%s: a tap 18 CSS px from a ball's centre sets it off" % what)
    restart_beside()


def check_mute(b, checks):
    def state():
        return b.script("var m = document.getElementById('mute');"
                        "return [m.textContent, m.getAttribute('aria-pressed'),"
                        "        chainballsPage.sound() ? chainballsPage.sound().gain : null];")

    # The taps on the field were touches: the tune joins once composed.
    b.wait_for("chainballsPage.load.soundStart", timeout=30)
    left, top, width, height = b.rect("mute")
    b.tap(left + width / 2, top + height / 2)
    b.next_frames(3)
    tapped = state()
    ActionChains(b.driver).send_keys("m").perform()
    b.next_frames(3)
    keyed = state()
    checks.expect(tapped == ["Sound: off", "true", 0] and keyed == ["Sound: on", "false", 1],
                  "the mute button mutes the game's sound and shows it; M brings it back (%s, then %s)"
                  % (tapped, keyed))


def main():
    folder = sys.argv[1]
    shots_dir = sys.argv[2] if len(sys.argv) > 2 else None
    if shots_dir:
        os.makedirs(shots_dir, exist_ok=True)
    checks = field.Checks("touch: ")
    with chromium.serve_site(folder, compress=True) as site, chromium.Browser() as b:
        for width, height in ((390, 844), (844, 390)):
            what = "%d x %d" % (width, height)
            b.emulate_phone(width, height, 3)
            b.load("about:blank")
            b.load(site.base + "index.html")
            if not checks.expect(started(b), "%s: the game starts" % what):
                continue
            wait_for_field(b)
            check_bar_before_touch(b, checks, what)
            save(shots_dir, "touch-%dx%d.png" % (width, height), b.screenshot())
            check_taps(b, checks, what)
            check_finger(b, checks, what)
            if width < height:
                check_mute(b, checks)
        errors = [e["message"] for e in b.errors()]
        checks.expect(not errors, "no console error %s" % errors)
    return checks.status()


if __name__ == "__main__":
    sys.exit(main())
