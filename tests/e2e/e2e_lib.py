"""Drives the real chainballs binary under an X server: screenshots through xwd, input
through xdotool. Only the standard library."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from client_size import CLIENT_H, CLIENT_W  # noqa: E402,F401  (the tests take them from here)

BACKGROUND = (20, 26, 36)  # the field's colour (#141A24)


class Shot:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def downsample(self, step):
        """Every step-th pixel of every step-th row: a window drawn at a display scale, seen
        at its client size."""
        if step == 1:
            return self
        w, h = self.width // step, self.height // step
        out = bytearray(w * h * 3)
        for y in range(h):
            row = self.rgb[y * step * self.width * 3:(y * step * self.width + w * step) * 3]
            for k in range(3):
                out[y * w * 3 + k:(y + 1) * w * 3:3] = row[k::3 * step]
        return Shot(w, h, bytes(out))

    def is_background(self, x, y, tol=24):
        p = self.pixel(x, y)
        return all(abs(a - b) <= tol for a, b in zip(p, BACKGROUND))

    def blobs(self, top=0, bottom=None, min_area=40):
        """Connected regions of non-background pixels: (area, cx, cy, x0, y0, x1, y1)."""
        bottom = self.height if bottom is None else bottom
        w = self.width
        mask = bytearray(w * self.height)
        for y in range(top, bottom):
            for x in range(w):
                if not self.is_background(x, y):
                    mask[y * w + x] = 1
        out = []
        for start in range(len(mask)):
            if mask[start] != 1:
                continue
            stack = [start]
            mask[start] = 2
            area = sx = sy = 0
            x0 = y0 = 10 ** 9
            x1 = y1 = -1
            while stack:
                i = stack.pop()
                y, x = divmod(i, w)
                area += 1
                sx += x
                sy += y
                x0, y0, x1, y1 = min(x0, x), min(y0, y), max(x1, x), max(y1, y)
                for j in (i - 1, i + 1, i - w, i + w):
                    if 0 <= j < len(mask) and mask[j] == 1 and abs((j % w) - x) <= 1:
                        mask[j] = 2
                        stack.append(j)
            if area >= min_area:
                out.append((area, sx / area, sy / area, x0, y0, x1, y1))
        return out


def screenshot(window):
    """The window's client area as RGB, read from the X server."""
    xwd = subprocess.run(["xwd", "-silent", "-id", str(window)], check=True, capture_output=True).stdout
    ppm = subprocess.run(["convert", "xwd:-", "ppm:-"], input=xwd, check=True, capture_output=True).stdout
    return parse_ppm(ppm)


def parse_ppm(data):
    """Binary PPM (P6, 8-bit), comments allowed in the header."""
    tokens, pos = [], 0
    while len(tokens) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        tokens.append(data[pos:end])
        pos = end
    if tokens[0] != b"P6" or int(tokens[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(tokens[1]), int(tokens[2])
    return Shot(width, height, data[pos + 1:pos + 1 + width * height * 3])


def save(shot, path):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (shot.width, shot.height) + shot.rgb)


def find_window(timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        r = subprocess.run(["xdotool", "search", "--class", "chainballs"], capture_output=True, text=True)
        ids = r.stdout.split()
        if ids:
            return int(ids[-1])
        time.sleep(0.2)
    raise RuntimeError("no chainballs window appeared")


def box_window(timeout=20.0):
    """The error box: SDL's dialog named chainballs, with no window class (xdotool's name search
    misses its UTF-8 name)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
        for line in tree.splitlines():
            words = line.split()
            if len(words) >= 3 and words[1] == '"chainballs":' and words[2] == "()":
                return words[0]
        time.sleep(0.1)
    raise AssertionError("no error box appeared")


def click(window, x, y, button=1):
    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(int(round(x))),
                    str(int(round(y))), "click", str(button)], check=True)


def start_game(binary, cwd="/", extra_env=None):
    env = dict(os.environ)
    env.pop("SDL_VIDEODRIVER", None)
    env.update(extra_env or {})
    return subprocess.Popen([binary], cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def stop_game(game):
    """Ends a game started by start_game, by force if it does not end within 5 s; returns what it
    wrote on stderr."""
    game.terminate()
    try:
        _, err = game.communicate(timeout=5)
    except subprocess.TimeoutExpired:
        game.kill()
        _, err = game.communicate()
    return err
