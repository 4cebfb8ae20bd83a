#!/usr/bin/python3
"""The game's page on a phone in headless chromium: the DevTools protocol emulates the screen,
its touch and the line. One page run per screen, several checks each:
  portrait   390 x 844 at ratio 3 on a slow line (1.6 Mbit/s, 150 ms): the loading screen and
             its progress, the figures of the first visit; the field inside the screen, the
             hint to turn the phone, a tap sets off a ball, a tap on restart restarts, the
             mute button; turned and resized to a tablet; the second visit offline, where the
             exit button and "Play again" bring a new game; a visit on a line that accepts
             and never answers; a new build replaces the kept one.
  landscape  844 x 390 at ratio 3: a missing file said in one line; the field inside the
             screen, taps, full screen; the buttons' labels on one line in the narrowest side
             column; the rules of the layout and the scale; the longest main-loop frame while
             the tune is composed beside one without.
  first-sizes  the canvas's first size in device pixels is the game's client size at either
             scale (also offline with only the other scale's pictures kept): the whole field
             is drawn.
  no-webgl   chromium without WebGL: the message shows before anything large is downloaded.
  steady     nothing moves on a first visit (no layout shift) from the first paint until the
             game's score line has arrived: upright and turned on a phone (412 x 823 at ratio
             1.75, touch), on a desktop screen (1350 x 940), the page's script arriving late.
Usage: phone_page_test.py portrait|landscape|first-sizes|no-webgl|steady <build/web folder> [<screenshots folder>]"""
import json
import os
import shutil
import sys
import tempfile
import time

from selenium.common.exceptions import TimeoutException
from selenium.webdriver.common.action_chains import ActionChains

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import builds  # noqa: E402
import chromium  # noqa: E402
import field  # noqa: E402
import game_page_test  # noqa: E402
import page_weight_test  # noqa: E402

SLOW_LATENCY_MS, SLOW_BITS = 150, 1.6e6


def save(shots_dir, name, data):
    if shots_dir:
        with open(os.path.join(shots_dir, name), "wb") as f:
            f.write(data)


def check_layout(b, checks, what):
    """The field wholly inside the viewport with the game's shape, the controls beside or below
    it, nothing to scroll, the drawing buffer at the shown size times the pixel ratio."""
    b.next_frames(3)
    vw, vh, ratio = b.script("var e = document.documentElement;"
                             "return [e.clientWidth, e.clientHeight, window.devicePixelRatio];")
    left, top, width, height = b.rect("canvas")
    checks.expect(left >= 0 and top >= 0 and left + width <= vw + 0.01 and top + height <= vh + 0.01,
                  "%s: the canvas (%.1f, %.1f, %.1f x %.1f) lies wholly inside the %d x %d viewport"
                  % (what, left, top, width, height, vw, vh))
    checks.expect(abs(height - width * field.CLIENT_H / field.CLIENT_W) <= 1.0 / ratio + 0.01
                  and max(width / vw, height / vh) >= 0.7,
                  "%s: the field keeps its shape and fills the room (%.0f %% of the width, %.0f %% of the height)"
                  % (what, 100 * width / vw, 100 * height / vh))
    mute = b.rect("mute")
    apart = (mute[0] >= left + width or mute[0] + mute[2] <= left or mute[1] >= top + height
             or mute[1] + mute[3] <= top)
    inside = mute[0] >= 0 and mute[1] >= 0 and mute[0] + mute[2] <= vw and mute[1] + mute[3] <= vh
    checks.expect(apart and inside, "%s: the mute button %s lies outside the field and inside the viewport"
                  % (what, tuple(round(v) for v in mute)))
    scroll = b.script("var e = document.scrollingElement; return [e.scrollWidth, e.scrollHeight];")
    checks.expect(scroll[0] <= vw and scroll[1] <= vh, "%s: nothing to scroll (%d x %d)" % (what, scroll[0], scroll[1]))
    # The program sets it at its next frame (in its worker), then tells the page.
    wanted = [round(width * ratio), round(height * ratio)]
    b.wait_for("JSON.stringify(chainballsPage.buffer) === '%s'" % json.dumps(wanted, separators=(",", ":")),
               timeout=5)
    buffer = b.script("return chainballsPage.buffer")
    checks.expect(buffer == wanted,
                  "%s: the drawing buffer %s follows the shown size at ratio %g" % (what, buffer, ratio))
    buttons = page_buttons(b)
    checks.expect(buttons and all(h >= 44 and fits for _, _, h, fits in buttons),
                  "%s: the page's buttons are 44 px tall or more, their labels on one line %s" % (what, buttons))


