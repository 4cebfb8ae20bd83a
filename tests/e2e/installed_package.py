"""Unpacks the Debian package built from this build (package_build) with dpkg -x into a
scratch folder and checks what a packager and a player would: the files in their places, a stripped binary,
computed dependencies, nothing of the tests inside, and the unpacked game starting from there
(with no other data around) and showing its splash."""
import os
import shutil
import subprocess
import sys
import time

from e2e_lib import find_window, parse_ppm, save, screenshot, start_game, stop_game

ICON_SIZES = (16, 32, 48, 64, 128, 256)


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw).stdout


def read_png(path):
    ppm = subprocess.run(["convert", path, "ppm:-"], check=True, capture_output=True).stdout
    return parse_ppm(ppm)


def mean_difference(shot, picture, left, top):
    """Mean absolute difference per channel over the picture's area, sampled every 4 px."""
    total = count = 0
    for y in range(0, picture.height, 4):
        for x in range(0, picture.width, 4):
            a = shot.pixel(left + x, top + y)
            b = picture.pixel(x, y)
            total += sum(abs(p - q) for p, q in zip(a, b))
            count += 3
    return total / count


def main():
    pkgdir, assetgen, scratch = sys.argv[1], sys.argv[2], sys.argv[3]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    root, preview = (os.path.join(scratch, d) for d in ("root", "preview"))

    debs = [f for f in os.listdir(pkgdir) if f.endswith(".deb")]
    assert len(debs) == 1, "want one package, got %s" % debs
    deb = os.path.join(pkgdir, debs[0])
    assert debs[0].startswith("chainballs_"), debs[0]
    run(["dpkg", "-x", deb, root])

    # Files in their places.
    share = os.path.join(root, "usr", "share")
    data = os.path.join(share, "games", "chainballs")
    wanted = [os.path.join(root, "usr", "games", "chainballs"),
              os.path.join(data, "Image", "spheres", "sp0.png"),
              os.path.join(share, "applications", "chainballs.desktop"),
              os.path.join(share, "metainfo", "io.github.chainballs.chainballs.metainfo.xml"),
              os.path.join(share, "man", "man6", "chainballs.6.gz"),
              os.path.join(share, "doc", "chainballs", "copyright"),
              os.path.join(share, "doc", "chainballs", "changelog.gz")]
    wanted += [os.path.join(share, "icons", "hicolor", "%dx%d" % (n, n), "apps", "chainballs.png")
               for n in ICON_SIZES]
    # The bar's pictures, each with its twice-size twin for dense screens.
    bar = ["panel"] + ["%s_btn_%s" % (b, l) for b in ("exit", "next", "restart")
                       for l in ("normal", "press", "rollover")]
    wanted += [os.path.join(data, "Image", "GUI", name + suffix)
               for name in bar for suffix in (".png", "@2x.png")]
    for path in wanted:
        assert os.path.isfile(path), "missing from the package: " + os.path.relpath(path, root)

    # Nothing of the tests: every data file is a picture or a sound.
    assert not os.path.exists(os.path.join(share, "chainballs")), "data outside the games folder"
    for folder, _, files in os.walk(data):
        for f in files:
            assert f.lower().endswith((".png", ".wav")), "foreign file in the package: " + f

    # Stripped, and its libraries named by dpkg-shlibdeps.
    sections = run(["readelf", "-S", "-W", wanted[0]])
    assert ".symtab" not in sections and ".debug_info" not in sections, "the binary is not stripped"
    depends = run(["dpkg-deb", "-f", deb, "Depends"])
    for lib in ("libsdl2-2.0-0", "libpng16-16", "libc6"):
        assert lib in depends, "Depends lacks %s: %s" % (lib, depends)

    # The unpacked game shows its splash: the logo first, then the title card.
    run([assetgen, "--data", os.path.join(scratch, "assets"), "--generated", os.path.join(scratch, "gen"),
         "--preview", preview])
    logo = read_png(os.path.join(preview, "splash_logo_shown.png"))
    title = read_png(os.path.join(preview, "splash_title.png"))
    game = start_game(wanted[0])
    try:
        window = find_window()
        seen = None
        for _ in range(20):
            time.sleep(0.2)
            shot = screenshot(window)
            diffs = (mean_difference(shot, logo, 1, 1), mean_difference(shot, title, 1, 1))
            if min(diffs) < 6:
                seen = "logo" if diffs[0] < diffs[1] else "title card"
                break
        if seen is None:
            save(shot, os.path.join(scratch, "package-no-splash.ppm"))
            raise AssertionError("no splash in the window (mean differences %.1f, %.1f)" % diffs)
        if game.poll() is not None:
            raise RuntimeError("the unpacked game ended early: " + game.stderr.read().decode())
        print("package %s unpacked; the game started from it and showed the %s" % (debs[0], seen))
    finally:
        stop_game(game)
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
