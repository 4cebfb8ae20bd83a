"""The game's window as the window system sees it, read back with xprop: its title, its
icon, and the caption buttons it asks for (minimise and close, no maximise)."""
import re
import subprocess
import sys
import time

from e2e_lib import CLIENT_H, CLIENT_W, find_window, start_game, stop_game

MOTIF_FUNC_RESIZE, MOTIF_FUNC_MAXIMIZE = 1 << 1, 1 << 4
MOTIF_FUNC_MINIMIZE, MOTIF_FUNC_CLOSE = 1 << 3, 1 << 5


def prop(window, name):
    return subprocess.run(["xprop", "-id", str(window), name], check=True, capture_output=True,
                          text=True).stdout


def main():
    game = start_game(sys.argv[1])
    try:
        window = find_window()
        time.sleep(0.5)
        name = prop(window, "WM_NAME")
        assert re.search(r'WM_NAME\(\w+\) = "chainballs"$', name.strip()), name
        net_name = prop(window, "_NET_WM_NAME")
        assert '= "chainballs"' in net_name, net_name

        icon = prop(window, "_NET_WM_ICON")
        size = re.search(r"Icon \((\d+) x (\d+)\)", icon)
        assert size and int(size.group(1)) >= 32 and size.group(1) == size.group(2), icon[:200]

        hints = prop(window, "WM_NORMAL_HINTS")
        lo = re.search(r"minimum size: (\d+) by (\d+)", hints)
        hi = re.search(r"maximum size: (\d+) by (\d+)", hints)
        assert lo and hi and lo.groups() == hi.groups() == (str(CLIENT_W), str(CLIENT_H)), hints

        motif = prop(window, "_MOTIF_WM_HINTS")
        values = [int(v, 0) for v in motif.split("=", 1)[1].split(",")]
        assert values[0] & 1, "the functions field is not in use: " + motif
        functions = values[1]
        assert functions & MOTIF_FUNC_MINIMIZE and functions & MOTIF_FUNC_CLOSE, motif
        assert not functions & (MOTIF_FUNC_MAXIMIZE | MOTIF_FUNC_RESIZE), motif
        if game.poll() is not None:
            raise RuntimeError("the game ended early: " + game.stderr.read().decode())
        print("window: titled, with a %sx%s icon, minimise and close only" % size.groups())
    finally:
        stop_game(game)


if __name__ == "__main__":
    main()