def page_buttons(b, labels=None):
    """The page's visible buttons beside the field: [label, width, height, label fits on one line];
    labels: {id: [label, ...]} tried on each button in turn."""
    return b.script("""
        const labels = arguments[0] || {};
        const rows = [];
        for (const e of document.querySelectorAll('#side button')) {
          if (!e.offsetParent) continue;
          const kept = e.textContent;
          for (const label of labels[e.id] || [kept]) {
            e.textContent = label;
            const r = e.getBoundingClientRect();
            rows.push([label, Math.round(r.width), Math.round(r.height), e.scrollWidth <= e.clientWidth]);
          }
          e.textContent = kept;
        }
        return rows;""", labels)


def check_turn_hint(b, checks, what, shown):
    """Upright, the room above the field says that turning the phone gives a bigger field."""
    hint = b.script("var t = document.getElementById('turn'), r = t.getBoundingClientRect();"
                    "return [!!t.offsetParent, r.top, r.bottom, t.textContent, document.documentElement.clientHeight];")
    canvas_top = b.rect("canvas")[1]
    if shown:
        installed = b.driver.execute_async_script(
            "var done = arguments[0];"
            "fetch(document.querySelector('link[rel=manifest]').href).then(function (r) { return r.json(); })"
            "  .then(function (m) { done(m.orientation); }, function (e) { done(String(e)); });")
        checks.expect(hint[0] and hint[1] >= 0 and hint[2] <= canvas_top and "bigger field" in hint[3]
                      and installed == "landscape",
                      "%s: above the field the page says %r (installed, the game is %s)" % (what, hint[3], installed))
    else:
        checks.expect(not hint[0], "%s: no hint to turn the screen" % what)


def check_no_gestures(b, checks):
    style = b.script("var c = getComputedStyle(document.getElementById('canvas'));"
                     "var s = getComputedStyle(document.getElementById('stage'));"
                     "return [c.touchAction, s.userSelect || s.webkitUserSelect];")
    menu_cancelled = b.script("return !document.getElementById('canvas').dispatchEvent("
                              "new MouseEvent('contextmenu', {bubbles: true, cancelable: true}));")
    checks.expect(style == ["none", "none"] and menu_cancelled,
                  "on the field no scrolling, zooming, selecting or long-press menu (touch-action %s, "
                  "user-select %s, menu cancelled %s)" % (style[0], style[1], menu_cancelled))


def tap_client(b):
    return lambda x, y: b.tap(*b.client_to_viewport(x, y))


