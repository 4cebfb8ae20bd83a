#!/usr/bin/python3
"""A player without a pointer on the game's page, in headless chromium: key events and a fake
gamepad alone, no mouse and no touch. The crosshair and the balls are found in pictures of the
canvas; held arrow keys (or the pad's d-pad) steer the crosshair onto where a ball will be.
One page run each:
  keyboard  the first level passed with keys alone: Space shows the crosshair, held arrows
            steer it, Space sets a ball off, R lays the level out again when the chain falls
            short; the page's heading says the level is passed. The keys the game takes keep
            their default (no scrolling), Tab moves the focus on, a key it does not take is
            left alone.
  gamepad   a standard pad (navigator.getGamepads faked before the page's script, and its
            gamepadconnected): the d-pad shows and moves the crosshair, the stick moves it
            past its dead zone and not at rest, the south button sets a ball off, north
            restarts; the how-to names the pad's buttons while it is connected.
  shots     the crosshair on a ball at pixel ratio 1 and 2 (keys) and on a phone at ratio 3
            (a pad: a phone has no keys), saved for a person to look at.
Usage: keyboard_page_test.py keyboard|gamepad|shots <build/web folder> <screenshots folder>"""
import base64
import math
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import access_page_test  # noqa: E402
import chromium  # noqa: E402
import field  # noqa: E402

CLIENT_W, CLIENT_H = field.CLIENT_W, field.CLIENT_H
FIELD_BOTTOM = 412  # the crosshair's field ends where the bar begins
ARM, GAP = 9, 6     # the crosshair's arms, and the gap between them and the aimed pixel
# How the crosshair moves while a key is held (crosshair.h): client pixels a second, from
# START to TOP within RAMP seconds.
START, TOP, RAMP = 60.0, 900.0, 0.5
PUBLIC_SHOTS = "/tmp/padpage-shots"

# key: (code, windowsVirtualKeyCode, the text it types)
KEYS = {
    "ArrowLeft": ("ArrowLeft", 37, None), "ArrowUp": ("ArrowUp", 38, None),
    "ArrowRight": ("ArrowRight", 39, None), "ArrowDown": ("ArrowDown", 40, None),
    " ": ("Space", 32, " "), "Enter": ("Enter", 13, "\r"), "Tab": ("Tab", 9, None),
    "r": ("KeyR", 82, "r"), "w": ("KeyW", 87, "w"), "F1": ("F1", 112, None),
}
DIRECTION_KEYS = {"left": "ArrowLeft", "right": "ArrowRight", "up": "ArrowUp", "down": "ArrowDown"}

# The standard mapping's buttons the game reads.
SOUTH, NORTH, UP, DOWN, LEFT, RIGHT = 0, 3, 12, 13, 14, 15
DIRECTION_BUTTONS = {"left": LEFT, "right": RIGHT, "up": UP, "down": DOWN}

# One standard pad in slot 0, unplugged until testPad.plug(true); testPad.set(buttons as bits,
# stick x, stick y) is its state from then on.
FAKE_PAD = r"""
(() => {
  const buttons = Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
  const pad = {id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
               timestamp: 0, buttons, axes: [0, 0, 0, 0]};
  let plugged = false;
  window.testPad = {
    plug(on) {
      plugged = on;
      window.dispatchEvent(new Event(on ? 'gamepadconnected' : 'gamepaddisconnected'));
    },
    set(bits, x, y) {
      buttons.forEach((b, i) => { b.pressed = b.touched = (bits & (1 << i)) !== 0; b.value = b.pressed ? 1 : 0; });
      pad.axes = [x, y, 0, 0];
      pad.timestamp = performance.now();
    },
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true, value: () => [plugged ? pad : null, null, null, null]});
})();
"""


# ---- what the canvas shows ----------------------------------------------------------------

WHITE = bytes(1 if v >= 200 else 0 for v in range(256))


def capture(b):
    """The canvas as a PNG about the client's size, whatever the pixel ratio: a picture of a
    phone's screen at full size takes seconds to make and read on a busy machine."""
    left, top, width, height, ratio = b.script(
        "var r = document.getElementById('canvas').getBoundingClientRect();"
        "return [r.left, r.top, r.width, r.height, devicePixelRatio];")
    data = b.cdp("Page.captureScreenshot", {"format": "png", "clip": {
        "x": left, "y": top, "width": width, "height": height, "scale": CLIENT_W / (width * ratio)}})["data"]
    return base64.b64decode(data)


