#!/usr/bin/python3
"""The game's page for phones and for people, in headless chromium. One page run each:
  insets  390 x 844 and 844 x 390 at ratio 3 with touch, with a notch and a home bar
          (Emulation.setSafeAreaInsetsOverride) and without: the canvas and the page's buttons
          lie inside the safe area; on its side, after the shot, a tap in the field 16 CSS px
          above the restart button leaves the level alone and a tap on restart restarts it.
  axe     axe-core finds no violation while the page loads, while the game plays and after it
          ended, upright on a phone and on a desktop window, and there with a newer build offered.
  level   a reload in the same tab after the first level is passed comes back on the second;
          after the exit button, Play again starts on the first. The page's score heading says
          the count and the level passed in English.
  russian the same heading in Russian, where the browser prefers Russian.
Usage: access_page_test.py insets|axe|level|russian <build/web folder> <screenshots folder> [<axe.min.js>]"""
import os
import re
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402
import field  # noqa: E402
import game_page_test  # noqa: E402

# A phone with a notch and a home bar, in CSS pixels: upright the notch is at the top, turned
# it is at one side (both sides are kept clear, as the phone may turn either way).
PORTRAIT_INSETS = {"top": 47, "bottom": 34}
LANDSCAPE_INSETS = {"left": 47, "right": 47, "bottom": 21}
BAR_TOP = 412.5  # the bar's first row in client pixels


def save(shots_dir, name, data):
    with open(os.path.join(shots_dir, name), "wb") as f:
        f.write(data)


def set_insets(b, insets):
    sides = {}
    for side in ("top", "left", "bottom", "right"):
        sides[side] = sides[side + "Max"] = insets.get(side, 0)
    b.cdp("Emulation.setSafeAreaInsetsOverride", {"insets": sides})


def started(b, timeout=60):
    return b.wait_for("window.chainballsPage && chainballsPage.load.firstFrame", timeout=timeout)


# The page's score heading, in English or in Russian: caught, balls, target.
SAID = re.compile(r"(\d+) (?:of|из) (\d+)(?: balls)? \((?:(\d+) needed|нужно (\d+))\)")


def score(b):
    """The game's score as the page says it: (caught, target, balls), or None."""
    line = b.script("return document.getElementById('score').textContent")
    found = SAID.search(line or "")
    if not found:
        return None
    caught, balls, target_en, target_ru = found.groups()
    return int(caught), int(target_en or target_ru), int(balls)


def heading(b):
    return b.script("var s = document.getElementById('score'); return [s.lang, s.textContent];")


def wait_for_score(b, wanted, timeout=5.0):
    """Polls the score line until wanted(score) holds; returns the last one read."""
    deadline = time.monotonic() + timeout
    now = score(b)
    while not (now and wanted(now)) and time.monotonic() < deadline:
        time.sleep(0.1)
        now = score(b)
    return now


# ---- insets -------------------------------------------------------------------------------

def check_inside(b, checks, what, insets):
    vw, vh = b.script("var e = document.documentElement; return [e.clientWidth, e.clientHeight];")
    safe = (insets.get("left", 0), insets.get("top", 0), vw - insets.get("right", 0), vh - insets.get("bottom", 0))
    for element in ("canvas", "mute", "fullscreen"):
        left, top, width, height = b.rect(element)
        if width == 0:
            continue  # a button the browser does not offer
        inside = (left >= safe[0] - 0.01 and top >= safe[1] - 0.01 and left + width <= safe[2] + 0.01
                  and top + height <= safe[3] + 0.01)
        checks.expect(inside, "%s: the %s (%.1f, %.1f, %.1f x %.1f) lies inside the safe area %s"
                      % (what, element, left, top, width, height, safe))
    canvas = b.rect("canvas")
    return canvas


def phone(b, site, shots_dir, checks, size, insets, name):
    what = "%d x %d%s" % (size[0], size[1], " with insets" if insets else "")
    b.emulate_phone(size[0], size[1], 3)
    set_insets(b, insets)
    b.load(site.base + "index.html")
    if not checks.expect(bool(started(b)), "%s: the game starts" % what):
        return False
    b.next_frames(3)
    check_inside(b, checks, what, insets)
    field.wait_for_field(b)
    save(shots_dir, name, b.screenshot())
    return True