def wait_for_field(b, timeout=20.0):
    """Waits until the splash is gone; returns the page's clock then (ms), or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        now = b.script("return performance.now()")
        if field.field_shown(field.shot(b)):
            return now
        time.sleep(0.1)
    return None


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


def cache_contents(b):
    return b.driver.execute_async_script(
        "var done = arguments[0];"
        "caches.keys().then(function (names) {"
        "  return Promise.all(names.map(function (name) {"
        "    return caches.open(name).then(function (c) { return c.keys(); }).then(function (requests) {"
        "      return [name, requests.map(function (r) { return r.url.replace(location.origin + '/', ''); })];"
        "    });"
        "  }));"
        "}).then(done, function (e) { done(String(e)); });")


def started(b, timeout=60):
    return b.wait_for("window.chainballsPage && chainballsPage.load.firstFrame", timeout=timeout)


# ---- portrait -----------------------------------------------------------------------------

def portrait(folder, shots_dir, checks):
    site_dir = tempfile.mkdtemp(prefix="chainballs-site-")
    try:
        shutil.copytree(folder, site_dir, dirs_exist_ok=True)
        with chromium.serve_site(site_dir, compress=True) as site, chromium.Browser() as b:
            b.emulate_phone(390, 844, 3)
            first_visit(b, site, shots_dir, checks)
            if not started(b, 1):
                return
            asked = sorted({p.split("?")[0].lstrip("/") for p in site.requests})
            weighed = page_weight_test.first_visit_files(site_dir)
            checks.expect(set(asked) <= set(weighed),
                          "the first visit asks for no file the weight leaves out (%s)" % asked)
            check_layout(b, checks, "390 x 844")
            check_bar_before_touch(b, checks, "390 x 844")
            check_turn_hint(b, checks, "390 x 844", True)
            check_no_gestures(b, checks)
            save(shots_dir, "phone-portrait.png", b.screenshot())
            check_taps(b, checks, "390 x 844")
            check_finger(b, checks, "390 x 844")
            check_mute(b, checks)
            b.emulate_phone(844, 390, 3)
            check_layout(b, checks, "turned to 844 x 390")
            check_turn_hint(b, checks, "844 x 390", False)
            b.emulate_phone(768, 1024, 2)
            check_layout(b, checks, "resized to a 768 x 1024 tablet at ratio 2")
            b.emulate_phone(390, 844, 3)
            played = offline_visit(b, site, checks)
            save(shots_dir, "phone-portrait-offline.png", b.screenshot())
            if played:
                game_page_test.play_again(b, checks, tap_client(b), lambda: tap_element(b, "again"),
                                          "tapped, offline",
                                          lambda: save(shots_dir, "phone-portrait-ended.png", b.screenshot()))
                save(shots_dir, "phone-portrait-again.png", b.screenshot())
            site.offline = False
            b.line()
            silent_line_visit(b, site, checks)
            new_build(b, site, site_dir, checks)
    finally:
        shutil.rmtree(site_dir, ignore_errors=True)


def first_visit(b, site, shots_dir, checks):
    b.line(SLOW_LATENCY_MS, SLOW_BITS)
    b.load(site.base + "index.html")
    # The loading screen from the first bytes: the title and a bar that only grows.
    samples, shot_taken = [], False
    deadline = time.monotonic() + 90
    while time.monotonic() < deadline:
        sample = b.script("var l = document.getElementById('loading'), bar = document.querySelector('#bar > div');"
                          "return [!l.hidden, l.querySelector('h1').textContent, parseFloat(bar.style.width) || 0,"
                          "        document.getElementById('status').textContent,"
                          "        !!(window.chainballsPage && chainballsPage.frames)];")
        samples.append(sample)
        if not shot_taken and 30 < sample[2] < 70:
            save(shots_dir, "phone-loading.png", b.screenshot())
            shot_taken = True
        if sample[4]:
            break
        time.sleep(0.2)
    loading = [s for s in samples if s[0]]
    parts = [s[2] for s in loading]
    checks.expect(bool(loading) and all(s[1] == "chainballs" for s in loading) and any(0 < p < 100 for p in parts)
                  and parts == sorted(parts),
                  "the loading screen shows the title and a growing bar (%s %%)"
                  % " ".join("%.0f" % p for p in parts[::max(1, len(parts) // 12)]))
    if not checks.expect(started(b, 30), "the game starts on the slow line"):
        print("      status: %r" % b.script("return document.getElementById('status').textContent"))
        return
    at_field = wait_for_field(b)
    times = b.script("return chainballsPage.load")
    moved = b.script("return performance.getEntriesByType('resource').reduce(function (sum, e) {"
                     "  return sum + e.transferSize; }, 0)")
    b.line()
    print("FIGURE slow line (%.1f Mbit/s, %d ms; the host gzips html, scripts and WebAssembly), first visit at ratio 3:"
          % (SLOW_BITS / 1e6, SLOW_LATENCY_MS))
    print("FIGURE   %d bytes over the line; the page's script at %.2f s, WebGL 2 checked at %.2f s, downloads in at "
          "%.2f s, tune composed in the worker %.2f to %.2f s"
          % (moved, times["script"] / 1000, times["checked"] / 1000, times["downloaded"] / 1000,
             times["composeStart"] / 1000, times["composeEnd"] / 1000))
    print("FIGURE   program ready (compiled, pictures decoded) at %.2f s, its first frame at %.2f s, the tune in "
          "at %s s, the field (after the 4-s splash) at %s s"
          % (times["runtimeReady"] / 1000, times["firstFrame"] / 1000,
             "%.2f" % (times["tuneIn"] / 1000) if "tuneIn" in times else "?",
             "%.2f" % (at_field / 1000) if at_field else "?"))
    print("FIGURE   longest gap between the page's frames while loading: %.0f ms while the tune was composed, "
          "%.0f ms otherwise" % (times["longestPageFrameWhileComposing"], times["longestPageFrameOtherwise"]))


def tap_element(b, element_id):
    left, top, width, height = b.rect(element_id)
    b.tap(left + width / 2, top + height / 2)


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


def offline_visit(b, site, checks):
    """The second visit with the network off (left off): whether it plays."""
    build = b.script("return chainballsPage.build")
    b.wait_for("navigator.serviceWorker.controller && navigator.serviceWorker.controller.state === 'activated'")
    kept = dict(cache_contents(b))
    files = kept.get("chainballs-" + build, [])
    wanted = ["index.html", "chainballs.wasm?v=" + build, "chainballs-2x.data?v=" + build, "tune.wasm?v=" + build]
    checks.expect(all(w in files for w in wanted), "the first visit kept its files (%s)" % sorted(files))
    site.offline = True
    b.line(offline=True)
    b.load(site.base + "index.html")
    running = started(b, 60)
    at_field = running and wait_for_field(b)
    image = field.shot(b)
    return checks.expect(bool(running and at_field) and len(field.balls(image)) >= 1,
                         "the second visit plays with the network off (%d balls on the field; status %r)"
                         % (len(field.balls(image)), b.script("return document.getElementById('status').textContent")))


def silent_line_visit(b, site, checks):
    """A visit on a line that takes every request and never answers (a captive portal): the
    kept game plays within 10 s, its first frame within a few seconds of the network's time
    limit for the page."""
    b.load("about:blank")  # nothing of the last visit left to answer for this one
    site.go_silent()
    b.driver.set_page_load_timeout(10)
    try:
        asked = time.monotonic()
        try:
            b.load(site.base + "index.html")
        except TimeoutException:
            pass  # checked below
        running = started(b, max(0.1, 10 - (time.monotonic() - asked)))
        took = time.monotonic() - asked
        image = field.wait_for_field(b) if running else None
        checks.expect(bool(running) and took <= 10 and image is not None and len(field.balls(image)) >= 1,
                      "on a line that never answers the kept game plays: first frame after %.1f s, field with %d balls "
                      "(the line held %s)" % (took, len(field.balls(image)) if image else 0,
                                              sorted(set(site.silent_requests))))
    finally:
        site.answer()
        b.driver.set_page_load_timeout(300)


def new_build(b, site, site_dir, checks):
    """A new build laid over the site: the next visit online keeps only the new cache."""
    new = builds.lay_new_build(site_dir, "portrait")
    b.load(site.base + "index.html")
    wanted = "chainballs-" + new
    deadline = time.monotonic() + 30
    kept = {}
    while time.monotonic() < deadline:
        kept = dict(cache_contents(b))
        if list(kept) == [wanted] and "index.html" in kept[wanted] and ("chainballs.wasm?v=" + new) in kept[wanted]:
            break
        time.sleep(0.3)
    checks.expect(list(kept) == [wanted] and ("chainballs.wasm?v=" + new) in kept.get(wanted, []),
                  "a new build's visit replaces the old cache (%s)" % {k: len(v) for k, v in kept.items()})


# ---- landscape ----------------------------------------------------------------------------

def landscape(folder, shots_dir, checks):
    site_dir = tempfile.mkdtemp(prefix="chainballs-site-")
    try:
        shutil.copytree(folder, site_dir, dirs_exist_ok=True)
        wasm = os.path.join(site_dir, "chainballs.wasm")
        os.rename(wasm, wasm + ".away")
        with chromium.serve_site(site_dir) as site, chromium.Browser() as b:
            b.emulate_phone(844, 390, 3)
            missing_file(b, site, checks)
            os.rename(wasm + ".away", wasm)
            seen = len(b.console) + len(b.read_console())
            b.load(site.base + "index.html")
            if not checks.expect(started(b), "the game starts"):
                return
            wait_for_field(b)
            check_layout(b, checks, "844 x 390")
            checks.expect(b.script("return document.getElementById('stage').className") == "row",
                          "the controls stand beside the field")
            save(shots_dir, "phone-landscape.png", b.screenshot())
            check_bar_before_touch(b, checks, "844 x 390")
            check_taps(b, checks, "844 x 390")
            check_finger(b, checks, "844 x 390")
            check_fullscreen(b, checks)
            check_narrow_column(b, checks)
            check_rules(b, checks)
            composition_figure(b, checks)
            errors = [e["message"] for e in b.errors()[seen:]]
            checks.expect(not errors, "no console error %s" % errors)
    finally:
        shutil.rmtree(site_dir, ignore_errors=True)


def missing_file(b, site, checks):
    b.load(site.base + "index.html")
    said = b.wait_for("document.getElementById('status').className === 'failed' && "
                      "document.getElementById('status').textContent")
    b.script("setTimeout(function () { throw new Error('RuntimeError: Aborted(a later fault)'); });")
    time.sleep(0.5)
    later = b.script("return document.getElementById('status').textContent")
    page = b.script("return document.body.innerText")
    checks.expect(said == "Could not download chainballs.wasm: the server has not got it (HTTP 404). Try again later." and later == said
                  and not any(w in page for w in ("Aborted", "RuntimeError", "emscripten", "ASSERTIONS")),
                  "a missing file is said in one line that a later error leaves alone (%r, then %r)" % (said, later))


def check_fullscreen(b, checks):
    left, top, width, height = b.rect("fullscreen")
    b.tap(left + width / 2, top + height / 2)
    inside = b.wait_for("document.fullscreenElement && document.fullscreenElement.id", timeout=5)
    if checks.expect(inside == "stage", "the full-screen button puts the field and its controls in full screen (%s)"
                     % inside):
        check_layout(b, checks, "full screen")
        left, top, width, height = b.rect("fullscreen")
        b.tap(left + width / 2, top + height / 2)
        checks.expect(b.wait_for("!document.fullscreenElement", timeout=5), "a second tap leaves full screen")


def check_narrow_column(b, checks):
    """Where the side column is at its narrowest (128 px), every label of every button stays on
    one line in a finger-sized button."""
    b.emulate_phone(817, 506, 1)
    b.next_frames(3)
    side = b.rect("side")
    rows = page_buttons(b, {"mute": ["Sound: on", "Sound: off"], "fullscreen": ["Full screen", "Exit full screen"]})
    checks.expect(round(side[2]) == 128 and len(rows) == 4 and all(h >= 44 and fits for _, _, h, fits in rows),
                  "in the %.0f-px side column every label fits one line of a button 44 px tall or more %s"
                  % (side[2], rows))
    b.emulate_phone(844, 390, 3)


def check_rules(b, checks):
    """The layout and the scale as pure rules, row by row; the boundary rows sit exactly where
    the two arrangements give the same field and where the field has the game's 688 pixels."""
    layouts = [  # stage w, h, ratio -> controls beside, field width
        (390, 844, 3, False, 390), (844, 390, 3, True, 1804 / 3), (768, 1024, 2, False, 768),
        (816, 506, 1, False, 688), (817, 506, 1, True, 689)]
    for w, h, ratio, row, width in layouts:
        got = b.script("return chainballsPage.layout(%r, %r, %r)" % (w, h, ratio))
        checks.expect(got["row"] == row and abs(got["width"] - width) < 1e-9,
                      "layout %d x %d at %g: %s, field %.3f wide (%s)"
                      % (w, h, ratio, "beside" if row else "below", width, json.dumps(got)))
    scales = [(344, 2, 1), (344.5, 2, 2), (688, 1, 1), (689, 1, 2), (229, 3, 1), (230, 3, 2), (390, 3, 2)]
    got = [b.script("return chainballsPage.pickScale(%r, %r)" % (w, r)) for w, r, _ in scales]
    checks.expect(got == [s for _, _, s in scales],
                  "scale 2 once the field is wider than 688 device pixels: %s" % list(zip(scales, got)))


