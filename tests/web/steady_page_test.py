#!/usr/bin/python3
"""Nothing moves on a first visit (no layout shift) from the first paint until the game's score
line has arrived, in headless chromium: upright and turned on a phone (412 x 823 at ratio
1.75, touch), on a desktop screen (1350 x 940) and on a short touch screen, the page's script
arriving late.
Usage: steady_page_test.py <build/web folder> [<screenshots folder>]"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402
import field  # noqa: E402
from phone import save, started  # noqa: E402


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
    folder = sys.argv[1]
    shots_dir = sys.argv[2] if len(sys.argv) > 2 else None
    if shots_dir:
        os.makedirs(shots_dir, exist_ok=True)
    checks = field.Checks("steady: ")
    steady(folder, shots_dir, checks)
    return checks.status()


if __name__ == "__main__":
    sys.exit(main())
