"""A stopped game comes back to the field it left: after the splash, the process is stopped for
15 s (SIGSTOP, as a suspended laptop or a debugger stops it) and let go on (SIGCONT); the balls
that were on the field are still drawn there, none flung past its edges."""
import os
import signal
import sys
import time

from e2e_lib import find_window, save, screenshot, start_game, stop_game

FIELD_BOTTOM = 405  # above the bar along the bottom


def ball_pixels(shot):
    """Pixels of the field that are not its background: the balls drawn on it."""
    return sum(b[0] for b in shot.downsample(2).blobs(bottom=FIELD_BOTTOM // 2, min_area=4)) * 4


def main():
    binary, outdir = sys.argv[1], sys.argv[2]
    game = start_game(binary)
    try:
        window = find_window()
        time.sleep(5.0)  # the splash covers the field for 4 s
        before = screenshot(window)
        seen = ball_pixels(before)
        if seen < 300:
            raise AssertionError("no balls on the field before the pause (%d px)" % seen)
        os.kill(game.pid, signal.SIGSTOP)
        time.sleep(15.0)
        os.kill(game.pid, signal.SIGCONT)
        time.sleep(1.5)
        after = screenshot(window)
        left = ball_pixels(after)
        save(before, os.path.join(outdir, "pause-before.ppm"))
        save(after, os.path.join(outdir, "pause-after.ppm"))
        print("ball pixels before the pause %d, after %d" % (seen, left))
        # Balls may overlap or swell a little differently; a field the pause emptied has none.
        if left < seen * 0.6:
            raise AssertionError("the pause emptied the field: %d ball pixels of %d" % (left, seen))
    finally:
        err = stop_game(game)
        if err:
            sys.stderr.write(err.decode(errors="replace"))


if __name__ == "__main__":
    main()
