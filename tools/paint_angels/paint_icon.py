#!/usr/bin/python3
"""Paint the standalone application's desktop icons.

Usage: paint_icon.py [OUTPUT_FOLDER]

Writes OUTPUT_FOLDER/hicolor/<N>x<N>/apps/lumivelle.png (default folder
packaging/icons) at every size a desktop asks for, as RGBA PNGs on a rounded
tile with transparent corners. From 48 px up: one angel of the backdrop's
host, large, in the warm light of the fullest painting. Below that a painting
turns to mush, so the small sizes show an emblem drawn for them: a white
winged figure under a sun on the same warm tile. Seeds are fixed, so a rerun
gives the same bytes.
"""
import argparse
import os
import sys

import numpy as np
from PIL import Image, ImageDraw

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
# Every size of the hicolor theme a desktop, menu or task bar asks for; the
# emblem up to SMALLEST_PAINTING, the painting from there.
SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
SMALLEST_PAINTING = 48
# The tile's corner radius as a share of its side.
CORNER = 0.18
# Drawing this many times larger and scaling down gives smooth edges.
OVERSAMPLE = 16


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


def tile_mask(size):
    big = size * OVERSAMPLE
    mask = Image.new("L", (big, big), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, big - 1, big - 1), radius=CORNER * big, fill=255)
    return mask.resize((size, size), Image.LANCZOS)


def painting_at(canvas, size):
    rgb = np.clip(canvas.rgb, 0.0, 1.0)
    channels = [np.asarray(Image.fromarray(np.ascontiguousarray(rgb[..., c]), mode="F")
                           .resize((size, size), Image.LANCZOS)) for c in range(3)]
    pixels = np.clip(np.round(np.stack(channels, axis=-1) * 255.0), 0, 255).astype(np.uint8)
    return Image.fromarray(pixels, mode="RGB")


def emblem_at(size):
    """Warm tile, a sun, and a figure with two broad wings in white."""
    big = size * OVERSAMPLE
    # Vertical warm gradient, light at the top like the paintings.
    t = np.linspace(0.0, 1.0, big)[:, None, None]
    top, bottom = np.array([255, 196, 96]), np.array([186, 74, 22])
    pixels = np.broadcast_to(top + (bottom - top) * t, (big, big, 3)).astype(np.uint8)
    image = Image.fromarray(np.ascontiguousarray(pixels), mode="RGB")
    draw = ImageDraw.Draw(image)

    def at(x, y):
        return (x * big, y * big)

    draw.ellipse((*at(0.36, 0.08), *at(0.64, 0.36)), fill=(255, 247, 214))
    white = (255, 255, 250)
    for side in (-1, 1):
        wing = [(0.5, 0.46), (0.5 + side * 0.45, 0.2), (0.5 + side * 0.40, 0.46), (0.5 + side * 0.12, 0.60)]
        draw.polygon([at(x, y) for x, y in wing], fill=white)
    draw.polygon([at(0.5, 0.36), at(0.66, 0.90), at(0.34, 0.90)], fill=white)
    draw.ellipse((*at(0.42, 0.24), *at(0.58, 0.40)), fill=white)
    return image.resize((size, size), Image.LANCZOS)


def icon_at(size, canvas):
    image = painting_at(canvas, size) if size >= SMALLEST_PAINTING else emblem_at(size)
    image = image.convert("RGBA")
    image.putalpha(tile_mask(size))
    return image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "packaging", "icons"))
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", nargs="?", default=default_out)
    args = parser.parse_args()
    canvas = paint_icon()
    for size in SIZES:
        path = os.path.join(args.output, "hicolor", "%dx%d" % (size, size), "apps", "lumivelle.png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        icon_at(size, canvas).save(path, format="PNG", optimize=False, compress_level=9)
        print("%s  %d bytes" % (path, os.path.getsize(path)))


if __name__ == "__main__":
    main()
