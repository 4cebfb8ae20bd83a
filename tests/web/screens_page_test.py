#!/usr/bin/python3
"""The page's screens on phones in headless chromium: the DevTools protocol emulates the screen,
its touch and the line. One page run each:
  portrait   390 x 844 at ratio 3 on a slow line (1.6 Mbit/s, 150 ms): the loading screen and
             its progress, the figures of the first visit, no file the weight leaves out; the
             field inside the screen, the hint to turn the phone, no gestures on the field;
             turned, and resized to a tablet.
  landscape  844 x 390 at ratio 3: a missing file said in one line; the field inside the
             screen with the controls beside it, full screen; the buttons' labels on one line in
             the narrowest side column; the rules of the layout and the scale; the longest
             main-loop frame while the tune is composed beside one without.
Usage: screens_page_test.py portrait|landscape <build/web folder> [<screenshots folder>]"""
import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402
import field  # noqa: E402
import page_weight_test  # noqa: E402
from phone import check_layout, page_buttons, save, run_named, started, wait_for_field  # noqa: E402

SLOW_LATENCY_MS, SLOW_BITS = 150, 1.6e6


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


# ---- portrait -----------------------------------------------------------------------------

def portrait(folder, shots_dir, checks):
    with chromium.serve_site(folder, compress=True) as site, chromium.Browser() as b:
        b.emulate_phone(390, 844, 3)
        first_visit(b, site, shots_dir, checks)
        if not started(b, 1):
            return
        asked = sorted({p.split("?")[0].lstrip("/") for p in site.requests})
        weighed = page_weight_test.first_visit_files(folder)
        checks.expect(set(asked) <= set(weighed),
                      "the first visit asks for no file the weight leaves out (%s)" % asked)
        check_layout(b, checks, "390 x 844")
        check_turn_hint(b, checks, "390 x 844", True)
        check_no_gestures(b, checks)
        save(shots_dir, "phone-portrait.png", b.screenshot())
        b.emulate_phone(844, 390, 3)
        check_layout(b, checks, "turned to 844 x 390")
        check_turn_hint(b, checks, "844 x 390", False)
        b.emulate_phone(768, 1024, 2)
        check_layout(b, checks, "resized to a 768 x 1024 tablet at ratio 2")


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


def main():
    return run_named({"portrait": portrait, "landscape": landscape})


if __name__ == "__main__":
    sys.exit(main())