def composition_figure(b, checks):
    """The main loop's worst frame while the worker composes the tune again, beside a stretch
    of the same length without."""
    b.script("chainballsPage.resetFrames();")
    b.next_frames(2)
    started_at = time.monotonic()
    size = b.driver.execute_async_script(
        "var done = arguments[0]; chainballsPage.resetFrames();"
        "chainballsPage.composeTune().then(function (n) { done([n, chainballsPage.frames]); },"
        "                                  function (e) { done(String(e)); });")
    took = time.monotonic() - started_at
    if not checks.expect(isinstance(size, list) and size[0] > 1000000, "the worker composes the tune (%s)" % (size,)):
        return
    during = size[1]
    b.script("chainballsPage.resetFrames();")
    time.sleep(took)
    quiet = b.script("return chainballsPage.frames")
    print("FIGURE main loop while the worker composes the tune (%.1f s): worst frame %.1f ms over %d frames; "
          "the same stretch without: worst %.1f ms over %d frames" % (took, during[2], during[0], quiet[2], quiet[0]))


# ---- first sizes -------------------------------------------------------------------------

def whole_field(b, checks, what, shots_dir, shot_name):
    """The field fills the canvas: the bar's panel runs across the whole width at the bottom
    (a field drawn at a quarter of its size in the bottom-left corner has it across the left
    half only, half as tall and lower down), balls above it, the score line in the bar."""
    image = field.wait_for_field(b)
    save(shots_dir, shot_name, b.screenshot())
    if not checks.expect(image is not None, "%s: the field shows" % what):
        return
    _, _, pixel = image
    strip = [pixel(x, y) for x in range(12, field.CLIENT_W - 12, 8) for y in (418, 420, 422)]
    panel = sum(1 for p in strip if sum(abs(a - c) for a, c in zip(p, field.BACKGROUND)) > 60) / len(strip)
    found = field.balls(image)
    light = game_page_test.score_line_drawn(image)
    checks.expect(panel >= 0.9 and found and light >= 30,
                  "%s: the whole field is drawn (the bar's panel across %.0f %% of the width, %d balls, score line "
                  "%d light pixels)" % (what, 100 * panel, len(found), light))