def bar_reach(b, checks, what):
    """After the shot a tap in the field 16 CSS px above the bar, over the restart button,
    leaves the level alone; a tap on restart restarts it."""
    def at(x, y):
        return b.client_to_viewport(x, y)

    if not checks.expect(field.set_off_ball(b, lambda x, y: b.tap(*at(x, y))), "%s: a tapped ball swells" % what):
        return
    shot = wait_for_score(b, lambda s: s[0] >= 1)
    left, top, width, height = b.rect("canvas")
    above = top + BAR_TOP * height / field.CLIENT_H - 16
    b.tap(at(*field.RESTART)[0], above)
    time.sleep(0.6)  # six ticks of the score
    after = score(b)
    checks.expect(shot and after and after[0] >= 1,
                  "%s: a tap 16 CSS px above the bar over restart, after the shot, leaves the level alone "
                  "(caught %s, then %s)" % (what, shot, after))
    b.tap(*at(*field.RESTART))
    restarted = wait_for_score(b, lambda s: s[0] == 0)
    checks.expect(restarted and restarted[0] == 0, "%s: a tap on restart restarts (%s)" % (what, restarted))


def insets_run(folder, shots_dir, checks, _axe):
    with chromium.serve_site(folder) as site, chromium.Browser() as b:
        for size, insets, name in (((390, 844), {}, "phone-portrait.png"),
                                   ((390, 844), PORTRAIT_INSETS, "phone-portrait-insets.png"),
                                   ((844, 390), {}, "phone-landscape.png"),
                                   ((844, 390), LANDSCAPE_INSETS, "phone-landscape-insets.png")):
            played = phone(b, site, shots_dir, checks, size, insets, name)
        if played:
            bar_reach(b, checks, "844 x 390 with insets")


# ---- axe ----------------------------------------------------------------------------------

def axe(b, axe_script, checks, what):
    b.script(axe_script)
    found = b.driver.execute_async_script(
        "var done = arguments[0];"
        "axe.run(document, {resultTypes: ['violations']}).then(function (r) {"
        "  done(r.violations.map(function (v) {"
        "    return [v.id, v.impact, v.nodes.map(function (n) { return n.target.join(' '); })];"
        "  }));"
        "}, function (e) { done([['axe failed', String(e), []]]); });")
    checks.expect(found == [], "%s: axe-core finds no violation %s" % (what, found))


def axe_run(folder, shots_dir, checks, axe_path):
    with open(axe_path) as f:
        axe_script = f.read()
    with chromium.serve_site(folder, compress=True) as site, chromium.Browser() as b:
        b.emulate_phone(390, 844, 3)
        # A slow line holds the loading screen while axe looks at it.
        b.line(latency_ms=300, bits_per_second=0.8e6)
        b.load(site.base + "index.html")
        loading = b.script("return !document.getElementById('loading').hidden")
        axe(b, axe_script, checks, "390 x 844, loading" + ("" if loading else " (already started)"))
        save(shots_dir, "access-loading.png", b.screenshot())
        b.line()
        if not checks.expect(bool(started(b)), "390 x 844: the game starts"):
            return
        field.wait_for_field(b)
        wait_for_score(b, lambda s: True)
        axe(b, axe_script, checks, "390 x 844, playing")
        b.tap(*b.client_to_viewport(*game_page_test.EXIT))
        if checks.expect(bool(b.wait_for("!document.getElementById('ended').hidden", timeout=5)),
                         "390 x 844: the exit button ends the game"):
            axe(b, axe_script, checks, "390 x 844, ended")
            save(shots_dir, "access-ended.png", b.screenshot())
    with chromium.serve_site(folder) as site, chromium.Browser(width=1200, height=800) as b:
        b.load(site.base + "index.html")
        if checks.expect(bool(started(b)), "1200 x 800: the game starts"):
            wait_for_score(b, lambda s: True)
            axe(b, axe_script, checks, "1200 x 800, playing")
            # As the page shows it once a newer build has taken over (kept_page_test.py: newer).
            b.script("document.getElementById('newer').hidden = false;")
            b.next_frames(2)
            axe(b, axe_script, checks, "1200 x 800, a newer build offered")
            save(shots_dir, "access-newer-offered.png", b.screenshot())


