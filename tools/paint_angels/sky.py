"""The radiant sky behind everything and the light laid over everything."""
import numpy as np

from raster import fbm, smoothstep, mix_colour, soft_blur, downsample, upsample


def radial_distance(canvas, light):
    """Distance of every pixel from the light, in canvas heights."""
    ys = (np.arange(canvas.height, dtype=np.float32) + 0.5)[:, None]
    xs = (np.arange(canvas.width, dtype=np.float32) + 0.5)[None, :]
    return np.hypot(xs - light[0], ys - light[1]) / canvas.height


def paint_sky(canvas, palette, light, rng):
    r = radial_distance(canvas, light)
    mottling = fbm(canvas.height, canvas.width, 420.0, 5, rng)
    r = r * (0.92 + 0.16 * mottling)
    colour = mix_colour(palette.core, palette.sky_inner, smoothstep(0.0, 0.25, r))
    colour = mix_colour(colour, palette.sky_mid, smoothstep(0.18, 0.75, r))
    colour = mix_colour(colour, palette.sky_outer, smoothstep(0.65, 1.35, r))
    canvas.rgb[:] = colour


def add_central_glow(canvas, palette, light, strength):
    r = radial_distance(canvas, light)
    glow = np.exp(-(r / 0.16) ** 2) * 0.9 + np.exp(-(r / 0.42) ** 2) * 0.35
    canvas.rgb += palette.light * (glow * strength)[..., None]
    core = np.exp(-(r / 0.06) ** 2)
    canvas.rgb += palette.core * (core * strength)[..., None]


def add_light_rays(canvas, palette, light, rng, strength):
    """Soft shafts fanning from the light, fading with distance."""
    ys = (np.arange(canvas.height, dtype=np.float32) + 0.5)[:, None]
    xs = (np.arange(canvas.width, dtype=np.float32) + 0.5)[None, :]
    angle = np.arctan2(xs - light[0], ys - light[1])  # 0 = straight down
    r = np.hypot(xs - light[0], ys - light[1]) / canvas.height
    profile = fbm(1, 4096, 90.0, 4, rng)[0]
    index = ((angle / np.pi + 1.0) * 0.5 * 4095).astype(np.int32)
    shafts = smoothstep(0.45, 0.85, profile[index])
    fade = np.exp(-r / 0.55) * smoothstep(0.0, 0.12, r)
    canvas.rgb += palette.light * (shafts * fade * strength)[..., None]


def add_bloom(canvas, threshold, strength):
    """Let the brightest parts bleed light into their surroundings."""
    small = downsample(canvas.rgb, 8)
    bright = np.clip(small - threshold, 0.0, None)
    halo = soft_blur(bright, 10) + soft_blur(bright, 3) * 0.5
    canvas.rgb += upsample(halo, canvas.height, canvas.width) * strength


def add_vignette(canvas, light, strength):
    r = radial_distance(canvas, light)
    shade = 1.0 - strength * smoothstep(0.7, 1.35, r)
    canvas.rgb *= shade[..., None]
