#!/usr/bin/env python3
"""Writes the large seeds of the fuzz corpora: inputs as deep, wide and long
as the parsers' limits allow and just beyond, so mutations start at the
edges no hand-written seed reaches. Deterministic; rerun after a limit moves.

usage: tests/fuzz/make_large_seeds.py
"""
import json
import pathlib
import random
import struct

corpus = pathlib.Path(__file__).resolve().parent / "corpus"
STATE_LIMIT = 1 << 20          # bytes of state or preset text
NESTING_LIMIT = 64             # element levels of state or preset text


def framed(text: bytes) -> bytes:
    return b"VC2!" + struct.pack("<i", len(text)) + text + b"\0"


def nested(levels: int) -> bytes:
    return (b'<LUMIVELLE_STATE><PARAM id="fly" value="9.0"/>' + b"<a>" * (levels - 1)
            + b"</a>" * (levels - 1) + b"</LUMIVELLE_STATE>")


def wide(size: int) -> bytes:
    head, tail = b"<LUMIVELLE_STATE>", b"</LUMIVELLE_STATE>"
    param = b'<PARAM id="fly" value="4.5"/>'
    count = (size - len(head) - len(tail)) // len(param)
    body = head + param * count + tail
    return body + b" " * (size - len(body))


def write(folder: str, name: str, data: bytes) -> None:
    path = corpus / folder / name
    path.write_bytes(data)
    print(f"{path.relative_to(corpus.parent)}: {len(data)} bytes")


write("state", "deep-at-limit", framed(nested(NESTING_LIMIT)))
write("state", "deep-100000", framed(nested(100000)))
write("state", "wide-at-limit", framed(wide(STATE_LIMIT)))
write("preset", "deep-beyond-limit.xml", nested(NESTING_LIMIT + 1))
write("preset", "deep-50000.xml", nested(50000))
write("preset", "wide-beyond-limit.xml", wide(STATE_LIMIT + 1))
write("preset", "byte-order-mark.xml", b"\xef\xbb\xbf" + nested(2))

rng = random.Random(12)
weights = [round(rng.uniform(-1.0, 1.0) / 256.0, 9) for _ in range(65536 + 1)]
longest = {"version": "0.7.0", "architecture": "Linear",
           "config": {"receptive_field": 65536, "bias": True}, "weights": weights}
write("model", "longest.tonemodel", json.dumps(longest).encode())
write("model", "deep-200000", b"[" * 200000 + b"]" * 200000)
write("model", "deep-at-limit", b'{"version": "0.7.0", "metadata": ' + b"[" * 63 + b"]" * 63 + b"}")

# The DSP target reads a script: [moves, (index, how, 4 value bytes) per move,
# block-length choice, level, shape] per step.
def step(moves, block, level, shape):
    out = bytes([len(moves)])
    for index, how, value in moves:
        out += bytes([index, how]) + value
    return out + bytes([block, level, shape])

nan, inf = struct.pack(">f", float("nan")), struct.pack(">f", float("inf"))
write("dsp", "hot-square", step([], 10, 255, 2) * 16)
write("dsp", "nan-everywhere", b"".join(step([(i, 0, nan)], 64, 116, 0) for i in range(15)) + step([], 64, 116, 0) * 4)
write("dsp", "infinite-normalised", b"".join(step([(i, 1, inf)], 32, 130, 3) for i in range(15)))
write("dsp", "long-blocks", step([], 206, 140, 1) + step([], 200, 116, 0) + step([], 255, 0, 0))
write("dsp", "single-samples", step([], 0, 200, 0) * 64)
