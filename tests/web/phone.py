"""What the page tests on phones share: screenshots, the game's start and field, taps on the
page's own elements, and the layout's checks (the field inside the screen with its shape, the
controls outside it, the drawing buffer, finger-sized buttons)."""
import json
import os
import sys
import time

import field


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


def started(b, timeout=60):
    return b.wait_for("window.chainballsPage && chainballsPage.load.firstFrame", timeout=timeout)


def tap_element(b, element_id):
    left, top, width, height = b.rect(element_id)
    b.tap(left + width / 2, top + height / 2)


def run_named(runs):
    """Runs the page run named first on the command line, `<run> <build/web folder> [<screenshots
    folder>]`, one of runs ({name: run(folder, shots_dir, checks)}); its exit status."""
    run, folder = sys.argv[1], sys.argv[2]
    shots_dir = sys.argv[3] if len(sys.argv) > 3 else None
    if shots_dir:
        os.makedirs(shots_dir, exist_ok=True)
    checks = field.Checks(run + ": ")
    runs[run](folder, shots_dir, checks)
    return checks.status()
