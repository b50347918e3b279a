"""Cloud banks built from soft, lit billows arranged in arcs around the light."""
import numpy as np

from raster import Tile, coverage, smoothstep, mix_colour


class CloudTexture:
    """Shared noise that roughens billow edges and mottles their light."""

    def __init__(self, fine, coarse):
        self.fine = fine
        self.coarse = coarse


class Billow:
    def __init__(self, x, y, radius, haze, opacity):
        self.x, self.y, self.radius = x, y, radius
        self.haze, self.opacity = haze, opacity


def bank_billows(light, ring_radius, haze, rng, spread_degrees=100.0, size=0.085):
    """Billows along an arc of the given radius centred on the light."""
    billows = []
    angle = -np.radians(spread_degrees)
    end = -angle
    while angle < end:
        radius = ring_radius * size * float(np.exp(rng.normal(0.0, 0.3)))
        distance = ring_radius * (1.0 + float(rng.normal(0.0, 0.035))) + radius * 0.25
        billows.append(_billow_at(light, angle, distance, radius, haze))
        if rng.random() < 0.8:  # small lobes cresting the bank's lit edge
            small = radius * float(rng.uniform(0.35, 0.6))
            billows.append(_billow_at(light, angle + float(rng.normal(0, 0.02)),
                                      distance - radius * 0.85, small, haze))
        angle += radius * float(rng.uniform(0.55, 0.9)) / ring_radius
    return billows


def _billow_at(light, angle, distance, radius, haze):
    x = light[0] + distance * np.sin(angle)
    y = light[1] + distance * np.cos(angle)
    return Billow(x, y, radius, haze, 1.0)


def paint_billows(canvas, billows, palette, light, texture):
    """Inner billows first so lower, nearer ones overlap them."""
    order = sorted(billows, key=lambda b: np.hypot(b.x - light[0], b.y - light[1]))
    for billow in order:
        paint_billow(canvas, billow, palette, light, texture)


def paint_billow(canvas, b, palette, light, texture):
    r = b.radius
    tile = Tile(canvas, b.x - 1.4 * r, b.y - 1.4 * r, b.x + 1.4 * r, b.y + 1.4 * r)
    if tile.empty:
        return
    noise = tile.region(texture.fine if r < 60 else texture.coarse)
    dx = (tile.x - b.x) / r
    dy = (tile.y - b.y) / r
    rho = np.sqrt(dx * dx + dy * dy)
    rim_radius = 1.0 + 0.6 * (noise - 0.5)
    # Crisp where the billow faces the light, dissolving on its far side.
    toward = _toward_light(b, light)
    facing = (dx * toward[0] + dy * toward[1]) / np.maximum(rho, 1e-3)
    softness = r * (0.14 + 0.5 * np.clip(-facing, 0.0, 1.0))
    alpha = coverage((rho - rim_radius) * r, softness=softness) * b.opacity
    if not alpha.any():
        return
    grain = tile.region(texture.fine)
    colour = _billow_colour(dx, dy, rho / rim_radius, noise * 0.6 + grain * 0.4, b, palette, light)
    region = tile.region(canvas.rgb)
    a = alpha[..., None]
    region *= 1.0 - a
    region += colour * a


def _billow_colour(dx, dy, rho, noise, b, palette, light):
    to_light = _toward_light(b, light)
    nz = np.sqrt(np.clip(1.0 - rho * rho, 0.0, 1.0))
    facing = dx * to_light[0] + dy * to_light[1]
    lambert = facing * 0.8 + nz * 0.3 - 0.1
    diffuse = smoothstep(-0.55, 0.9, lambert + (noise - 0.5) * 0.5)
    colour = mix_colour(palette.cloud_shadow, palette.cloud_mid, smoothstep(0.0, 0.55, diffuse))
    colour = mix_colour(colour, palette.cloud_lit, smoothstep(0.45, 1.0, diffuse))
    rim = (1.0 - nz) ** 2 * np.clip(facing, 0.0, 1.0)
    colour = colour + palette.light * (rim * 0.45)[..., None]
    haze_colour = mix_colour(palette.sky_inner, palette.light, 0.5)
    return mix_colour(colour, haze_colour, b.haze)


def _toward_light(b, light):
    v = np.array([light[0] - b.x, light[1] - b.y], np.float32)
    return v / max(1e-6, float(np.hypot(*v)))


def paint_mist(canvas, palette, light, ring_radius, width, haze, noise, strength):
    """A translucent veil under a bank so its billows read as one mass."""
    ys = (np.arange(canvas.height, dtype=np.float32) + 0.5)[:, None]
    xs = (np.arange(canvas.width, dtype=np.float32) + 0.5)[None, :]
    r = np.hypot(xs - light[0], ys - light[1])
    band = smoothstep(ring_radius - width * 0.3, ring_radius, r) * \
        (1.0 - smoothstep(ring_radius + width * 0.2, ring_radius + width, r))
    alpha = band * smoothstep(0.3, 0.75, noise) * strength
    colour = mix_colour(palette.cloud_mid, palette.sky_inner, haze)
    canvas.rgb *= 1.0 - alpha[..., None]
    canvas.rgb += colour * alpha[..., None]
