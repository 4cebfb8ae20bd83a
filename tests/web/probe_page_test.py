#!/usr/bin/python3
"""The harness proved on a tiny WebGL 2 program (tests/web/probe) on a page of its own:
its canvas at pixel ratio 1 and 2, WebGL 2 on SwiftShader, a click in client pixels,
a screenshot, the console. Usage: probe_page_test.py <folder with index.html and chainballs.js>"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402
from chromium import CLIENT_H, CLIENT_W  # noqa: E402

CLEAR = (51, 102, 204)   # the probe's clear colour, 0.2 0.4 0.8
MARK = (255, 128, 0)     # its square at the last click


def near(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def check_page(browser, base, ratio, failures):
    def expect(ok, what):
        print(("ok   " if ok else "FAIL ") + "ratio %d: %s" % (ratio, what))
        if not ok:
            failures.append("ratio %d: %s" % (ratio, what))

    browser.load(base + "index.html")
    started = browser.wait_for_console("probe: OpenGL ES 3.0 (WebGL 2.0")
    expect(started is not None, "WebGL 2 context made (%s)" % started)
    if started is None:
        return
    sizes = re.search(r"buffer (\d+) x (\d+), client (\d+) x (\d+)", started)
    expect(sizes and tuple(map(int, sizes.groups())) == (CLIENT_W * ratio, CLIENT_H * ratio, CLIENT_W, CLIENT_H),
           "drawing buffer at the pixel ratio, the game's client size (%s)" % (sizes.groups() if sizes else None,))
    expect(browser.wait_for_console("probe: 30 frames") is not None, "the main loop runs on the browser's frames")
    expect(browser.script("return document.title") == "chainballs", "title")
    icon = browser.driver.execute_async_script(
        "var done = arguments[0], link = document.querySelector('link[rel=icon]');"
        "fetch(link.href).then(function (r) { done(r.status + ' ' + r.headers.get('content-type')); },"
        "                      function (e) { done(String(e)); });")
    expect(icon == "200 image/png", "icon served (%s)" % icon)

    x, y = 500, 120
    browser.click_canvas(x, y)
    clicked = browser.wait_for_console("probe: click at")
    expect(clicked is not None and clicked.endswith('click at %d %d"' % (x, y)), "click in client pixels (%s)" % clicked)
    browser.next_frames(3)
    width, height, pixel = chromium.decode_png(browser.screenshot("canvas"))
    expect((width, height) == (CLIENT_W * ratio, CLIENT_H * ratio), "canvas screenshot %d x %d" % (width, height))
    at = pixel(x * ratio, y * ratio)
    flipped = pixel(x * ratio, (CLIENT_H - y) * ratio)
    away = pixel((x - 20) * ratio, y * ratio)
    expect(near(at, MARK), "square drawn where clicked: %s" % (at,))
    expect(near(flipped, CLEAR) and near(away, CLEAR), "clear colour elsewhere: %s %s" % (flipped, away))
    errors = browser.errors()
    expect(not errors, "no console error %s" % [e["message"] for e in errors])


def main():
    folder = sys.argv[1]
    failures = []
    with chromium.serve(folder) as base:
        for ratio in (1, 2):
            with chromium.Browser(pixel_ratio=ratio) as browser:
                check_page(browser, base, ratio, failures)
    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
