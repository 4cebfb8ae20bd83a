#!/usr/bin/env python3
"""Writes the PNG fuzzer's seed corpus: small sound pictures of every layout the game's
decoder handles, and a few damaged ones. Run once; the files are kept in fuzz/corpus/png."""
import os
import struct
import sys
import zlib

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data, crc=None):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) if crc is None else crc)


def ihdr(w, h, depth, colour, interlace=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace))


def pack_row(samples, depth):
    """Samples of one row (a flat list) packed as the file holds them."""
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc, bits = (acc << depth) | s, bits + depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def png(w, h, depth, colour, pixel, extra=b"", interlace=0):
    """pixel(x, y) -> list of samples for one pixel."""
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = range(x0, w, dx)
        if not xs:
            continue
        for y in range(y0, h, dy):
            # the filter type cycles so the seeds reach every unfilter routine; the pixels
            # are arbitrary anyway, so any filter is valid
            raw.append(y % 5)
            raw += pack_row([s for x in xs for s in pixel(x, y)], depth)
    data = b"\x89PNG\r\n\x1a\n" + ihdr(w, h, depth, colour, interlace) + extra
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    return data


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    files = {}
    palette = chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 250, 10]))
    files["palette8.png"] = png(6, 4, 8, 3, lambda x, y: [(x + y) % 4], palette)
    files["palette2_trns.png"] = png(7, 3, 2, 3, lambda x, y: [(x * y) % 4],
                                     palette + chunk(b"tRNS", bytes([0, 128])))
    files["grey2.png"] = png(9, 3, 2, 0, lambda x, y: [(x + 2 * y) % 4])
    files["grey1_interlaced.png"] = png(11, 9, 1, 0, lambda x, y: [(x ^ y) & 1], interlace=1)
    files["grey8_trns.png"] = png(4, 4, 8, 0, lambda x, y: [x * 60], chunk(b"tRNS", struct.pack(">H", 60)))
    files["grey_alpha8.png"] = png(3, 5, 8, 4, lambda x, y: [x * 80, y * 50])
    files["rgb8_trns.png"] = png(5, 5, 8, 2, lambda x, y: [x * 50, y * 50, 7],
                                 chunk(b"tRNS", struct.pack(">HHH", 50, 50, 7)))
    files["rgba16.png"] = png(3, 3, 16, 6, lambda x, y: [x * 20000, y * 30000, 0x1234, 0xFFFF])
    files["rgba8_interlaced.png"] = png(10, 10, 8, 6, lambda x, y: [x * 25, y * 25, x * y, 200], interlace=1)
    files["rgb16_interlaced.png"] = png(9, 7, 16, 2, lambda x, y: [x * 7000, y * 9000, 0xBEEF], interlace=1)

    good = files["rgba8_interlaced.png"]
    files["damaged_truncated.png"] = good[: len(good) // 2]
    files["damaged_bad_crc.png"] = good[:29] + bytes([good[29] ^ 0xFF]) + good[30:]
    files["damaged_huge_ihdr.png"] = (b"\x89PNG\r\n\x1a\n" + ihdr(100000, 100000, 8, 6)
                                      + chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b""))
    files["damaged_zero_idat.png"] = (b"\x89PNG\r\n\x1a\n" + ihdr(4, 4, 8, 2) + chunk(b"IDAT", b"")
                                      + chunk(b"IEND", b""))
    files["damaged_short_idat.png"] = (b"\x89PNG\r\n\x1a\n" + ihdr(64, 64, 8, 6)
                                       + chunk(b"IDAT", zlib.compress(b"\0" * 100)) + chunk(b"IEND", b""))
    files["damaged_jpeg.png"] = bytes([0xFF, 0xD8, 0xFF, 0xE0, 0, 16]) + b"JFIF\0" + bytes(range(40))
    for name, data in files.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "png"))
