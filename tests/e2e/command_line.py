"""The game's few command-line answers: each prints its text and exits without a window (no
display is offered, so an attempt to open one would end in status 1), and one that cannot be
written ends in status 1 with a line. The help names the same keys, options and environment
variables as the manual page."""
import os
import re
import subprocess
import sys

CASES = [
    # arguments, exit status, stdout pattern, stderr pattern
    (["--help"], 0, r"^usage: chainballs \[-h \| --help \| --version\]\n", r"^$"),
    (["-h"], 0, r"^usage: chainballs \[-h \| --help \| --version\]\n", r"^$"),
    (["--version"], 0, r"^chainballs \d+\.\d+\.\d+\n$", r"^$"),
    (["--fullscreen"], 2, r"^$", r'^chainballs: unknown option "--fullscreen"\nusage: chainballs'),
    (["level3"], 2, r"^$", r'^chainballs: unknown option "level3"\nusage: chainballs'),
    (["--help", "--version"], 2, r"^$", r'^chainballs: unknown option "--version"\nusage: '),
    (["--help="], 2, r"^$", r'^chainballs: unknown option "--help="\n'),
    (["-h", "-h"], 2, r"^$", r'^chainballs: unknown option "-h"\n'),
    (["-H"], 2, r"^$", r'^chainballs: unknown option "-H"\n'),
    # Quoted short and escaped: a crafted option can neither flood the terminal nor drive it.
    (["\x1b]0;owned\x07" + "A" * 131000], 2, r"^$",
     r'^chainballs: unknown option "\\x1b\]0;owned\\x07A{30}"\.\.\.\nusage: chainballs'),
]

# What a full disk makes of the answers that print: a line on stderr and status 1.
FULL = [["--version"], ["--help"], ["-h"]]


def help_entries(text):
    """Names in the first column of the help's Keys, Options and Environment lists."""
    names = set()
    for line in text.splitlines():
        m = re.match(r"^  (\S.*?)(?:\s{2,}|$)", line)
        if m:
            names.update(n.strip() for n in m.group(1).split(", "))
    return names


def page_entries(page):
    """Tags of the manual page's KEYS, OPTIONS and ENVIRONMENT lists (the line after .TP)."""
    names, section, lines = set(), None, page.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(".SH "):
            section = line[4:].strip()
        elif line.startswith(".TP") and section in ("KEYS", "OPTIONS", "ENVIRONMENT"):
            tag = lines[i + 1].split(" ", 1)[1].replace("\\-", "-")
            names.update(n for n in re.findall(r'"[^"]*"|\S+', tag) if not n.startswith('"'))
    return names


def main():
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    failures = []
    for args, status, out, err in CASES:
        r = subprocess.run([sys.argv[1]] + args, env=env, capture_output=True, text=True, timeout=10)
        if r.returncode != status or not re.search(out, r.stdout) or not re.search(err, r.stderr):
            failures.append("%s: status %d, stdout %r, stderr %r" % (args, r.returncode, r.stdout, r.stderr))
    for args in FULL:
        with open("/dev/full", "w") as full:
            r = subprocess.run([sys.argv[1]] + args, env=env, stdout=full, stderr=subprocess.PIPE, text=True,
                               timeout=10)
        if r.returncode != 1 or r.stderr != "chainballs: write error: No space left on device\n":
            failures.append("%s >/dev/full: status %d, stderr %r" % (args, r.returncode, r.stderr))
    help_text = subprocess.run([sys.argv[1], "--help"], capture_output=True, text=True, timeout=10).stdout
    with open(sys.argv[2]) as f:
        page = page_entries(f.read())
    if help_entries(help_text) != page:
        failures.append("the help lists %s, the manual page %s" % (sorted(help_entries(help_text)), sorted(page)))
    if failures:
        sys.exit("\n".join(failures))
    print("%d command lines answered as expected; help and manual page list %s"
          % (len(CASES) + len(FULL), sorted(page)))


if __name__ == "__main__":
    main()