def first_sizes(folder, shots_dir, checks):
    """A canvas whose first size in device pixels is the client size: at ratio 1 and 2 with the
    scale 1 pictures, and at ratio 1 offline with only the scale 2 pictures kept (a visit at
    390 x 844, ratio 3, before)."""
    with chromium.serve_site(folder) as site, chromium.Browser() as b:
        b.emulate_phone(390, 844, 3)
        b.load(site.base + "index.html")
        if not checks.expect(started(b), "the first visit at 390 x 844 starts"):
            return
        b.wait_for("navigator.serviceWorker.controller && navigator.serviceWorker.controller.state === 'activated'")
        rows = [(816, 446, 1, True), (688, 600, 1, False), (344, 700, 2, False)]
        for w, h, ratio, offline in rows:
            what = "%d x %d at ratio %g%s" % (w, h, ratio, " offline" if offline else "")
            site.offline = offline
            b.line(offline=offline)
            b.emulate_phone(w, h, ratio)
            b.load(site.base + "index.html")
            if not checks.expect(started(b), "%s: the game starts" % what):
                continue
            first = b.script("return [chainballsPage.layout(%d, %d, %g).width * %g, "
                             "chainballsPage.buffer && chainballsPage.buffer[0]]" % (w, h, ratio, ratio))
            checks.expect(round(first[0]) == field.CLIENT_W,
                          "%s: the canvas is first shown %s device pixels wide, drawn at %s" % (what, first[0], first[1]))
            whole_field(b, checks, what, shots_dir, "first-size-%dx%d-%g.png" % (w, h, ratio))
            check_layout(b, checks, what)
        site.offline = False
        b.line()


