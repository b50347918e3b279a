#!/usr/bin/python3
"""Paint the standalone application's desktop icon.

Usage: paint_icon.py [OUTPUT.png] [--size N]

One angel of the backdrop's host, large, in the warm light of the fullest
painting, on a square canvas; written as an RGB PNG (default 256 x 256) to
packaging/lumivelle.png.  Seeds are fixed, so a rerun gives the same bytes.
"""
import argparse
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from raster import Canvas  # noqa: E402
from palette import Palette  # noqa: E402
from sky import paint_sky, add_central_glow, add_light_rays, add_bloom, add_vignette  # noqa: E402
from angel import AngelLook, AngelPainter  # noqa: E402

# Painted at twice the stored size so the downscale smooths the fine strokes.
DESIGN_SIZE = 1024
WARMTH = 0.8
SKY_SEED = 20240611
# A seed whose angel faces the viewer with open arms: it reads at small sizes.
ANGEL_SEED = 5


def paint_icon():
    canvas = Canvas(DESIGN_SIZE, DESIGN_SIZE)
    palette = Palette(WARMTH)
    light = (DESIGN_SIZE * 0.5, DESIGN_SIZE * 0.08)
    rng = np.random.default_rng(SKY_SEED)
    paint_sky(canvas, palette, light, rng)
    add_light_rays(canvas, palette, light, rng, 0.2)
    look = AngelLook(np.random.default_rng(ANGEL_SEED), palette, small=False)
    look.facing_front = True
    look.arms = "open"
    height = DESIGN_SIZE * 0.6
    AngelPainter(canvas, palette, light, DESIGN_SIZE * 0.5, DESIGN_SIZE * 0.4, height, 0.0, 0.0).draw(look)
    add_central_glow(canvas, palette, light, 0.3)
    add_bloom(canvas, 0.9, 0.3)
    add_vignette(canvas, (DESIGN_SIZE * 0.5, DESIGN_SIZE * 0.5), 0.5)
    return canvas


def to_image(canvas, size):
    rgb = np.clip(canvas.rgb, 0.0, 1.0)
    channels = [np.asarray(Image.fromarray(np.ascontiguousarray(rgb[..., c]), mode="F")
                           .resize((size, size), Image.LANCZOS)) for c in range(3)]
    pixels = np.clip(np.round(np.stack(channels, axis=-1) * 255.0), 0, 255).astype(np.uint8)
    return Image.fromarray(pixels, mode="RGB")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "packaging", "lumivelle.png"))
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", nargs="?", default=default_out)
    parser.add_argument("--size", type=int, default=256)
    args = parser.parse_args()
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    to_image(paint_icon(), args.size).save(args.output, format="PNG", optimize=False, compress_level=9)
    print("%s  %d bytes" % (args.output, os.path.getsize(args.output)))


if __name__ == "__main__":
    main()
