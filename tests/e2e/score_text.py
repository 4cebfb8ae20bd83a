"""The score line on the bar is as sharp at display scale 2 as at scale 1: the game is started
at each scale, and the width of the glyphs' soft edges is measured in screen pixels. Text
rasterised at the screen's size keeps edges about a pixel wide; text drawn at the client size
and magnified doubles them."""
import sys
import time

from e2e_lib import CLIENT_H, CLIENT_W, find_window, save, screenshot, start_game, stop_game

# The score line in client pixels: it starts at x = 175 on the bar (412.5 to the bottom).
TEXT_BOX = (170, 414, 420, CLIENT_H)
# A stretch of bare panel left of the text, between the restart button and the score line.
PANEL_X = (110, 165)


def shot_at(binary, scale):
    game = start_game(binary, extra_env={"CHAINBALLS_SCALE": str(scale)})
    try:
        window = find_window()
        time.sleep(5.0)  # the splash covers the field for 4 s
        if game.poll() is not None:
            raise RuntimeError("the game ended early: " + game.stderr.read().decode())
        shot = screenshot(window)
        if (shot.width, shot.height) != (CLIENT_W * scale, CLIENT_H * scale):
            raise AssertionError("the window is %d x %d at scale %d" % (shot.width, shot.height, scale))
        return shot
    finally:
        stop_game(game)


def levels(shot, scale):
    """Each pixel of the score line's box by where it lies between the panel's colour (in its
    row) and the text's colour: 0 panel, 1 edge, 2 inside a glyph."""
    x0, y0, x1, y1 = (v * scale for v in TEXT_BOX)
    y1 = min(y1, shot.height)
    box = [[shot.pixel(x, y) for x in range(x0, x1)] for y in range(y0, y1)]
    # The brightest pixel is the text's colour (white, or green once the level is passed).
    text = max((p for row in box for p in row), key=sum)
    out = []
    for row_index, row in enumerate(box):
        y = y0 + row_index
        span = range(PANEL_X[0] * scale, PANEL_X[1] * scale)
        panel = [sum(shot.pixel(x, y)[k] for x in span) / len(span) for k in range(3)]
        axis = [t - p for t, p in zip(text, panel)]
        norm = sum(a * a for a in axis) or 1.0
        line = []
        for p in row:
            t = sum((c - q) * a for c, q, a in zip(p, panel, axis)) / norm
            line.append(0 if t < 0.1 else 2 if t > 0.9 else 1)
        out.append(line)
    return out


def edge_width(grid):
    """Mean run of edge pixels between panel and glyph inside, along rows and columns; also
    the number of such crossings."""
    edges = steps = 0
    lines = grid + [list(col) for col in zip(*grid)]
    for line in lines:
        last, last_at = -1, 0
        for i, level in enumerate(line):
            if level == 1:
                continue
            if last >= 0 and last != level:
                steps += 1
                edges += i - last_at - 1
            last, last_at = level, i
    return (edges / steps if steps else 99.0), steps


def main():
    binary, outdir = sys.argv[1], sys.argv[2]
    widths, shots = {}, {}
    for scale in (1, 2):
        shots[scale] = shot_at(binary, scale)
        width, steps = edge_width(levels(shots[scale], scale))
        # "шарики: 0/2 из 5" crosses from panel to glyph some hundreds of times.
        if steps < 150 * scale:
            save(shots[scale], "%s/e2e-no-score-line.ppm" % outdir)
            raise AssertionError("no score line found at scale %d (%d crossings)" % (scale, steps))
        widths[scale] = width
        print("scale %d: edge width %.2f px over %d crossings" % (scale, width, steps))
    if not widths[2] < 1.5 * widths[1]:
        save(shots[2], "%s/e2e-blurred-score-line.ppm" % outdir)
        raise AssertionError("the score line is blurred at scale 2: edge width %.2f px against %.2f px at scale 1"
                             % (widths[2], widths[1]))
    print("score line as sharp at scale 2 as at scale 1 (%.2f against %.2f px)" % (widths[2], widths[1]))


if __name__ == "__main__":
    main()
