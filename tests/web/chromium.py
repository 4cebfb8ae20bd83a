"""Debian's chromium, headless, driving a page served from 127.0.0.1: the console, screenshots,
clicks at canvas positions; through the DevTools protocol a phone's screen and touch, a slow
line, no line. Nothing is downloaded: chromium-driver and python3-selenium are Debian packages
(run with /usr/bin/python3, where Debian puts selenium)."""
import base64
import contextlib
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By


# The game's client area in client pixels, from the header the C++ code reads.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from client_size import CLIENT_H, CLIENT_W  # noqa: E402,F401
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "scripts"))
import web_host  # noqa: E402

# WebGL 2 runs on SwiftShader; everything that would reach the network is off.
FLAGS = [
    "--headless=new", "--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
    "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-default-apps",
    "--disable-extensions", "--mute-audio",
]


class _QuietHandler(web_host.Handler):
    """The project's web host (scripts/web_host.py) with the tests' faults."""

    def log_message(self, *args):
        pass

    def do_GET(self):
        site = self.server.site
        if site.offline:
            # No answer at all: the browser sees the connection drop, as with no network.
            self.close_connection = True
            return
        if site.silent.is_set():
            # The connection taken and never answered (a captive portal, "lie-fi"), until the
            # line is back.
            site.silent_requests.append(self.path)
            site.answering.wait()
            self.close_connection = True
            return
        if self.path.split("?")[0].lstrip("/") in site.held:
            site.released.wait()
        site.requests.append(self.path)
        fault = site.faults.get(self.path.split("?")[0].lstrip("/") or "index.html")
        if isinstance(fault, (int, float)) and not isinstance(fault, bool):
            time.sleep(fault)
        elif fault == "missing":
            self.send_error(404)
            return
        super().do_GET()

    def compressing(self):
        return self.server.site.compress

    def served_bytes(self, path, body):
        site = self.server.site
        name = os.path.relpath(path, self.directory).replace(os.sep, "/")
        if site.faults.get(name) == "cut":
            # Half the file, its Content-Length saying that is all (a proxy that drops the tail).
            return body[:len(body) // 2]
        if site.head_script and self.guess_type(path) == "text/html":
            # A script of the test's own, run before the page's.
            return body.replace(b"<head>", b"<head><script>" + site.head_script.encode() + b"</script>", 1)
        return body


class _Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A browser that gave up on an answer (a page late on purpose, a visit left) is no fault.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


class Site:
    """A folder served on 127.0.0.1: base (its address), requests (every path asked for),
    offline (set to drop every connection unanswered), head_script (a script put first in
    every page's head), faults ({file's path: "cut" (half of it, the length saying whole),
    "missing" (404) or seconds to wait before answering}), held (files that wait for
    release()); go_silent() holds every request unanswered until answer()."""

    def __init__(self, base):
        self.base = base
        self.requests = []
        self.offline = False
        self.compress = False
        self.head_script = None
        self.faults = {}
        self.silent = threading.Event()
        self.answering = threading.Event()
        self.silent_requests = []
        self.held = set()
        self.released = threading.Event()

    def release(self):
        self.released.set()

    def go_silent(self):
        self.answering.clear()
        self.silent.set()

    def answer(self):
        """The line answers again; the requests held so far are dropped."""
        self.silent.clear()
        self.answering.set()


@contextlib.contextmanager
def serve_site(folder, compress=False):
    """Serves folder on 127.0.0.1 at a free port; yields its Site. compress: gzip what the
    project's web host does (scripts/web_host.py) for browsers that accept it."""
    server = _Server(("127.0.0.1", 0), functools.partial(_QuietHandler, directory=folder))
    server.site = Site("http://127.0.0.1:%d/" % server.server_address[1])
    server.site.compress = compress
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield server.site
    finally:
        server.site.answer()
        server.site.release()
        server.shutdown()
        server.server_close()


@contextlib.contextmanager
def serve(folder):
    """Serves folder on 127.0.0.1 at a free port; yields the base address."""
    with serve_site(folder) as site:
        yield site.base


def headless_env():
    """The environment a headless browser starts with: no DISPLAY. Where DISPLAY names an X server
    that has gone (a closed remote login, a test's stopped Xvfb) chromium loses WebGL."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    return env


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
            self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver", env=headless_env()),
                                           options=options)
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
        """The viewport, or one element, as a PNG in device pixels. Through the DevTools protocol:
        the driver's own waits for the page's thread to draw a frame of its own, and a page whose
        game draws from a worker draws none for seconds at a time."""
        if element_id is None:
            return base64.b64decode(self.cdp("Page.captureScreenshot", {"format": "png"})["data"])
        return self.driver.find_element(By.ID, element_id).screenshot_as_png

    def wait_for(self, js, timeout=20.0, poll=0.1):
        """Polls the expression js until it is truthy; returns its last value."""
        deadline = time.monotonic() + timeout
        value = self.script("return " + js)
        while not value and time.monotonic() < deadline:
            time.sleep(poll)
            value = self.script("return " + js)
        return value

    # ---- Through the DevTools protocol ----

    def cdp(self, command, params=None):
        return self.driver.execute_cdp_cmd(command, params or {})

    def in_workers(self, expression):
        """Evaluates a script in every dedicated worker of the page (the game's host among them);
        what it gives back is not heard, so the script guards itself."""
        workers = [t for t in self.cdp("Target.getTargets")["targetInfos"] if t["type"] == "worker"]
        for worker in workers:
            session = self.cdp("Target.attachToTarget", {"targetId": worker["targetId"], "flatten": False})
            message = {"id": 1, "method": "Runtime.evaluate", "params": {"expression": expression}}
            self.cdp("Target.sendMessageToTarget", {"sessionId": session["sessionId"],
                                                     "message": json.dumps(message)})
            self.cdp("Target.detachFromTarget", {"sessionId": session["sessionId"]})
        return len(workers)

    def emulate_phone(self, width, height, pixel_ratio):
        """A touch screen of width x height CSS pixels at the pixel ratio, as a phone shows a page."""
        self.cdp("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": pixel_ratio, "mobile": True,
            "screenWidth": width, "screenHeight": height})
        self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def tap(self, x, y):
        """A finger's tap at (x, y) CSS pixels of the viewport."""
        point = [{"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def line(self, latency_ms=0, bits_per_second=-1, offline=False):
        """The page's network: a line of the given latency and speed (-1: unlimited), or none."""
        rate = bits_per_second / 8 if bits_per_second > 0 else -1
        self.cdp("Network.enable")
        self.cdp("Network.emulateNetworkConditions", {
            "offline": offline, "latency": latency_ms, "downloadThroughput": rate, "uploadThroughput": rate})

    def rect(self, element_id):
        """An element's box in CSS pixels of the viewport: (left, top, width, height)."""
        return tuple(self.script(
            "var r = document.getElementById(arguments[0]).getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height];", element_id))

    def client_to_viewport(self, x, y, element_id="canvas", client=(CLIENT_W, CLIENT_H)):
        """The viewport's CSS pixel over the canvas's client pixel (x, y), whatever its size."""
        left, top, width, height = self.rect(element_id)
        return left + (x + 0.5) * width / client[0], top + (y + 0.5) * height / client[1]

    def capture(self, element_id):
        """One element as a PNG in device pixels, through the DevTools protocol."""
        left, top, width, height = self.rect(element_id)
        shot = self.cdp("Page.captureScreenshot", {
            "format": "png", "clip": {"x": left, "y": top, "width": width, "height": height, "scale": 1}})
        return base64.b64decode(shot["data"])

    def next_frames(self, count=2):
        """Returns once the page has drawn count more animation frames."""
        self.driver.execute_async_script(
            "var n = arguments[0], done = arguments[1];"
            "(function step() { if (n-- <= 0) done(); else requestAnimationFrame(step); })();", count)


def decode_png(data, size=None):
    """(width, height, pixel(x, y) -> (r, g, b)) of a PNG, through ImageMagick (a test dependency);
    size=(w, h) resamples it to that size first."""
    if size is None:
        found = subprocess.run(["identify", "-format", "%w %h", "png:-"], input=data, capture_output=True, check=True)
        width, height = (int(v) for v in found.stdout.split())
        resize = []
    else:
        width, height = size
        resize = ["-resize", "%dx%d!" % size]
    rgb = subprocess.run(["convert", "png:-"] + resize + ["-depth", "8", "rgb:-"], input=data, capture_output=True,
                         check=True).stdout

    def pixel(x, y):
        at = (y * width + x) * 3
        return tuple(rgb[at:at + 3])

    return width, height, pixel
