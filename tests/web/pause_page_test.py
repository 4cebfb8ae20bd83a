#!/usr/bin/python3
"""The tune joins the game: the first frame does not wait for the composer, and the sound
starts only once the tune is in and the page has been touched. Time that does not pass in
the browser: the page hidden for 15 s (behind another tab, where the browser sends it no
frames) comes back to the field it left, with the tune paused while hidden; the WebGL context
lost and given back draws the same field again. No console error.
Usage: pause_page_test.py <build/web folder> [<folder for screenshots>]"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402
import field  # noqa: E402
from field import Checks, balls, shot  # noqa: E402
from game_page_test import score_line_drawn  # noqa: E402

HIDDEN_SECONDS = 15.0

# Every audio context the page makes, for the test to read its clock.
RECORD_AUDIO = """
(function () {
  var Real = window.AudioContext || window.webkitAudioContext;
  if (!Real) return;
  window.chainballsTestContexts = [];
  function Recorded(options) {
    var ctx = new Real(options);
    window.chainballsTestContexts.push(ctx);
    return ctx;
  }
  Recorded.prototype = Real.prototype;
  window.AudioContext = window.webkitAudioContext = Recorded;
})();
"""

AUDIO = ("var c = window.chainballsTestContexts || [];"
         "return c.length ? [c[c.length - 1].state, c[c.length - 1].currentTime] : null;")


def tune_joins(browser, site, checks):
    """The composer held back: the game runs without its tune; once the tune is in, no sound
    before a touch; a touch on the page (not the game) starts it."""
    load = browser.script("return chainballsPage.load")
    checks.expect("tuneIn" not in load, "the game's first frame comes before the tune (%s)" % sorted(load))
    site.release()
    tune_in = browser.wait_for("chainballsPage.load.tuneIn", timeout=60)
    browser.next_frames(3)
    before = browser.script(AUDIO)
    browser.click_canvas(5, 5, element_id="howto")
    started = browser.wait_for("chainballsPage.load.soundStart", timeout=10)
    after = browser.script(AUDIO)
    checks.expect(tune_in and before is None and started and after is not None and after[0] == "running",
                  "with the tune in, no audio before a touch (%s); a touch starts the tune (%s)" % (before, after))


def field_area(browser):
    found = balls(shot(browser))
    return len(found), sum(b[2] for b in found)


def hide_and_show(browser, checks):
    driver = browser.driver
    game = driver.current_window_handle
    audio = browser.script(AUDIO)
    checks.expect(audio is not None and audio[0] == "running", "the tune plays before the page is hidden (%s)"
                  % (audio,))
    count, area = field_area(browser)
    driver.switch_to.new_window("tab")
    hidden_at = time.monotonic()
    time.sleep(HIDDEN_SECONDS)
    other = driver.current_window_handle
    driver.switch_to.window(game)
    driver.switch_to.window(other)
    driver.close()
    driver.switch_to.window(game)
    away = time.monotonic() - hidden_at
    state = browser.script("return document.visibilityState")
    checks.expect(state == "visible", "the page is shown again (%s)" % state)
    back = browser.script(AUDIO)
    if audio is not None and back is not None:
        moved = back[1] - audio[1]
        checks.expect(moved < away - 10, "the tune's clock stood while hidden (%.1f s of %.1f s away)"
                      % (moved, away))
    browser.next_frames(10)
    time.sleep(0.5)
    count2, area2 = field_area(browser)
    print("      before hiding %d blobs, %d px; after %d blobs, %d px" % (count, area, count2, area2))
    checks.expect(area > 0 and area2 >= 0.6 * area, "the balls are still on the field after %.0f s hidden" % away)


# The game's context, lost and given back, in the worker that holds the canvas.
# The worker's console says what happened.
LOSE = """if (self.Module && Module.canvas) {
  var gl = Module.canvas.getContext('webgl2');
  Module.canvas.addEventListener('webglcontextrestored', function () {
    console.log('test: the context is back: ' + !gl.isContextLost());
  });
  self.chainballsTestLose = gl.getExtension('WEBGL_lose_context');
  self.chainballsTestLose.loseContext();
  console.log('test: the context is lost: ' + gl.isContextLost());
}"""
RESTORE = "if (self.chainballsTestLose) self.chainballsTestLose.restoreContext();"


def lose_context(browser, checks, shots_dir):
    count, area = field_area(browser)
    where = browser.script("return chainballsPage.load.host")
    checks.expect(where == "worker", "the game runs in a worker (%s)" % where)
    checks.expect(browser.in_workers(LOSE) > 0, "the page has a worker whose context can be lost")
    checks.expect(browser.wait_for_console("test: the context is lost: true"), "the context is lost")
    time.sleep(0.5)
    browser.in_workers(RESTORE)
    checks.expect(browser.wait_for_console("test: the context is back: true"), "the context is back")
    time.sleep(0.5)
    browser.next_frames(5)
    image = shot(browser)
    time.sleep(0.5)
    later = balls(shot(browser))
    if shots_dir:
        with open(os.path.join(shots_dir, "web-page-restored.png"), "wb") as f:
            f.write(browser.screenshot())
    found = balls(image)
    area2 = sum(b[2] for b in found)
    print("      before the loss %d blobs, %d px; after the restore %d blobs, %d px" % (count, area, len(found), area2))
    checks.expect(area > 0 and area2 >= 0.6 * area, "the balls are drawn again after the context came back")
    # A canvas that still shows its last picture would not move: the frames are drawn anew.
    checks.expect(sorted(later) != sorted(found), "the field moves on in the frames drawn since")
    checks.expect(score_line_drawn(image) >= 30, "the score line is drawn again")


def main():
    folder, shots_dir = field.page_arguments()
    checks = Checks()
    with chromium.serve_site(folder) as site:
        site.held = {"tune.wasm"}
        with chromium.Browser(pixel_ratio=1, flags=["--autoplay-policy=no-user-gesture-required"]) as browser:
            browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": RECORD_AUDIO})
            browser.load(site.base + "index.html")
            running = browser.wait_for("window.chainballsPage && chainballsPage.frames || null", timeout=60)
            if checks.expect(running is not None, "the game runs its main loop in the page"):
                tune_joins(browser, site, checks)
                checks.expect(field.wait_for_field(browser) is not None, "the splash gives way to the field")
                hide_and_show(browser, checks)
                lose_context(browser, checks, shots_dir)
            errors = browser.errors()
            checks.expect(not errors, "no console error %s" % [e["message"] for e in errors])
    return checks.status()


if __name__ == "__main__":
    sys.exit(main())
