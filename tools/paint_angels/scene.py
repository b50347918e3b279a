"""Composition of one painting: rings of cloud around the light, angels
standing in them, smaller and hazier the closer they are to the light."""
import numpy as np

from raster import Canvas, fbm
from palette import Palette
from sky import paint_sky, add_central_glow, add_light_rays, add_bloom, add_vignette
from clouds import CloudTexture, bank_billows, paint_billows, paint_mist
from angel import AngelLook, AngelPainter

# Design space has the aspect the picture is shown at (it is stretched to a
# wider canvas), so shapes drawn round here look round on screen.
DESIGN_WIDTH = 2090
DESIGN_HEIGHT = 1536

# Ring radii in design heights, from the farthest (near the light) outwards.
RING_RADII = [0.15, 0.24, 0.35, 0.49, 0.66, 0.87, 1.12]

# Rows of angels: radius in design heights, size relative to a ring angel,
# and how many stand in the row in each painting.  Rows on a cloud ring
# stand in its clouds; the others float in the clear sky between rings.
# Later paintings keep the angels of earlier ones and add more.
ANGEL_ROWS = [
    (0.11, 0.6, [0, 0, 4, 30]),
    (0.15, 1.0, [0, 2, 4, 12]),
    (0.195, 0.6, [0, 0, 4, 36]),
    (0.24, 1.0, [0, 3, 5, 16]),
    (0.295, 0.6, [0, 0, 3, 30]),
    (0.35, 1.0, [2, 4, 6, 18]),
    (0.42, 0.55, [0, 0, 2, 24]),
    (0.49, 1.0, [3, 4, 6, 14]),
    (0.57, 0.55, [0, 0, 0, 14]),
    (0.66, 1.0, [3, 4, 5, 10]),
    (0.87, 1.0, [2, 3, 4, 6]),
    (1.12, 1.0, [2, 2, 3, 4]),
]

WARMTH = [0.0, 0.3, 0.62, 1.0]

CLOUD_SEED = 20240611
ANGEL_SEED = 777


def paint(index):
    canvas = Canvas(DESIGN_WIDTH, DESIGN_HEIGHT)
    palette = Palette(WARMTH[index])
    light = (DESIGN_WIDTH * 0.5, -30.0)
    rng = np.random.default_rng(CLOUD_SEED)
    paint_sky(canvas, palette, light, rng)
    add_light_rays(canvas, palette, light, rng, 0.14 + 0.08 * WARMTH[index])
    texture = CloudTexture(fbm(canvas.height, canvas.width, 48.0, 4, rng),
                           fbm(canvas.height, canvas.width, 110.0, 5, rng))
    mist_noise = fbm(canvas.height, canvas.width, 260.0, 5, rng)
    # Paint from the light outwards so nearer things cover farther ones.
    steps = []
    for ring, fraction in enumerate(RING_RADII):
        steps.append((fraction, 0, lambda f=fraction, r=ring: _paint_bank_back(
            canvas, palette, light, f, r, texture, mist_noise)))
        steps.append((fraction + 0.02, 2, lambda f=fraction, r=ring: _paint_bank_front(
            canvas, palette, light, f, r, texture)))
    for row, (fraction, size, counts) in enumerate(ANGEL_ROWS):
        steps.append((fraction, 1, lambda f=fraction, r=row, z=size, n=counts[index]: _paint_row(
            canvas, palette, light, r, f, z, n)))
    for _, _, step in sorted(steps, key=lambda s: (s[0], s[1])):
        step()
    add_central_glow(canvas, palette, light, 0.35 + 0.1 * WARMTH[index])
    add_bloom(canvas, 0.9, 0.35)
    add_vignette(canvas, light, 0.35)
    return canvas


def _bank(light, fraction, ring):
    radius = fraction * DESIGN_HEIGHT
    billows = bank_billows(light, radius, _haze(fraction),
                           np.random.default_rng(CLOUD_SEED + 17 * ring))
    return radius, billows


def _paint_bank_back(canvas, palette, light, fraction, ring, texture, mist_noise):
    radius, billows = _bank(light, fraction, ring)
    paint_mist(canvas, palette, light, radius, radius * 0.22, _haze(fraction), mist_noise, 0.55)
    behind = [b for b in billows if _distance(b, light) < radius * 1.02]
    paint_billows(canvas, behind, palette, light, texture)


def _paint_bank_front(canvas, palette, light, fraction, ring, texture):
    radius, billows = _bank(light, fraction, ring)
    front = [b for b in billows if _distance(b, light) >= radius * 1.02]
    paint_billows(canvas, front, palette, light, texture)


def _paint_row(canvas, palette, light, row, fraction, size, count):
    if count == 0:
        return
    radius = fraction * DESIGN_HEIGHT
    # Smaller figures read as farther away, so they sink further into the haze.
    haze = min(0.8, _haze(fraction) + 0.35 * (1.0 - size))
    rng = np.random.default_rng(ANGEL_SEED + 101 * row)
    offset = rng.random()
    placed = []
    for i in range(max(ANGEL_ROWS[row][2])):
        spot = (offset + i * 0.6180339887) % 1.0
        angle = np.radians(-84 + 168 * spot + float(rng.normal(0, 2)))
        height = radius * 0.27 * size * float(rng.uniform(0.85, 1.12))
        distance = radius * float(rng.uniform(0.95, 1.03)) - 0.72 * height
        look = AngelLook(rng, palette, small=height < 60)
        if i < count:
            placed.append((distance, angle, height, look))
    for distance, angle, height, look in sorted(placed, key=lambda p: p[0]):
        x = light[0] + distance * np.sin(angle)
        y = light[1] + distance * np.cos(angle)
        tilt = -0.5 * angle
        AngelPainter(canvas, palette, light, x, y, height, tilt, haze).draw(look)


def _haze(fraction):
    return float(np.clip(0.6 - fraction * 0.75, 0.0, 0.55))


def _distance(billow, light):
    return np.hypot(billow.x - light[0], billow.y - light[1])
