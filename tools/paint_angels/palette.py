"""Colours of one painting, blended from a pale dawn to a deep golden fire."""
import numpy as np

# Each entry: (pale warm white end, saturated gold-orange end).
_KEYS = {
    "core": ((1.00, 1.00, 0.97), (1.00, 0.93, 0.70)),
    "light": ((1.00, 0.97, 0.90), (1.00, 0.70, 0.26)),
    "sky_inner": ((0.97, 0.94, 0.88), (1.00, 0.62, 0.20)),
    "sky_mid": ((0.70, 0.73, 0.84), (0.85, 0.34, 0.09)),
    "sky_outer": ((0.30, 0.34, 0.50), (0.30, 0.07, 0.05)),
    "cloud_lit": ((1.00, 0.97, 0.92), (1.00, 0.76, 0.38)),
    "cloud_mid": ((0.76, 0.75, 0.81), (0.86, 0.46, 0.19)),
    "cloud_shadow": ((0.40, 0.41, 0.55), (0.38, 0.12, 0.08)),
    "halo": ((1.00, 0.80, 0.38), (1.00, 0.66, 0.16)),
    "skin": ((0.98, 0.86, 0.76), (1.00, 0.78, 0.58)),
    "wing": ((1.00, 0.99, 0.96), (1.00, 0.87, 0.62)),
    "wing_shadow": ((0.56, 0.56, 0.68), (0.62, 0.32, 0.20)),
}

_ROBES_PALE = [(0.98, 0.97, 0.94), (0.95, 0.90, 0.80), (0.93, 0.84, 0.84),
               (0.84, 0.88, 0.95), (0.97, 0.92, 0.74), (0.90, 0.90, 0.96)]
_ROBES_WARM = [(1.00, 0.95, 0.85), (1.00, 0.84, 0.55), (0.95, 0.66, 0.50),
               (0.98, 0.90, 0.70), (0.92, 0.56, 0.34), (1.00, 0.80, 0.62)]
_HAIR = [(0.88, 0.70, 0.40), (0.70, 0.45, 0.24), (0.50, 0.32, 0.20),
         (0.93, 0.80, 0.55), (0.60, 0.36, 0.22)]


class Palette:
    def __init__(self, warmth):
        self.warmth = warmth
        for name, (pale, warm) in _KEYS.items():
            setattr(self, name, _blend(pale, warm, warmth))
        self.robes = [_blend(p, w, warmth) for p, w in zip(_ROBES_PALE, _ROBES_WARM)]
        self.hair = [np.asarray(h, np.float32) for h in _HAIR]


def _blend(a, b, t):
    a = np.asarray(a, np.float32)
    b = np.asarray(b, np.float32)
    return a + (b - a) * np.float32(t)
