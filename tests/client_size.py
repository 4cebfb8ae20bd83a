"""The game's client area in client pixels, for the Python tests: read from the header the
C++ code takes it from, so the two never disagree."""
import os
import re

_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "src", "platform", "window",
                       "client_size.h")


def _read(name):
    with open(_HEADER, encoding="utf-8") as f:
        found = re.search(r"\b%s\s*=\s*(\d+)\s*;" % name, f.read())
    if not found:
        raise RuntimeError("%s is not in %s" % (name, _HEADER))
    return int(found.group(1))


CLIENT_W, CLIENT_H = _read("kClientWidth"), _read("kClientHeight")
