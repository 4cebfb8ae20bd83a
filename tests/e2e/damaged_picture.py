"""A damaged picture met while the game sets up: the error box names the file, stderr has the
same single line, and dismissing the box ends the game with status 1. SIGTERM or SIGINT while
the box is up ends the game within a second, and the box's process goes with it; so it does
when the game is killed outright."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from e2e_lib import box_window, start_game

PICTURE = os.path.join("Image", "GUI", "restart_btn_normal.png")


def children(pid):
    found = []
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/children" % (pid, task)) as f:
            found += [int(c) for c in f.read().split()]
    return found


def alive(pid):
    """Running, not a zombie waiting for a parent that is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def gone_within(pids, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not any(alive(p) for p in pids):
            return True
        time.sleep(0.02)
    return not any(alive(p) for p in pids)


def run_case(binary, data, how):
    game = start_game(binary, cwd=data)
    try:
        box = box_window()
        time.sleep(0.3)  # let the line reach the pipe
        helpers = children(game.pid)
        if how == "dismiss":
            subprocess.run(["xdotool", "key", "--window", box, "Return"], check=True)
            status = game.wait(10)
        else:
            sent = time.monotonic()
            game.send_signal({"SIGTERM": signal.SIGTERM, "SIGINT": signal.SIGINT, "SIGKILL": signal.SIGKILL}[how])
            try:
                status = game.wait(5)
            except subprocess.TimeoutExpired:
                status = None
            took = time.monotonic() - sent
            if status is None or took > 1.0:
                for p in helpers:
                    os.kill(p, signal.SIGKILL)
                return "%s: the game had not ended %.1f s after the signal" % (how, took)
        if not gone_within(helpers, 1.0):
            for p in helpers:  # they hold the game's stderr open
                os.kill(p, signal.SIGKILL)
            return "%s: the box's process %s outlived the game" % (how, helpers)
        err = game.stderr.read().decode(errors="replace")
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    lines = err.splitlines()
    want = -signal.SIGKILL if how == "SIGKILL" else 1
    if status != want:
        return "%s: status %s, want %s; stderr %r" % (how, status, want, lines)
    if len(lines) != 1 or "restart_btn_normal.png" not in lines[0]:
        return "%s: stderr %r, want one line naming the picture" % (how, lines)
    print("%s: status %d, %s" % (how, status, lines[0]))
    return None


def main():
    binary, build = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="chainballs-damaged-")
    try:
        data = os.path.join(scratch, "data")
        shutil.copytree(os.path.join(build, "data"), data)
        for name in (PICTURE, PICTURE.replace(".png", "@2x.png")):
            path = os.path.join(data, name)
            with open(path, "rb") as f:
                head = f.read(300)
            with open(path, "wb") as f:
                f.write(head)
        failures = [f for f in (run_case(binary, data, how) for how in ("dismiss", "SIGTERM", "SIGINT", "SIGKILL"))
                    if f]
    finally:
        shutil.rmtree(scratch)
    if failures:
        raise AssertionError("\n".join(failures))


if __name__ == "__main__":
    main()