def shot(b):
    """The canvas in client pixels: (the picture as field.py reads it, its bytes, RGB)."""
    return decode(capture(b))


def decode(data):
    rgb = subprocess.run(["convert", "png:-", "-resize", "%dx%d!" % (CLIENT_W, CLIENT_H), "-depth", "8", "rgb:-"],
                         input=data, capture_output=True, check=True).stdout

    def pixel(x, y):
        at = (y * CLIENT_W + x) * 3
        return tuple(rgb[at:at + 3])

    return (CLIENT_W, CLIENT_H, pixel), rgb


def crosshair(rgb, width=CLIENT_W):
    """The crosshair's aimed pixel in client pixels, or None: its arms are white bars about
    3 x ARM client pixels (blurred a little where the canvas is not shown at the client size),
    each ARM / 2 + GAP + 1 from the aimed pixel; two arms that agree on it are enough (at the
    field's edge the others lie outside)."""
    light = rgb.translate(WHITE)
    size = len(light) // 3
    # A pixel is white where all three channels are: the channels as three big numbers.
    both = (int.from_bytes(light[0::3], "big") & int.from_bytes(light[1::3], "big")
            & int.from_bytes(light[2::3], "big")).to_bytes(size, "big")
    white = set()
    i = both.find(1)
    while i >= 0:
        white.add(i)
        i = both.find(1, i + 1)
    votes = []
    far = ARM / 2.0 + GAP + 0.5
    while white:
        stack, xs, ys = [white.pop()], [], []
        while stack:
            i = stack.pop()
            x, y = i % width, i // width
            xs.append(x)
            ys.append(y)
            for j in (i - 1 if x > 0 else -1, i + 1 if x + 1 < width else -1, i - width, i + width):
                if j in white:
                    white.discard(j)
                    stack.append(j)
        w, h = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
        cx, cy = sum(xs) / len(xs), sum(ys) / len(ys)
        if 1 <= w <= 5 and ARM - 3 <= h <= ARM + 3:
            votes += [(cx, cy + far), (cx, cy - far)]
        elif 1 <= h <= 5 and ARM - 3 <= w <= ARM + 3:
            votes += [(cx + far, cy), (cx - far, cy)]
    best = None
    for i, (x, y) in enumerate(votes):
        agree = [v for j, v in enumerate(votes) if j != i and abs(v[0] - x) <= 2.5 and abs(v[1] - y) <= 2.5]
        if agree and (best is None or len(agree) > best[0]):
            points = agree + [(x, y)]
            best = (len(agree), (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points)))
    return best and best[1]


def _far_from(level):
    return bytes(1 if abs(v - level) > 24 else 0 for v in range(256))


FAR = [_far_from(level) for level in field.BACKGROUND]


