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

# Angels per ring for each painting; later paintings keep earlier angels.
ANGELS_PER_RING = [
    [0, 0, 2, 3, 3, 2, 2],
    [3, 4, 5, 6, 6, 4, 3],
    [8, 10, 12, 12, 10, 8, 4],
    [26, 34, 38, 34, 26, 16, 6],
]

WARMTH = [0.0, 0.36, 0.7, 1.0]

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
    for ring, fraction in enumerate(RING_RADII):
        radius = fraction * DESIGN_HEIGHT
        haze = _haze(fraction)
        ring_rng = np.random.default_rng(CLOUD_SEED + 17 * ring)
        billows = bank_billows(light, radius, haze, ring_rng)
        paint_mist(canvas, palette, light, radius, radius * 0.22, haze, mist_noise, 0.55)
        behind = [b for b in billows if _distance(b, light) < radius * 1.02]
        front = [b for b in billows if _distance(b, light) >= radius * 1.02]
        paint_billows(canvas, behind, palette, light, texture)
        _paint_ring_angels(canvas, palette, light, ring, radius, haze,
                           ANGELS_PER_RING[index][ring])
        paint_billows(canvas, front, palette, light, texture)
    add_central_glow(canvas, palette, light, 0.35 + 0.1 * WARMTH[index])
    add_bloom(canvas, 0.9, 0.35)
    add_vignette(canvas, light, 0.35)
    return canvas


def _paint_ring_angels(canvas, palette, light, ring, radius, haze, count):
    if count == 0:
        return
    rng = np.random.default_rng(ANGEL_SEED + 101 * ring)
    offset = rng.random()
    placed = []
    for i in range(max(ANGELS_PER_RING[-1][ring], 1)):
        spot = (offset + i * 0.6180339887) % 1.0
        angle = np.radians(-82 + 164 * spot + float(rng.normal(0, 2)))
        height = radius * 0.27 * float(rng.uniform(0.85, 1.12))
        distance = radius * float(rng.uniform(0.95, 1.03)) - 0.72 * height
        look = AngelLook(rng, palette, small=height < 60)
        if i < count:
            placed.append((distance, angle, height, look))
    for distance, angle, height, look in sorted(placed, key=lambda p: p[0]):
        x = light[0] + distance * np.sin(angle)
        y = light[1] + distance * np.cos(angle)
        tilt = -0.7 * angle
        AngelPainter(canvas, palette, light, x, y, height, tilt, haze).draw(look)


def _haze(fraction):
    return float(np.clip(0.6 - fraction * 0.75, 0.0, 0.55))


def _distance(billow, light):
    return np.hypot(billow.x - light[0], billow.y - light[1])
