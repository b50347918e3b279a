#!/usr/bin/python3
"""Paint the four backdrop pictures of the plug-in editor.

Usage: paint_angels.py [OUTPUT_DIR] [--only N ...]

Writes angels3.jpg .. angels6.jpg (2090 x 1536, 8-bit RGB) into OUTPUT_DIR,
by default the repository's resources/ folder.  Seeds are fixed, so a rerun
gives the same bytes.
"""
import argparse
import os
import sys
import time

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene import paint  # noqa: E402

# The design space itself: more than the 1960 x 1440 pixels of the canvas in
# the largest window at 1x or the 980-wide one at 2x, so it is never upscaled.
OUTPUT_SIZE = (2090, 1536)
# JPEG, full chroma: a quarter of the PNG's bytes, no visible loss at this
# quality on skies, feathers and text-free detail.
JPEG_QUALITY = 92
FIRST_NUMBER = 3
DITHER_SEED = 31


def to_image(canvas):
    """Bring the design space to the stored size (a no-op while they are the
    same) and quantise with a light dither so the wide gradients of the sky do
    not band."""
    channels = []
    for c in range(3):
        plane = Image.fromarray(np.ascontiguousarray(canvas.rgb[..., c]), mode="F")
        if plane.size != OUTPUT_SIZE:
            plane = plane.resize(OUTPUT_SIZE, Image.LANCZOS)
        channels.append(np.asarray(plane))
    rgb = np.stack(channels, axis=-1)
    dither = np.random.default_rng(DITHER_SEED).random(rgb.shape[:2], dtype=np.float32)
    rgb = np.floor(np.clip(rgb, 0.0, 1.0) * 255.0 + dither[..., None])
    return Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), mode="RGB")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "resources"))
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", nargs="?", default=default_out)
    parser.add_argument("--only", type=int, nargs="*", help="painting indices 0-3")
    args = parser.parse_args()
    os.makedirs(args.output, exist_ok=True)
    for index in args.only if args.only else range(4):
        started = time.time()
        image = to_image(paint(index))
        path = os.path.join(args.output, "angels%d.jpg" % (FIRST_NUMBER + index))
        image.save(path, format="JPEG", quality=JPEG_QUALITY, subsampling=0, optimize=True)
        print("%s  %.1f s  %d bytes" % (path, time.time() - started, os.path.getsize(path)))


if __name__ == "__main__":
    main()
