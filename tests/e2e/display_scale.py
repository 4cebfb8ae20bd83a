"""The window's size follows CHAINBALLS_SCALE, else the desktop's scale (GDK_SCALE, else the
Xft.dpi resource); an invalid setting falls back to the desktop's with one line on stderr.
Needs an X server that keeps the root window's resources between clients (Xvfb -noreset)."""
import subprocess
import sys
import time

from e2e_lib import CLIENT_H, CLIENT_W, start_game, stop_game

XFT_DPI = "Xft.dpi:\t192\n"  # a desktop at scale 2


def set_resources(text):
    subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", text],
                   check=True)


def window_size(timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "chainballs"],
                           capture_output=True, text=True)
        ids = r.stdout.split()
        if ids:
            geometry = subprocess.run(["xdotool", "getwindowgeometry", ids[-1]], capture_output=True,
                                      text=True, check=True).stdout
            for line in geometry.splitlines():
                if "Geometry:" in line:
                    w, h = line.split(":")[1].strip().split("x")
                    return int(w), int(h)
        time.sleep(0.1)
    raise RuntimeError("no chainballs window appeared")


def main():
    binary = sys.argv[1]
    set_resources(XFT_DPI)
    # (environment, expected window size, lines about the setting on stderr)
    def at(scale):
        return (CLIENT_W * scale, CLIENT_H * scale)

    cases = [
        ({}, at(2), 0),
        ({"CHAINBALLS_SCALE": "0"}, at(2), 1),
        ({"CHAINBALLS_SCALE": "9"}, at(2), 1),
        ({"CHAINBALLS_SCALE": "abc"}, at(2), 1),
        ({"CHAINBALLS_SCALE": "1"}, at(1), 0),
        ({"CHAINBALLS_SCALE": "3"}, at(3), 0),
        ({"GDK_SCALE": "1"}, at(1), 0),
    ]
    failures = []
    for env, size, lines in cases:
        game = start_game(binary, extra_env=env)
        try:
            got = window_size()
        finally:
            err = stop_game(game)
        said = [l for l in err.decode(errors="replace").splitlines() if "CHAINBALLS_SCALE" in l]
        if got != size or len(said) != lines:
            failures.append("%s: window %s, want %s; stderr %r" % (env, got, size, said))
        else:
            print("%s: %d x %d%s" % (env, got[0], got[1], (", " + said[0]) if said else ""))
    if failures:
        raise AssertionError("\n".join(failures))


if __name__ == "__main__":
    main()