# ---- without WebGL ------------------------------------------------------------------------

# WebGL switched off reaches the page's canvases only, not a worker's: the browser is one that
# cannot hand its canvas to a worker either, so the page's own check is the one that speaks.
NO_OFFSCREEN = "delete HTMLCanvasElement.prototype.transferControlToOffscreen;"


def no_webgl(folder, shots_dir, checks):
    with chromium.serve_site(folder) as site, chromium.Browser(flags=["--disable-webgl"]) as b:
        b.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": NO_OFFSCREEN})
        b.emulate_phone(390, 844, 3)
        b.load(site.base + "index.html")
        said = b.wait_for("document.getElementById('status').className === 'failed' && "
                          "document.getElementById('status').textContent", timeout=10)
        time.sleep(1.0)
        save(shots_dir, "phone-no-webgl.png", b.screenshot())
        # The program, its pictures and the tune's composer (the page's own modules are the page).
        # (The program's host is small and comes first: it makes the context.)
        fetched = [p for p in site.requests if p.split("?")[0].lstrip("/").startswith(("chainballs", "tune"))]
        checks.expect(bool(said) and "WebGL 2" in said and "try" in said.lower(),
                      "without WebGL 2 the page says what is missing and what to try (%r)" % said)
        checks.expect(not fetched, "and downloads none of the game (asked for %s)" % site.requests)


