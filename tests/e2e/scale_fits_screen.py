"""A display scale whose window would not fit the screen is lowered to the largest that fits,
with one line on stderr, and the window opens centred on the display; a scale that fits keeps
the form's place and says nothing. Runs on a 1280 x 800 screen."""
import subprocess
import sys
import time

from e2e_lib import CLIENT_H, CLIENT_W, start_game, stop_game

SCREEN_W, SCREEN_H = 1280, 800


def window_geometry(want, timeout=20.0):
    """The window's place and size once it shows them as wanted, else the last seen: on a busy
    machine the window can be mapped a moment before it reaches its place."""
    deadline = time.monotonic() + timeout
    got = None
    while time.monotonic() < deadline:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "chainballs"],
                           capture_output=True, text=True)
        ids = r.stdout.split()
        if ids:
            out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", ids[-1]], capture_output=True,
                                 text=True).stdout
            g = dict(line.split("=", 1) for line in out.split() if "=" in line)
            if {"X", "Y", "WIDTH", "HEIGHT"} <= g.keys():
                got = int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
                if got == want:
                    return got
        time.sleep(0.1)
    if got is None:
        raise RuntimeError("no chainballs window appeared")
    return got


def main():
    binary = sys.argv[1]
    # (scale asked, expected x, y, width, height, lines about the scale on stderr)
    centred = ((SCREEN_W - CLIENT_W) // 2, (SCREEN_H - CLIENT_H) // 2, CLIENT_W, CLIENT_H)
    cases = [
        ("4", centred, 1),  # 4 times the client area does not fit: scale 1, centred
        ("2", centred, 1),  # twice it neither
        ("1", (192, 114, CLIENT_W, CLIENT_H), 0),
    ]
    failures = []
    for scale, want, lines in cases:
        game = start_game(binary, extra_env={"CHAINBALLS_SCALE": scale})
        try:
            got = window_geometry(want)
            time.sleep(0.3)
        finally:
            err = stop_game(game)
        said = [l for l in err.decode(errors="replace").splitlines() if "display scale" in l]
        if got != want or len(said) != lines or (lines and "display scale %s does not fit" % scale not in said[0]):
            failures.append("scale %s: window %s, want %s; stderr %r" % (scale, got, want, said))
        else:
            print("scale %s: %d,%d %d x %d %r" % ((scale,) + got + (said,)))
    if failures:
        raise AssertionError("\n".join(failures))


if __name__ == "__main__":
    main()
