#!/usr/bin/python3
"""The page's first sizes on phones in headless chromium. One page run each:
  first    the canvas's first size in device pixels is the game's client size at either scale
           (also offline with only the other scale's pictures kept): the whole field is drawn.
  no-webgl chromium without WebGL: the message shows before anything large is downloaded.
Usage: sizes_page_test.py first|no-webgl <build/web folder> [<screenshots folder>]"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402
import field  # noqa: E402
import game_page_test  # noqa: E402
from phone import check_layout, save, run_named, started  # noqa: E402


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


def main():
    return run_named({"first": first_sizes, "no-webgl": no_webgl})


if __name__ == "__main__":
    sys.exit(main())
