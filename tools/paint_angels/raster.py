"""Float raster helpers: tiles, soft coverage, compositing, noise and blur.

Everything works on float32 RGB in 0..1 (values above 1 are allowed while
painting light and are clipped only when the picture is saved).
"""
import numpy as np


class Canvas:
    """The picture being painted, in design space (isotropic pixels)."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.rgb = np.zeros((height, width, 3), np.float32)


class Tile:
    """A clipped rectangle of the canvas with its pixel-centre coordinates."""

    def __init__(self, canvas, x0, y0, x1, y1):
        self.ix0 = max(0, int(np.floor(x0)))
        self.iy0 = max(0, int(np.floor(y0)))
        self.ix1 = min(canvas.width, int(np.ceil(x1)))
        self.iy1 = min(canvas.height, int(np.ceil(y1)))
        self.empty = self.ix1 <= self.ix0 or self.iy1 <= self.iy0
        if self.empty:
            return
        xs = np.arange(self.ix0, self.ix1, dtype=np.float32) + 0.5
        ys = np.arange(self.iy0, self.iy1, dtype=np.float32) + 0.5
        self.x, self.y = np.meshgrid(xs, ys)

    def region(self, array):
        return array[self.iy0:self.iy1, self.ix0:self.ix1]


class Layer:
    """Premultiplied RGBA painted over one tile, composited in one go."""

    def __init__(self, tile):
        self.tile = tile
        shape = tile.x.shape
        self.rgb = np.zeros(shape + (3,), np.float32)
        self.alpha = np.zeros(shape, np.float32)

    def paint(self, colour, alpha):
        a = alpha[..., None]
        self.rgb *= 1.0 - a
        self.rgb += np.asarray(colour, np.float32) * a
        self.alpha *= 1.0 - alpha
        self.alpha += alpha

    def add_light(self, colour, amount):
        """Additive light: brightens whatever lies below once composited."""
        self.rgb += np.asarray(colour, np.float32) * amount[..., None]

    def composite_onto(self, canvas):
        region = self.tile.region(canvas.rgb)
        region *= 1.0 - self.alpha[..., None]
        region += self.rgb


def coverage(distance_px, softness=1.0):
    """Anti-aliased inside-ness of a signed distance given in pixels."""
    return np.clip(0.5 - distance_px / softness, 0.0, 1.0)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def lerp(a, b, t):
    return a + (b - a) * t


def mix_colour(a, b, t):
    """Blend two colours by a scalar or by a per-pixel weight."""
    a = np.asarray(a, np.float32)
    b = np.asarray(b, np.float32)
    t = np.asarray(t, np.float32)
    if t.ndim:
        t = t[..., None]
    return a + (b - a) * t


def value_noise(height, width, cell, rng):
    """Smoothly interpolated lattice noise in 0..1 with features ~cell px."""
    lattice = rng.random((int(height / cell) + 3, int(width / cell) + 3), dtype=np.float32)
    ix, fx = _lattice_coords(width, cell)
    iy, fy = _lattice_coords(height, cell)
    rows = lattice[:, ix] * (1.0 - fx) + lattice[:, ix + 1] * fx
    return rows[iy] * (1.0 - fy)[:, None] + rows[iy + 1] * fy[:, None]


def _lattice_coords(n, cell):
    pos = (np.arange(n, dtype=np.float32) + 0.5) / cell
    index = pos.astype(np.int32)
    frac = pos - index
    return index, frac * frac * frac * (frac * (frac * 6.0 - 15.0) + 10.0)


def fbm(height, width, cell, octaves, rng, gain=0.5):
    """Fractal sum of value noise, normalised to roughly 0..1."""
    total = np.zeros((height, width), np.float32)
    amplitude, norm = 1.0, 0.0
    for _ in range(octaves):
        total += amplitude * value_noise(height, width, max(cell, 1.0), rng)
        norm += amplitude
        amplitude *= gain
        cell *= 0.5
    return total / norm


def box_blur(array, radius, axis):
    """Running-mean blur along one axis with edge clamping."""
    if radius < 1:
        return array
    pad = [(0, 0)] * array.ndim
    pad[axis] = (radius + 1, radius)
    padded = np.pad(array, pad, mode="edge")
    summed = np.cumsum(padded, axis=axis, dtype=np.float32)
    n = array.shape[axis]
    upper = np.take(summed, np.arange(2 * radius + 1, 2 * radius + 1 + n), axis=axis)
    lower = np.take(summed, np.arange(0, n), axis=axis)
    return (upper - lower) / (2 * radius + 1)


def soft_blur(array, radius):
    """Three box passes per axis: close to a Gaussian of sigma ~ radius."""
    r = max(1, int(round(radius * 0.6)))
    for _ in range(3):
        array = box_blur(array, r, 0)
        array = box_blur(array, r, 1)
    return array


def downsample(array, factor):
    h = array.shape[0] // factor * factor
    w = array.shape[1] // factor * factor
    shape = (h // factor, factor, w // factor, factor) + array.shape[2:]
    return array[:h, :w].reshape(shape).mean(axis=(1, 3))


def upsample(small, height, width):
    """Bilinear enlargement of a small array to height x width."""
    sh, sw = small.shape[:2]
    ys = np.clip((np.arange(height, dtype=np.float32) + 0.5) * sh / height - 0.5, 0, sh - 1)
    xs = np.clip((np.arange(width, dtype=np.float32) + 0.5) * sw / width - 0.5, 0, sw - 1)
    y0 = np.minimum(ys.astype(np.int32), sh - 2)
    x0 = np.minimum(xs.astype(np.int32), sw - 2)
    fy = (ys - y0)[:, None]
    fx = (xs - x0)[None, :]
    if small.ndim == 3:
        fy = fy[..., None]
        fx = fx[..., None]
    rows = small[y0] * (1.0 - fy) + small[y0 + 1] * fy
    return rows[:, x0] * (1.0 - fx) + rows[:, x0 + 1] * fx