def find_balls(rgb, at, width=CLIENT_W):
    """The lone balls [(x, y)] in client pixels: blobs of a ball's area whose colour is far from
    the background's in some channel, above the bar; the crosshair and its rim left out (a ball
    under it is found by the rest of it)."""
    bottom = field.FIELD_BOTTOM * width * 3
    far = 0
    for channel in range(3):
        far |= int.from_bytes(rgb[channel:bottom:3].translate(FAR[channel]), "big")
    mask = far.to_bytes(bottom // 3, "big")
    lit = set()
    i = mask.find(1)
    while i >= 0:
        lit.add(i)
        i = mask.find(1, i + 1)
    if at is not None:
        cx, cy, band, reach = int(round(at[0])), int(round(at[1])), 3, GAP + ARM + 3
        for d in range(-reach, reach + 1):
            for k in range(-band, band + 1):
                lit.discard((cy + k) * width + cx + d)
                lit.discard((cy + d) * width + cx + k)
    found = []
    while lit:
        stack, sx, sy, n = [lit.pop()], 0, 0, 0
        while stack:
            i = stack.pop()
            x, y = i % width, i // width
            sx, sy, n = sx + x, sy + y, n + 1
            for j in (i - 1 if x > 0 else -1, i + 1 if x + 1 < width else -1, i - width, i + width):
                if j in lit:
                    lit.discard(j)
                    stack.append(j)
        # Under the crosshair a ball loses the arms' share of its area.
        if 0.45 < n / field.BALL_AREA < 1.5:
            found.append((sx / n, sy / n))
    return found


def crosshair_now(b):
    """The crosshair's aimed pixel now, or None."""
    return crosshair(shot(b)[1])


def look(b):
    """(when, the crosshair's aimed pixel or None, the lone balls [(x, y)], the picture)."""
    before = time.monotonic()
    data = capture(b)
    taken = (before + time.monotonic()) / 2
    image, rgb = decode(data)
    at = crosshair(rgb)
    return taken, at, find_balls(rgb, at), image


def moving_balls(first, second):
    """The balls of two looks matched (a ball moves about 50 px/s): [(x, y, vx, vy)] at the
    second look's time."""
    t1, _, before, _ = first
    t2, _, after, _ = second
    dt = max(t2 - t1, 1e-3)
    moving = []
    for x, y in after:
        near = min(before, key=lambda p: math.hypot(p[0] - x, p[1] - y), default=None)
        if near is None or math.hypot(near[0] - x, near[1] - y) > 8 + 80 * dt:
            continue
        moving.append((x, y, (x - near[0]) / dt, (y - near[1]) / dt))
    return moving


# Where a ball's centre turns back at the field's walls, in client pixels (the game turns a
# ball at 14 units left and right of the middle, 9 above and 7 below; 24 px a unit).
WALLS = (8.0, 12.0, 680.0, 396.0)


def _fold(value, low, high):
    span = high - low
    value = (value - low) % (2 * span)
    return low + (value if value <= span else 2 * span - value)


def at_time(ball, dt):
    """Where a ball is dt seconds on, turned at the walls as the game turns it."""
    return (_fold(ball[0] + ball[2] * dt, WALLS[0], WALLS[2]), _fold(ball[1] + ball[3] * dt, WALLS[1], WALLS[3]))


def clear_of_walls(point, margin=28):
    """A place well inside the field: a ball there is not about to turn, nor cut by an edge."""
    return margin < point[0] < CLIENT_W - margin and margin < point[1] < FIELD_BOTTOM - margin


def blast_reach(t):
    """How near a ball set off t seconds ago catches another, centre to centre (the ball swells
    from scale 1 to 3 in 1.33 s, then shrinks, catching until it is back at 1; 24 px a unit)."""
    if t < 1.33:
        return 4.8 + 36 * t
    return max(0.0, 52.8 - 48 * (t - 1.33))


def hold_time(distance):
    """How long a direction is held to carry the crosshair `distance` pixels from rest."""
    ramp_distance = START * RAMP + (TOP - START) * RAMP / 2
    if distance <= ramp_distance:
        a = (TOP - START) / RAMP / 2
        return (-START + math.sqrt(START * START + 4 * a * distance)) / (2 * a)
    return RAMP + (distance - ramp_distance) / TOP


# ---- the player's hands -------------------------------------------------------------------

class Keyboard:
    """Key events through the DevTools protocol, as a keyboard sends them: keyDown, keyUp."""

    def __init__(self, b):
        self.b = b

    def key(self, kind, name):
        code, vk, text = KEYS[name]
        event = {"type": kind, "key": name, "code": code, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk}
        if text and kind == "keyDown":
            event["text"] = text
        self.b.cdp("Input.dispatchKeyEvent", event)

    def press(self, name):
        self.key("keyDown", name)
        self.key("keyUp", name)

    def hold(self, direction, seconds):
        self.key("keyDown", DIRECTION_KEYS[direction])
        time.sleep(seconds)
        self.key("keyUp", DIRECTION_KEYS[direction])

    def fire(self):
        self.press(" ")


class Pad:
    """The fake pad's state, as the page reads it at its next poll."""

    def __init__(self, b):
        self.b = b

    def plug(self, on=True):
        self.b.script("testPad.plug(arguments[0])", on)

    def set(self, buttons=(), x=0.0, y=0.0):
        self.b.script("testPad.set(arguments[0], arguments[1], arguments[2])",
                      sum(1 << i for i in buttons), x, y)

    def press(self, button):
        self.set([button])
        self.b.next_frames(3)  # the page polls once a frame
        self.set()

    def hold(self, direction, seconds):
        self.set([DIRECTION_BUTTONS[direction]])
        time.sleep(seconds)
        self.set()

    def fire(self):
        self.press(SOUTH)


def steer(hand, b, target, until, near=4.0):
    """Holds directions, one axis at a time, until the crosshair is within `near` client pixels
    of target or the time `until` comes; returns the crosshair's last place (None: not shown)."""
    at = None
    while time.monotonic() < until:
        at = crosshair_now(b)
        if at is None:
            return None
        dx, dy = target[0] - at[0], target[1] - at[1]
        if math.hypot(dx, dy) <= near:
            return at
        for d, plus, minus in ((dx, "right", "left"), (dy, "down", "up")):
            if abs(d) >= near / 2:
                # Short of the whole way, and not long: a frame the busy machine makes late
                # moves the crosshair for all of it, at the speed it has then.
                hand.hold(plus if d > 0 else minus, min(hold_time(abs(d) * 0.8), 0.3))
    return at


def plan(balls, now_seen, at, chain=True, ready=1.2):
    """Where and when to aim: (the ball's place then, the time) for the earliest moment the
    crosshair can be there (ready: seconds for the looks on the way) on a ball, and (chain)
    whose blast then catches another; None when no ball will do within 4 s of that."""
    for lead in [0.1 * i for i in range(8, int((ready + 4.0) * 10))]:
        for ball in balls:
            aim = at_time(ball, lead)
            way = hold_time(abs(aim[0] - at[0])) + hold_time(abs(aim[1] - at[1]))
            if lead < way + ready or not clear_of_walls(aim):
                continue
            if chain and not any(catches(ball, other, lead) for other in balls if other is not ball):
                continue
            return aim, now_seen + lead, ball
    return None


def catches(ball, other, lead, margin=8.0):
    for k in range(0, 23):
        t = 0.1 * k
        here, there = at_time(ball, lead + t), at_time(other, lead + t)
        if math.hypot(here[0] - there[0], here[1] - there[1]) < blast_reach(t) - margin:
            return True
    return False


def aim_at_ball(hand, b, chain=True, deadline=None, pick=None):
    """Steers the crosshair onto where a ball will be (chain: one whose blast then catches
    another) and waits for it there. Returns (the crosshair, the ball then) when the ball is
    under it, or None when none came within the time (and says why). pick(balls, image) may
    choose among the balls."""
    deadline = deadline or time.monotonic() + 20
    why = {}

    def missed(reason):
        why[reason] = why.get(reason, 0) + 1

    while time.monotonic() < deadline:
        first = look(b)
        if first[1] is None:
            missed("no crosshair")
            hand.hold("right", 0.05)  # shows it
            continue
        # Far enough apart for a ball's heading, near enough to know it again.
        time.sleep(max(0.0, first[0] + 0.5 - time.monotonic()))
        looked = time.monotonic()
        second = look(b)
        # A look takes a while on a busy machine (longer at a high pixel ratio): time for
        # three on the way, and two before the press.
        slow = max(0.3, time.monotonic() - looked)
        balls = moving_balls(first, second)
        if pick:
            balls = pick(balls, second[3])
        chosen = second[1] and plan(balls, second[0], second[1], chain, ready=0.3 + 5 * slow)
        if not chosen:
            missed("no ball comes near another" if chain else "no ball to aim at")
            if why[next(iter(why))] >= 3 and len(why) == 1:
                break  # balls far apart can stay apart a long while: a new layout is quicker
            continue
        aim, when, ball = chosen
        if steer(hand, b, aim, when - 2 * slow) is None:
            missed("crosshair lost")
            continue
        # A last look just before: the ball's place then, from where it is now.
        t, at, singles, _ = look(b)
        now = min(singles, key=lambda p: math.hypot(*(q - r for q, r in zip(p, at_time(ball, t - second[0])))),
                  default=None)
        again = now and at_time((now[0], now[1], ball[2], ball[3]), when - t)
        if not again or math.hypot(again[0] - aim[0], again[1] - aim[1]) > 30:
            missed("the ball lost")
            continue
        at = steer(hand, b, again, when - slow / 2, near=8.0) or at
        # Well inside a finger's reach (24 px) of the ball, and nearer to it than to another.
        if at is None or math.hypot(at[0] - again[0], at[1] - again[1]) > 14:
            missed("not there in time")
            continue
        wait = when - time.monotonic()
        if wait > 0:
            time.sleep(wait)  # the moment planned: the ball arrives under the crosshair
        return at, again
    print("      no ball aimed at: %s" % why)
    return None


def pursue(hand, b, deadline, prefer=None):
    """Chases a ball with the crosshair until a picture shows it under the crosshair (half its
    gap or more shows the ball); returns (the crosshair, that picture decoded) or None when the
    time is up. Each look leads the ball by its speed since the last one. prefer(image, ball):
    a key; the ball with the least is chased (default: the nearest)."""
    track = None  # the chased ball: (x, y, vx, vy, when seen)
    while time.monotonic() < deadline:
        started = time.monotonic()
        data = capture(b)
        seen = (started + time.monotonic()) / 2
        image, rgb = decode(data)
        at = crosshair(rgb)
        if at is None:
            hand.hold("right", 0.05)  # shows it
            continue
        if on_ball(image, at) >= 0.5:
            return at, image
        balls = find_balls(rgb, at)
        ball = None
        if track:
            guess = (track[0] + track[2] * (seen - track[4]), track[1] + track[3] * (seen - track[4]))
            ball = min(balls, key=lambda p: math.hypot(p[0] - guess[0], p[1] - guess[1]), default=None)
            if ball and math.hypot(ball[0] - guess[0], ball[1] - guess[1]) > 40:
                ball = None
        if ball is None:
            track = None
            inside = [p for p in balls if clear_of_walls(p)]
            if not inside:
                continue
            ball = min(inside, key=(lambda p: prefer(image, p)) if prefer else
                       (lambda p: math.hypot(p[0] - at[0], p[1] - at[1])))
        vx = vy = 0.0
        if track:
            dt = max(seen - track[4], 1e-3)
            vx, vy = (ball[0] - track[0]) / dt, (ball[1] - track[1]) / dt
            fast = math.hypot(vx, vy) / 60.0  # no ball goes faster
            if fast > 1:
                vx, vy = vx / fast, vy / fast
        track = (ball[0], ball[1], vx, vy, seen)
        # Where it will be once this look is read and the keys are let go.
        lead = time.monotonic() - seen + 0.2
        dx, dy = ball[0] + vx * lead - at[0], ball[1] + vy * lead - at[1]
        for d, plus, minus in ((dx, "right", "left"), (dy, "down", "up")):
            if abs(d) >= 2:
                hand.hold(plus if d > 0 else minus, min(hold_time(abs(d) * 0.8), 0.3))
    return None


def move_seen(b, before, timeout=6.0, least=12.0):
    """Waits until the crosshair shows at least `least` pixels from before (None: not shown
    yet); returns where it is then, or the last place seen."""
    deadline = time.monotonic() + timeout
    while True:
        at = crosshair_now(b)
        if at is not None and (before is None or math.hypot(at[0] - before[0], at[1] - before[1]) >= least):
            return at
        if time.monotonic() > deadline:
            return at


def program_frames(b, count=30, timeout=15.0):
    """Waits until the program has drawn count more frames."""
    now = b.wait_for("chainballsPage.frames && chainballsPage.frames[0]", timeout=timeout) or 0
    b.wait_for("chainballsPage.frames[0] >= %d" % (now + count), timeout=timeout)


def start_page(b, site, checks):
    b.load(site.base + "index.html")
    return checks.expect(bool(access_page_test.started(b, timeout=60)) and bool(field.wait_for_field(b, timeout=45)),
                         "the game starts and the splash gives way to the field")


# ---- keyboard -----------------------------------------------------------------------------

PASSED = "Level passed! Caught "


def keyboard_run(folder, shots_dir, checks):
    with chromium.serve_site(folder) as site, chromium.Browser(width=900, height=700) as b:
        if not start_page(b, site, checks):
            return
        keys = Keyboard(b)
        # No pointer has been over the page: the first Space shows the crosshair, in the middle.
        keys.press(" ")
        at = move_seen(b, None)
        checks.expect(at is not None and abs(at[0] - CLIENT_W / 2) <= 3 and abs(at[1] - FIELD_BOTTOM / 2) <= 3,
                      "Space shows the crosshair in the field's middle (%s)" % (at,))
        if at is None:
            return
        keys.hold("right", 0.1)
        moved = move_seen(b, at, least=6)
        checks.expect(moved[0] - at[0] >= 6 and abs(moved[1] - at[1]) <= 2,
                      "ArrowRight held moves it right (%s to %s)" % (at, moved))
        # Let go, it stays: the game heard the key go up.
        program_frames(b)
        still = crosshair_now(b)
        # Held on, it would have gone on to the field's edge.
        checks.expect(still is not None and math.hypot(still[0] - moved[0], still[1] - moved[1]) <= 1.5
                      and still[0] < CLIENT_W - 20, "let go, it stays short of the edge (%s, then %s)" % (moved, still))
        passed, tries, deadline = None, 0, time.monotonic() + 55
        while not passed and time.monotonic() < deadline:
            aimed = aim_at_ball(keys, b, deadline=min(deadline, time.monotonic() + 8))
            if aimed:
                tries += 1
                keys.press(" ")
                hit = access_page_test.wait_for_score(b, lambda s: s[0] >= 1, timeout=1.5)
                passed = hit and hit[0] >= 1 and access_page_test.wait_for_score(b, lambda s: s[0] >= s[1], timeout=4)
                passed = passed if passed and passed[0] >= passed[1] else None
                print("      press %d: crosshair at (%.0f, %.0f) for a ball at (%.0f, %.0f): %s"
                      % (tries, aimed[0][0], aimed[0][1], aimed[1][0], aimed[1][1],
                         passed or ("not passed" if hit and hit[0] else "no ball within reach")))
                if not (hit and hit[0]):
                    continue  # nothing set off: the level's shot is still there
            if not passed:
                keys.press("r")  # a new layout: the chain fell short, or no two balls came near
                access_page_test.wait_for_score(b, lambda s: s[0] == 0)
        heading = access_page_test.heading(b)[1]
        checks.expect(bool(passed) and heading.startswith(PASSED),
                      "keys alone pass the first level in %d presses (%s)" % (tries, heading))
        with open(os.path.join(shots_dir, "keyboard-passed.png"), "wb") as f:
            f.write(b.screenshot())
        kept_defaults(b, keys, checks)
        errors = b.errors()
        checks.expect(not errors, "no console error %s" % [e["message"] for e in errors])


def kept_defaults(b, keys, checks):
    """The keys the game takes keep their default (no scrolling, no button pressed); Tab moves
    the focus on and F1 is left to the browser. Played once the level is over, where the
    game's keys change nothing."""
    b.script("window.keysSeen = [];"
             "window.addEventListener('keydown', (e) => keysSeen.push([e.key, e.defaultPrevented]));")
    b.script("document.getElementById('canvas').focus();")
    rows = [("ArrowLeft", True), ("ArrowUp", True), ("ArrowRight", True), ("ArrowDown", True), (" ", True),
            ("Enter", True), ("w", True), ("F1", False), ("Tab", False)]
    for name, _ in rows:
        keys.press(name)
    seen = dict((k, p) for k, p in b.script("return keysSeen"))
    for name, prevented in rows:
        checks.expect(seen.get(name) is prevented, "keydown %r: default %s (%s)"
                      % (name, "prevented" if prevented else "left to the browser", seen.get(name)))
    focused = b.script("return document.activeElement.id")
    checks.expect(focused not in ("canvas", None, ""), "Tab moves the focus on from the canvas (to %r)" % focused)


# ---- gamepad ------------------------------------------------------------------------------

def pad_words(b):
    return b.script("var s = document.getElementById('stage'), w = document.querySelector('#howto .by-pad');"
                    "return [s.classList.contains('pad'), getComputedStyle(w).display !== 'none', w.textContent];")


def gamepad_run(folder, shots_dir, checks):
    with chromium.serve_site(folder) as site, chromium.Browser(width=900, height=700) as b:
        b.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": FAKE_PAD})
        if not start_page(b, site, checks):
            return
        checks.expect(pad_words(b)[:2] == [False, False], "no pad: the how-to names no pad's buttons")
        pad = Pad(b)
        pad.plug()
        words = b.wait_for("document.getElementById('stage').classList.contains('pad')", timeout=5) and pad_words(b)
        checks.expect(bool(words) and words[:2] == [True, True] and "A sets a ball off" in words[2],
                      "a pad connected: the how-to names its buttons (%s)" % (words,))
        program_frames(b)
        checks.expect(crosshair_now(b) is None, "a pad connected shows no crosshair until it moves it")
        at = None
        # Each row: the pad's state, held a while, and where it carries the crosshair (None:
        # nowhere; held for 30 of the program's frames); the stick's rows at its noise, at its
        # dead zone and just past it.
        rows = [
            ("the d-pad's right", dict(buttons=[RIGHT]), 0.2, "right"),
            ("the stick at rest (0.01 noise)", dict(x=0.01, y=-0.01), None, None),
            ("the stick at its dead zone (0.25)", dict(x=0.25), None, None),
            ("the stick just past it (0.35)", dict(x=-0.35), 0.8, "left"),
            ("the stick leant up", dict(y=-0.9), 0.2, "up"),
            ("the d-pad's down", dict(buttons=[DOWN]), 0.2, "down"),
        ]
        for what, state, seconds, direction in rows:
            before = at
            pad.set(**state)
            if seconds is None:
                program_frames(b, 30)
            else:
                time.sleep(seconds)  # held as long as a player would, then let go
            pad.set()
            program_frames(b, 3)
            at = crosshair_now(b)
            if direction is None:
                ok = at is not None and before is not None and math.hypot(at[0] - before[0], at[1] - before[1]) <= 1.5
                checks.expect(ok, "%s moves nothing (%s, then %s)" % (what, before, at))
                continue
            moved = (at[0] - before[0], at[1] - before[1]) if at and before else None
            along = {"right": (1, 0), "left": (-1, 0), "up": (0, -1), "down": (0, 1)}[direction]
            ok = at is not None and (before is None or (
                moved[0] * along[0] + moved[1] * along[1] >= 12 and abs(moved[0] * along[1] + moved[1] * along[0]) <= 3))
            checks.expect(ok, "%s %s the crosshair %s (%s to %s)"
                          % (what, "moves" if before else "shows and moves", direction, before, at))
        # A press that finds no ball within reach (the ball wavered off the line it was seen
        # on) spends nothing: aimed again.
        swelled, before, presses, deadline = 0.0, 0, 0, time.monotonic() + 30
        while swelled < 2.5 and time.monotonic() < deadline:
            found = pursue(pad, b, deadline)
            if found is None:
                break
            presses += 1
            pad.fire()
            before = max((area for _, _, area in field.balls(found[1])), default=0)
            swelled = wait_swell(b, before)
        checks.expect(swelled >= 2.5, "the d-pad steers the crosshair onto a ball and the south button sets it "
                      "off: it swells to %.1f times a ball (%.1f before; %d presses)"
                      % (swelled, before / field.BALL_AREA, presses))
        if swelled >= 2.5:
            caught = access_page_test.wait_for_score(b, lambda s: s[0] >= 1)
            pad.press(NORTH)
            back = access_page_test.wait_for_score(b, lambda s: s[0] == 0 and s[2] == 5)
            checks.expect(bool(caught) and caught[0] >= 1 and bool(back) and back[0] == 0,
                          "north restarts the level (caught %s, then %s)" % (caught, back))
        pad.plug(False)
        gone = b.wait_for("!document.getElementById('stage').classList.contains('pad')", timeout=5)
        checks.expect(bool(gone) and pad_words(b)[1] is False, "the pad unplugged, the how-to names no pad's buttons")
        with open(os.path.join(shots_dir, "gamepad.png"), "wb") as f:
            f.write(b.screenshot())
        errors = b.errors()
        checks.expect(not errors, "no console error %s" % [e["message"] for e in errors])


def wait_swell(b, before, timeout=3.0):
    """The largest blob, in balls' areas, once it is 2.5 balls or the time is up."""
    deadline = time.monotonic() + timeout
    grown = 0.0
    while time.monotonic() < deadline:
        grown = max((area for _, _, area in field.balls(field.shot(b))), default=0)
        if grown >= max(2.5 * field.BALL_AREA, 1.5 * before):
            break
    return grown / field.BALL_AREA


# ---- shots --------------------------------------------------------------------------------

def brightness(image, ball):
    width, height, pixel = image
    x, y = int(ball[0]), int(ball[1])
    points = [pixel(min(max(x + dx, 0), width - 1), min(max(y + dy, 0), height - 1))
              for dx in range(-5, 6, 2) for dy in range(-5, 6, 2)]
    return sum(sum(p) for p in points) / len(points)


def save_shot(shots_dir, name, page, canvas, at):
    """The page, and the canvas around the crosshair magnified four times, to look at."""
    paths = [os.path.join(shots_dir, name + ".png"), os.path.join(shots_dir, name + "-near.png")]
    with open(paths[0], "wb") as f:
        f.write(page)
    width, height, _ = chromium.decode_png(canvas)
    scale = width / float(CLIENT_W)
    box = int(round(60 * scale))
    left, top = int(round(at[0] * scale)) - box // 2, int(round(at[1] * scale)) - box // 2
    subprocess.run(["convert", "png:-", "-crop", "%dx%d%+d%+d" % (box, box, left, top), "+repage",
                    "-filter", "point", "-resize", "%dx%d" % (box * 4, box * 4), paths[1]], input=canvas, check=True)
    os.makedirs(PUBLIC_SHOTS, exist_ok=True)
    for path in paths:
        shutil.copy(path, PUBLIC_SHOTS)


def shot_on_ball(b, hand, shots_dir, checks, name, lightest):
    """The crosshair held on a ball (the lightest or the darkest of those near it), and the
    pictures of it: the canvas's own picture at full size is the one checked."""
    def prefer(image, ball):
        shade = brightness(image, ball) / 3.0
        return (-shade if lightest else shade) + 0.3 * math.hypot(ball[0] - CLIENT_W / 2, ball[1] - FIELD_BOTTOM / 2)

    deadline, at, under = time.monotonic() + 25, None, 0.0
    while under < 0.5 and time.monotonic() < deadline:
        if pursue(hand, b, deadline, prefer) is None:
            break
        canvas = b.capture("canvas")
        page = b.screenshot()
        image, rgb = decode(canvas)
        at = crosshair(rgb)
        under = on_ball(image, at) if at else 0.0
    checks.expect(under >= 0.5, "%s: the crosshair is steered onto a ball (%s, %.0f %% of its gap shows the ball)"
                  % (name, at, 100 * under))
    if under >= 0.5:
        save_shot(shots_dir, name, page, canvas, at)
        print("      %s: %s, ratio %s, canvas %s CSS px" % (name, "a light ball" if lightest else "a dark ball",
                                                          b.script("return devicePixelRatio"), b.rect("canvas")[2:]))


def on_ball(image, at):
    """How much of the gap around the aimed pixel (inside the arms) shows something that is not
    the background: a ball under the crosshair."""
    width, height, pixel = image
    cx, cy = int(round(at[0])), int(round(at[1]))
    gap = [(x, y) for x in range(cx - GAP + 1, cx + GAP) for y in range(cy - GAP + 1, cy + GAP)
           if 2 < max(abs(x - cx), abs(y - cy)) and 0 <= x < width and 0 <= y < height]
    lit = [p for p in gap if sum(abs(a - c) for a, c in zip(pixel(*p), field.BACKGROUND)) > 60]
    return len(lit) / float(len(gap)) if gap else 0.0


def shots_run(folder, shots_dir, checks):
    with chromium.serve_site(folder) as site:
        for ratio, lightest in ((1, True), (2, False)):
            with chromium.Browser(width=900, height=700, pixel_ratio=ratio) as b:
                if start_page(b, site, checks):
                    keys = Keyboard(b)
                    keys.press(" ")
                    shot_on_ball(b, keys, shots_dir, checks, "crosshair-ratio%d" % ratio, lightest)
        with chromium.Browser() as b:
            b.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": FAKE_PAD})
            b.emulate_phone(390, 844, 3)
            if start_page(b, site, checks):
                pad = Pad(b)
                pad.plug()
                shot_on_ball(b, pad, shots_dir, checks, "crosshair-phone", True)


def main():
    run, folder, shots_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(shots_dir, exist_ok=True)
    checks = field.Checks(run + ": ")
    started = time.monotonic()
    {"keyboard": keyboard_run, "gamepad": gamepad_run, "shots": shots_run}[run](folder, shots_dir, checks)
    print("      %.0f s" % (time.monotonic() - started))
    return checks.status()


if __name__ == "__main__":
    sys.exit(main())