# ---- steady -------------------------------------------------------------------------------

# Every layout shift the page makes, as the browser scores them (those right after the
# player's own input do not count): [score, [[node, previous rect, current rect], ...]].
SHIFTS = """
const done = arguments[0];
const shifts = [];
const name = (node) => !node ? '?' : node.id ? '#' + node.id : node.nodeName.toLowerCase();
const rect = (r) => [r.x, r.y, r.width, r.height].map(Math.round);
new PerformanceObserver((list) => {
  for (const e of list.getEntries()) {
    if (e.hadRecentInput) continue;
    shifts.push([e.value, e.sources.map((s) => [name(s.node), rect(s.previousRect), rect(s.currentRect)])]);
  }
}).observe({type: 'layout-shift', buffered: true});
// The entries of the last frame are handed out after it.
requestAnimationFrame(() => setTimeout(() => done(shifts), 100));
"""

# Every arrangement the page takes (#stage's classes: beside, below, under the thumb, the
# hints given way), from before the page's first paint: one, if the first layout is the last.
ARRANGEMENTS = """
window.chainballsTestArrangements = [];
new MutationObserver(() => {
  const seen = window.chainballsTestArrangements, now = document.getElementById('stage').className;
  if (seen[seen.length - 1] !== now) seen.push(now);
}).observe(document.documentElement, {subtree: true, attributeFilter: ['class']});
"""

# Lighthouse's phone and desktop, a phone turned, and a touch screen with room above the field
# for the hints beside an empty score line but not beside a full one (they give way from the
# start). Chrome counts every shift of an emulated mobile viewport's first moments as following
# input: the screens are emulated as desktop ones, with touch where a phone has it (the
# stylesheet's and the layout's coarse pointer).
STEADY_SCREENS = [  # name, width, height, pixel ratio, touch, arrangement
    ("phone upright", 412, 823, 1.75, True, "col thumb"),
    ("phone turned", 823, 412, 1.75, True, "row"),
    ("desktop", 1350, 940, 1, False, "col"),
    ("short touch screen", 600, 560, 2, True, "col thumb tight"),
]


def steady(folder, shots_dir, checks):
    with chromium.serve_site(folder, compress=True) as site:
        # The page's script late, as on a slow line: the browser may paint the page before it.
        site.faults["page/start.js"] = 1.0
        site.head_script = ARRANGEMENTS
        for name, width, height, ratio, touch, arrangement in STEADY_SCREENS:
            with chromium.Browser() as b:
                b.cdp("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False,
                    "screenWidth": width, "screenHeight": height})
                b.cdp("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5 if touch else 1})
                b.load(site.base + "index.html")
                if not checks.expect(started(b), "%s: the game starts" % name):
                    continue
                # The score line comes with the game's first counts, after its first frame.
                b.wait_for("document.getElementById('score').textContent", timeout=10)
                time.sleep(2)
                shifts = b.driver.execute_async_script(SHIFTS)
                placed = b.script("return window.chainballsTestArrangements")
                save(shots_dir, "steady-%s.png" % name.replace(" ", "-"), b.screenshot())
                total = sum(score for score, _ in shifts)
                checks.expect(placed == [arrangement] and total == 0,
                              "%s (arranged %s): nothing moves from the first paint to the score line, layout shift "
                              "%.4f %s" % (name, " then ".join(placed), total, shifts))


def main():
    run, folder = sys.argv[1], sys.argv[2]
    shots_dir = sys.argv[3] if len(sys.argv) > 3 else None
    if shots_dir:
        os.makedirs(shots_dir, exist_ok=True)
    checks = field.Checks(run + ": ")
    runs = {"portrait": portrait, "landscape": landscape, "first-sizes": first_sizes, "no-webgl": no_webgl,
            "steady": steady}
    runs[run](folder, shots_dir, checks)
    return checks.status()


if __name__ == "__main__":
    sys.exit(main())
