#!/usr/bin/python3
"""The page's weight: every file the first visit downloads at pixel ratio 2 (all of build/web
but the other scale's pictures and the icons read only when the game is installed), raw and
gzip-compressed, printed per file and checked against the budget: 0.75 MB gzip for hosts that
compress, 1.5 MB raw for those that do not. (The portrait phone run checks that its first visit
asks for no other file.) Usage: page_weight_test.py <build/web folder>"""
import gzip
import os
import sys

BUDGET_GZIP = 750_000
BUDGET_RAW = 1_500_000


INSTALL_ONLY = ("icon-512.png", "icon-maskable-512.png")


def first_visit_files(folder, scale=2):
    """The files a first visit at the given display scale downloads (paths from the folder:
    the page's modules are in page/)."""
    names = sorted(os.path.relpath(os.path.join(at, name), folder)
                   for at, _, files in os.walk(folder) for name in files)
    return [name for name in names
            if not (name.startswith("chainballs-") and ".data" in name and not name.startswith("chainballs-%dx." % scale))
            and name not in INSTALL_ONLY]


def weigh(folder, scale):
    rows = []
    for name in first_visit_files(folder, scale):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        rows.append((name, len(data), len(gzip.compress(data, 9))))
    return rows


def main():
    folder = sys.argv[1]
    rows = weigh(folder, 2)
    print("FIGURE page weight of the first visit at pixel ratio 2 (raw / gzip -9):")
    for name, raw, zipped in rows:
        print("FIGURE   %-22s %9d bytes raw %9d bytes gzip" % (name, raw, zipped))
    raw_total, zipped_total = sum(r[1] for r in rows), sum(r[2] for r in rows)
    print("FIGURE   %-22s %9d bytes raw %9d bytes gzip" % ("total", raw_total, zipped_total))
    small = weigh(folder, 1)
    print("FIGURE   %-22s %9d bytes raw %9d bytes gzip" % ("(at pixel ratio 1)", sum(r[1] for r in small),
                                                          sum(r[2] for r in small)))
    failures = 0
    for what, total, budget in (("gzip", zipped_total, BUDGET_GZIP), ("raw", raw_total, BUDGET_RAW)):
        ok = total <= budget
        failures += not ok
        print("%s the first visit weighs %d bytes %s, within %d" % ("ok  " if ok else "FAIL", total, what, budget))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
