#!/usr/bin/env python3
"""Writes the seed corpus of wave_fuzzer into corpus/wav/: small sound files of each layout
the reader meets, and damaged ones. Run again only to change them."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "wav")


def chunk(cid, body, size=None):
    size = len(body) if size is None else size
    pad = b"\0" if len(body) % 2 else b""
    return cid + struct.pack("<I", size) + body + pad


def fmt(channels=2, bits=16, rate=44100, extra=b"", size=None):
    align = channels * bits // 8
    body = struct.pack("<HHIIHH", 1, channels, rate, rate * align, align, bits) + extra
    return chunk(b"fmt ", body, size)


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone(frames, channels=2, bits=16):
    out = bytearray()
    for i in range(frames):
        for c in range(channels):
            v = ((i * 37 + c * 11) % 64) - 32
            out += struct.pack("<h", v * 500) if bits == 16 else bytes([128 + v])
    return bytes(out)


FILES = {
    "stereo16.wav": riff(fmt(), chunk(b"data", tone(16))),
    "mono8.wav": riff(fmt(1, 8, 11025), chunk(b"data", tone(15, 1, 8))),
    "fmt18.wav": riff(fmt(extra=b"\0\0"), chunk(b"data", tone(8))),
    "list_before_and_after.wav": riff(fmt(), chunk(b"LIST", b"INFOtest"), chunk(b"data", tone(8)),
                                      chunk(b"LIST", b"INFOabcd")),
    "odd_list_then_data.wav": riff(fmt(), chunk(b"LIST", b"INFOodd"), chunk(b"data", tone(8))),
    "bits24.wav": riff(fmt(2, 24), chunk(b"data", b"\1\2\3\4\5\6" * 4)),
    "four_channels.wav": riff(fmt(4, 16), chunk(b"data", tone(4, 4))),
    "no_data.wav": riff(fmt(), chunk(b"LIST", b"INFOnone")),
    "two_data.wav": riff(fmt(), chunk(b"data", tone(4)), chunk(b"data", tone(6))),
    "empty_data8.wav": riff(fmt(1, 8), chunk(b"data", b"")),
    "damaged_lying_size.wav": riff(fmt(), chunk(b"data", tone(8), size=0xFFFFFFF0)),
    "damaged_chunk_past_end.wav": riff(fmt(), chunk(b"LIST", b"INFO", size=4000), chunk(b"data", tone(4))),
    "damaged_short.wav": riff(fmt())[:20],
    "damaged_fmt_size8.wav": riff(fmt(size=8), chunk(b"data", tone(4))),
    "damaged_fmt_huge.wav": riff(fmt(size=0x90000000), chunk(b"data", tone(4))),
    "damaged_cut_header.wav": riff(fmt(), chunk(b"data", tone(4)))[:40],
}

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
    print(f"{len(FILES)} files in {HERE}")
