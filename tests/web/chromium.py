"""Debian's chromium, headless, driving a page served from 127.0.0.1: the console, screenshots,
clicks at canvas positions. Nothing is downloaded: chromium-driver and python3-selenium are
Debian packages (run with /usr/bin/python3, where Debian puts selenium)."""
import contextlib
import functools
import http.server
import shutil
import subprocess
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

# WebGL 2 runs on SwiftShader; everything that would reach the network is off.
FLAGS = [
    "--headless=new", "--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
    "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-default-apps",
    "--disable-extensions", "--mute-audio",
]


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(folder):
    """Serves folder on 127.0.0.1 at a free port; yields the base address."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(_QuietHandler, directory=folder))
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


class Browser:
    """One headless chromium with a fresh profile. pixel_ratio forces devicePixelRatio; flags are
    added to the usual ones."""

    def __init__(self, width=900, height=700, pixel_ratio=1, flags=()):
        self.profile = tempfile.mkdtemp(prefix="chainballs-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in FLAGS + ["--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height),
                             "--force-device-scale-factor=%g" % pixel_ratio] + list(flags):
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        try:
            self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        except Exception:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise
        self.console = []  # every entry read so far: {'level', 'message', ...}

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def load(self, url):
        self.driver.get(url)

    def read_console(self):
        """New console entries since the last call (chromedriver hands each out once)."""
        entries = self.driver.get_log("browser")
        self.console.extend(entries)
        return entries

    def wait_for_console(self, text, timeout=20.0, poll=0.1):
        """Waits until a console line contains text; returns that line or None."""
        deadline = time.monotonic() + timeout
        for entry in self.console:
            if text in entry["message"]:
                return entry["message"]
        while time.monotonic() < deadline:
            for entry in self.read_console():
                if text in entry["message"]:
                    return entry["message"]
            time.sleep(poll)
        return None

    def errors(self):
        """Console entries at error level (uncaught exceptions, failed loads, console.error)."""
        self.read_console()
        return [e for e in self.console if e["level"] == "SEVERE"]

    def script(self, js, *args):
        return self.driver.execute_script(js, *args)

    def click_canvas(self, x, y, element_id="canvas"):
        """A left click at (x, y) CSS pixels from the element's top-left corner."""
        canvas = self.driver.find_element(By.ID, element_id)
        rect = self.script("var r = arguments[0].getBoundingClientRect(); return [r.width, r.height];", canvas)
        # Selenium 4.8 offsets from the element's centre.
        ActionChains(self.driver).move_to_element_with_offset(canvas, x - rect[0] / 2, y - rect[1] / 2).click().perform()

    def screenshot(self, element_id=None):
        """The viewport, or one element, as a PNG in device pixels."""
        if element_id is None:
            return self.driver.get_screenshot_as_png()
        return self.driver.find_element(By.ID, element_id).screenshot_as_png

    def next_frames(self, count=2):
        """Returns once the page has drawn count more animation frames."""
        self.driver.execute_async_script(
            "var n = arguments[0], done = arguments[1];"
            "(function step() { if (n-- <= 0) done(); else requestAnimationFrame(step); })();", count)


def decode_png(data):
    """(width, height, pixel(x, y) -> (r, g, b)) of a PNG, through ImageMagick (a test dependency)."""
    size = subprocess.run(["identify", "-format", "%w %h", "png:-"], input=data, capture_output=True, check=True)
    width, height = (int(v) for v in size.stdout.split())
    rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=data, capture_output=True, check=True).stdout

    def pixel(x, y):
        at = (y * width + x) * 3
        return tuple(rgb[at:at + 3])

    return width, height, pixel