# ---- the level a reload comes back to -----------------------------------------------------

def kept(b):
    return b.script("return sessionStorage.getItem('chainballs-level')")


def key(b, k):
    ActionChains(b.driver).send_keys(k).perform()


def click_client(b, x, y):
    left, top, width, height = b.rect("canvas")
    b.click_canvas((x + 0.5) * width / field.CLIENT_W, (y + 0.5) * height / field.CLIENT_H)


def pass_first_level(b, tries=20):
    """Plays the first level until it is passed: a ball set off, and a restart (R) when its
    blast catches too few. Returns the score line then, or None."""
    for _ in range(tries):
        if not wait_for_score(b, lambda s: s[0] == 0 and s[2] == 5):
            return None
        time.sleep(0.2)
        if field.set_off_ball(b, lambda x, y: click_client(b, x, y)):
            passed = wait_for_score(b, lambda s: s[0] >= s[1], timeout=4)
            if passed and passed[0] >= passed[1]:
                return passed
        key(b, "r")
    return None


def level_run(folder, shots_dir, checks, _axe):
    with chromium.serve_site(folder) as site, chromium.Browser(width=900, height=700) as b:
        b.load(site.base + "index.html")
        if not checks.expect(bool(started(b)) and bool(field.wait_for_field(b)), "the game starts"):
            return
        first = wait_for_score(b, lambda s: True)
        checks.expect(first and first[2] == 5 and kept(b) == "0",
                      "a first visit plays the first level (%s), the tab keeps level %s" % (first, kept(b)))
        checks.expect(heading(b) == ["en", "Caught 0 of 5 balls (2 needed)"],
                      "the page says the count in English (%s)" % heading(b))
        passed = pass_first_level(b)
        if not checks.expect(bool(passed), "the first level is passed (%s)" % (passed,)):
            return
        checks.expect(heading(b)[1].startswith("Level passed! Caught "),
                      "the page says the level is passed (%s)" % heading(b))
        checks.expect(wait_for_score(b, lambda s: kept(b) == "1") and kept(b) == "1",
                      "once it is passed the tab keeps the second level (%s)" % kept(b))
        b.driver.refresh()
        back = started(b) and wait_for_score(b, lambda s: True, timeout=20)
        checks.expect(back and back[2] == 10, "a reload comes back on the second level: 10 balls (%s)" % (back,))
        save(shots_dir, "access-reloaded.png", b.screenshot())
        field.wait_for_field(b)
        click_client(b, *game_page_test.EXIT)
        ended = b.wait_for("!document.getElementById('ended').hidden", timeout=5)
        checks.expect(bool(ended) and kept(b) is None, "the exit button ends the game and the tab keeps no level")
        b.driver.find_element("id", "again").click()
        again = started(b) and wait_for_score(b, lambda s: True, timeout=20)
        checks.expect(again and again[2] == 5, "Play again starts on the first level: 5 balls (%s)" % (again,))


def russian_run(folder, shots_dir, checks, _axe):
    with chromium.serve_site(folder) as site, \
            chromium.Browser(width=900, height=700, flags=["--lang=ru", "--accept-lang=ru"]) as b:
        b.load(site.base + "index.html")
        if not checks.expect(bool(started(b)) and bool(field.wait_for_field(b)), "the game starts"):
            return
        wait_for_score(b, lambda s: True)
        checks.expect(heading(b) == ["ru", "Поймано 0 из 5 (нужно 2)"],
                      "where the browser prefers Russian, the page says the count in Russian (%s)" % heading(b))
        passed = pass_first_level(b)
        checks.expect(bool(passed) and heading(b)[1].startswith("Уровень пройден! Поймано "),
                      "and says the level is passed in Russian (%s)" % heading(b))
        save(shots_dir, "access-russian.png", b.screenshot())


def main():
    run, folder, shots_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    axe_path = sys.argv[4] if len(sys.argv) > 4 else None
    os.makedirs(shots_dir, exist_ok=True)
    checks = field.Checks(run + ": ")
    runs = {"insets": insets_run, "axe": axe_run, "level": level_run, "russian": russian_run}
    runs[run](folder, shots_dir, checks, axe_path)
    return checks.status()


if __name__ == "__main__":
    sys.exit(main())
