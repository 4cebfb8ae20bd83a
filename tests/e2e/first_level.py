"""After the splash a click on a ball, found in a screenshot, sets off a chain whose hidden
balls leave no pixels behind. With CHAINBALLS_SCALE set, the window is that many times larger
and the screenshots are looked at in client pixels, the click aimed in screen pixels."""
import math
import os
import sys
import time

from e2e_lib import CLIENT_H, CLIENT_W, click, find_window, save, screenshot, start_game, stop_game

FIELD_BOTTOM = 405  # above the bar along the bottom
SCALE = int(os.environ.get("CHAINBALLS_SCALE", "1"))  # screen pixels per client pixel


def look(window):
    """The window's picture at its client size."""
    shot = screenshot(window)
    if (shot.width, shot.height) != (CLIENT_W * SCALE, CLIENT_H * SCALE):
        raise AssertionError("the window is %d x %d at scale %d" % (shot.width, shot.height, SCALE))
    return shot.downsample(SCALE)


def single_balls(shot):
    # One ball on its own: about 24 px across, wholly inside the field.
    return [b for b in shot.blobs(bottom=FIELD_BOTTOM)
            if 200 <= b[0] <= 700 and 40 <= b[1] <= 640 and 40 <= b[2] <= FIELD_BOTTOM - 30
            and b[5] - b[3] <= 30 and b[6] - b[4] <= 30]


def main():
    binary, outdir = sys.argv[1], sys.argv[2]
    game = start_game(binary)  # started from "/": it must find its data itself
    try:
        window = find_window()
        time.sleep(5.0)  # the splash covers the field for 4 s
        if game.poll() is not None:
            raise RuntimeError("the game ended early: " + game.stderr.read().decode())

        # Two looks a moment apart give each ball's velocity; aim where it will be.
        # The picture is taken as the capture starts; converting a large one takes a while.
        for attempt in range(10):
            tc1 = time.monotonic()
            first_shot = look(window)
            time.sleep(0.15)
            tc2 = time.monotonic()
            second_shot = look(window)
            first, second = single_balls(first_shot), single_balls(second_shot)
            pairs = []
            for b in second:
                near = [a for a in first if math.hypot(a[1] - b[1], a[2] - b[2]) < 30]
                if len(near) == 1:
                    pairs.append((near[0], b))
            if pairs:
                break
            time.sleep(0.3)
        else:
            save(second_shot, outdir + "/e2e-no-ball.ppm")
            raise AssertionError("no ball found in the field")

        a, b = pairs[0]
        vx, vy = (b[1] - a[1]) / (tc2 - tc1), (b[2] - a[2]) / (tc2 - tc1)
        lead = time.monotonic() - tc2 + 0.1  # until the click lands
        x, y = b[1] + vx * lead, b[2] + vy * lead
        click(window, x * SCALE, y * SCALE)

        time.sleep(1.6)  # the explosion has swollen to about three times the ball
        swollen = look(window)
        big = [blob for blob in swollen.blobs(bottom=FIELD_BOTTOM)
               if blob[0] > 1500 and math.hypot(blob[1] - x, blob[2] - y) < 40]
        if not big:
            save(swollen, outdir + "/e2e-no-explosion.ppm")
            raise AssertionError("no explosion near the click at (%d, %d)" % (x, y))
        cx, cy = big[0][1], big[0][2]

        # About 7.3 s after the click the set-off ball is hidden: its pixels are gone. A ball
        # the chain caught later may still fade over the spot, or a drifting one pass it, so
        # keep looking for a while; a hidden ball that still drew would never clear it.
        time.sleep(7.0)
        clear = False
        deadline = time.monotonic() + 14.0
        while time.monotonic() < deadline:
            late = look(window)
            if all(late.is_background(int(cx) + dx, int(cy) + dy)
                   for dx in range(-4, 5, 2) for dy in range(-4, 5, 2)):
                clear = True
                break
            time.sleep(0.5)
        if not clear:
            save(late, outdir + "/e2e-still-there.ppm")
            raise AssertionError("the exploded ball's pixels are still there")
        if game.poll() is not None:
            raise RuntimeError("the game crashed: " + game.stderr.read().decode())
        print("e2e first level at scale %d: ball at (%d, %d) set off, explosion seen and gone" % (SCALE, x, y))
    finally:
        stop_game(game)


if __name__ == "__main__":
    main()
