"""Firefox ESR and WebKitGTK driving a page, with the calls of chromium.Browser that the page
tests use (script, wait_for, rect, capture, screenshot, errors) and a press at a viewport point
by mouse or finger. Both are Debian packages and draw WebGL 2 only in a window: each gets an Xvfb
of its own. Firefox is driven through WebDriver BiDi (bidi.py), WebKit through its
WebKitWebDriver and MiniBrowser (Debian's selenium). Run with /usr/bin/python3."""
import contextlib
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

import bidi
import chromium

# WebKit's driver hands out no console: the page's errors are kept by a script of the test's own
# that runs before the page's (chromium.Site.head_script).
ERROR_HOOK = """(function () {
  var kept = window.chainballsTestErrors = [];
  var original = console.error;
  console.error = function () {
    kept.push(Array.prototype.map.call(arguments, String).join(' '));
    return original.apply(console, arguments);
  };
  window.addEventListener('error', function (e) {
    kept.push(e.message || 'failed to load ' + (e.target && (e.target.src || e.target.href)));
  }, true);
  window.addEventListener('unhandledrejection', function (e) { kept.push('unhandled rejection: ' + e.reason); });
})();"""


@contextlib.contextmanager
def xvfb(width=1280, height=1024):
    """An X server of its own on a free display; yields its name (":N")."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
                               "-nolisten", "tcp"], pass_fds=[write_end],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as told:
            number = told.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        yield ":" + number
    finally:
        server.terminate()
        server.wait()


class _Shared:
    """What every engine does the same way, through its script call."""
    wait_for = chromium.Browser.wait_for
    rect = chromium.Browser.rect
    client_to_viewport = chromium.Browser.client_to_viewport

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


FIREFOX_PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "messaging-system.rsexperimentloader.enabled": False,
    "app.normandy.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "media.autoplay.default": 0,
    "media.volume_scale": "0.0",
}


class Firefox(_Shared):
    """Debian's firefox-esr in a window on display, a fresh profile, the viewport width x height."""
    name = "Firefox"
    touch = "touch events from WebDriver BiDi's touch actions (navigator.maxTouchPoints stays 0)"

    def __init__(self, display, width=900, height=700):
        self.profile = tempfile.mkdtemp(prefix="chainballs-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            for key, value in FIREFOX_PREFS.items():
                prefs.write('user_pref("%s", %s);\n' % (key, str(value).lower() if isinstance(value, bool)
                                                          else '"%s"' % value if isinstance(value, str) else value))
        env = dict(os.environ, DISPLAY=display, MOZ_CRASHREPORTER_DISABLE="1")
        self.process = subprocess.Popen(
            ["/usr/bin/firefox-esr", "--remote-debugging-port=0", "--profile", self.profile, "--no-remote",
             "--new-instance", "about:blank"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.session = None
        try:
            address = self._address()
            self.session = bidi.Session(address + "/session")
            self.version = self.session.send("session.new", {"capabilities": {}})["capabilities"]["browserVersion"]
            self.page = bidi.Page(self.session)
            self.page.viewport(width, height)
        except Exception:
            self.close()
            raise

    def _address(self, timeout=60.0):
        """Firefox says where BiDi listens on its error stream; the rest of it is read and dropped
        so that it never fills."""
        found = []
        ready = threading.Event()

        def read():
            for line in self.process.stderr:
                match = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
                if match and not found:
                    found.append(match.group(1))
                    ready.set()
            ready.set()

        threading.Thread(target=read, daemon=True).start()
        if not ready.wait(timeout) or not found:
            raise RuntimeError("Firefox did not open WebDriver BiDi")
        return found[0]

    def close(self):
        try:
            if self.session:
                try:
                    self.session.send("browser.close")
                except (bidi.BidiError, OSError):
                    pass
                self.session.close()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def load(self, url):
        self.page.load(url)

    def script(self, js, *args):
        return self.page.script(js, *args)

    def capture(self, element_id):
        return self.page.capture_box(*self.rect(element_id))

    def screenshot(self):
        return self.page.screenshot_viewport()

    def click(self, x, y):
        self.page.pointer(x, y, "mouse")

    def tap(self, x, y):
        self.page.pointer(x, y, "touch")

    def key(self, value):
        self.page.key(value)

    def phone(self, width, height, pixel_ratio):
        self.page.viewport(width, height, pixel_ratio)

    def errors(self):
        self.session.send("session.status")  # lets the entries sent so far arrive
        return ["%s: %s" % (e.get("type"), e.get("text")) for e in self.session.console if e.get("level") == "error"]


class WebKit(_Shared):
    """Debian's WebKitGTK: MiniBrowser driven by WebKitWebDriver on display, the window sized for
    a viewport of width x height."""
    name = "WebKitGTK"
    touch = None  # its driver turns touch actions into mouse events: no touch to emulate

    def __init__(self, display, width=900, height=700):
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options
        options = Options()
        options.binary_location = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
        options.add_argument("--automation")
        # The driver starts the browser with its own environment, which is this process's while
        # it starts: the display is lent for that alone, so that no later browser finds it gone.
        before = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = display
        try:
            self.driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options)
        finally:
            if before is None:
                os.environ.pop("DISPLAY", None)
            else:
                os.environ["DISPLAY"] = before
        self.version = self.driver.capabilities.get("browserVersion")
        try:
            self.phone(width, height, None)
        except Exception:
            self.close()
            raise

    def close(self):
        self.driver.quit()

    def load(self, url):
        self.driver.get(url)

    def script(self, js, *args):
        return self.driver.execute_script(js, *args)

    def capture(self, element_id):
        """Cut from the viewport's picture: the driver's own element pictures come from the wrong
        place once the window has been resized."""
        left, top, width, height = self.rect(element_id)
        ratio = self.script("return window.devicePixelRatio")
        box = "%dx%d+%d+%d" % tuple(round(v * ratio) for v in (width, height, left, top))
        return subprocess.run(["convert", "png:-", "-crop", box, "+repage", "png:-"], input=self.screenshot(),
                              capture_output=True, check=True).stdout

    def screenshot(self):
        return self.driver.get_screenshot_as_png()

    def _press(self, x, y):
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(round(x)), int(round(y))).click()
        actions.perform()

    click = _press

    def key(self, value):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).send_keys(value).perform()

    def phone(self, width, height, pixel_ratio):
        """The window sized for that viewport, as near as the window allows (MiniBrowser's is at
        least 447 px wide); the pixel ratio stays the screen's."""
        for _ in range(3):
            inner = self.script("return [window.innerWidth, window.innerHeight]")
            outer = self.driver.get_window_size()
            if inner == [width, height]:
                break
            self.driver.set_window_size(outer["width"] + width - inner[0], outer["height"] + height - inner[1])
            time.sleep(0.3)

    def errors(self):
        return self.script("return window.chainballsTestErrors || ['the page ran without the error hook']")


ENGINES = {"firefox": Firefox, "webkit": WebKit}
