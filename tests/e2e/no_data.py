"""The binary copied alone into an empty folder and started from /: no place the game looks in
holds its data, so it says so once, in the box and the same line on stderr, names the places,
and ends with status 1 once the box is dismissed; nothing else is said (no music line). So it
does when the data folder's Image is a file or a link to itself. A data folder whose Image
folder is empty is the game's data all the same: the game starts, and only the tune is missed."""
import os
import shutil
import subprocess
import sys
import tempfile

from e2e_lib import box_window, find_window, start_game, stop_game


def layout(root, how):
    """root/bin/chainballs is the copied binary; how says what lies in root/bin/data."""
    data = os.path.join(root, "bin", "data")
    if how == "Image is a file":
        os.makedirs(data)
        with open(os.path.join(data, "Image"), "w") as f:
            f.write("not a folder\n")
    elif how == "Image links to itself":
        os.makedirs(data)
        os.symlink("Image", os.path.join(data, "Image"))
    elif how == "Image is empty":
        os.makedirs(os.path.join(data, "Image"))


def refused(binary, root):
    game = start_game(binary, cwd="/")
    try:
        box = box_window()
        subprocess.run(["xdotool", "key", "--window", box, "Return"], check=True)
        status = game.wait(10)
        err = game.stderr.read().decode(errors="replace")
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    places = ["/", root + "/bin/data", root + "/share/chainballs", root + "/share/games/chainballs"]
    want = ("chainballs: the game's data folder is missing: looked in %s, %s, %s and %s for the Image"
            " and Sounds folders that hold the game's pictures and tune\n" % tuple(places))
    if status != 1 or err != want:
        return "status %s, stderr %r; want 1 and %r" % (status, err, want)
    return None


def starts(binary):
    game = start_game(binary, cwd="/")
    try:
        find_window()
    finally:
        err = stop_game(game).decode(errors="replace")
    want = "chainballs: no music: cannot open Sounds/back.wav: No such file or directory\n"
    if err != want:
        return "stderr %r; want %r" % (err, want)
    return None


def main():
    built = sys.argv[1]
    failures = []
    for how in ("no data folder", "Image is a file", "Image links to itself", "Image is empty"):
        root = os.path.realpath(tempfile.mkdtemp(prefix="chainballs-no-data-"))
        try:
            binary = os.path.join(root, "bin", "chainballs")
            os.makedirs(os.path.dirname(binary))
            shutil.copy2(built, binary)
            layout(root, how)
            failure = starts(binary) if how == "Image is empty" else refused(binary, root)
        finally:
            shutil.rmtree(root)
        print("%s: %s" % (how, failure or "as expected"))
        if failure:
            failures.append("%s: %s" % (how, failure))
    if failures:
        raise AssertionError("\n".join(failures))


if __name__ == "__main__":
    main()
