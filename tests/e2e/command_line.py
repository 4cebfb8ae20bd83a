"""The game's few command-line answers: each prints its text and exits without a window (no
display is offered, so an attempt to open one would end in status 1)."""
import os
import re
import subprocess
import sys

CASES = [
    # arguments, exit status, stdout pattern, stderr pattern
    (["--help"], 0, r"^usage: chainballs \[--help \| --version\]\n", r"^$"),
    (["--version"], 0, r"^chainballs \d+\.\d+\.\d+\n$", r"^$"),
    (["--fullscreen"], 2, r"^$", r'^chainballs: unknown option "--fullscreen"\nusage: chainballs'),
    (["level3"], 2, r"^$", r'^chainballs: unknown option "level3"\nusage: chainballs'),
    (["--help", "--version"], 2, r"^$", r'^chainballs: unknown option "--version"\nusage: '),
    (["--help="], 2, r"^$", r'^chainballs: unknown option "--help="\n'),
]


def main():
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    failures = []
    for args, status, out, err in CASES:
        r = subprocess.run([sys.argv[1]] + args, env=env, capture_output=True, text=True, timeout=10)
        if r.returncode != status or not re.search(out, r.stdout) or not re.search(err, r.stderr):
            failures.append("%s: status %d, stdout %r, stderr %r" % (args, r.returncode, r.stdout, r.stderr))
    if failures:
        sys.exit("\n".join(failures))
    print("%d command lines answered as expected" % len(CASES))


if __name__ == "__main__":
    main()
