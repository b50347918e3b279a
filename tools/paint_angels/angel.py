"""One angel: halo, feathered wings, flowing robe, head and arms.

The figure is drawn in its own frame: u to its right, v downwards, both in
units of the figure height, with the origin between the shoulders.  Every
part is a soft signed-distance shape, so edges are anti-aliased at any size.
"""
import numpy as np

from raster import Tile, Layer, coverage, smoothstep, mix_colour


class AngelLook:
    """Everything that makes one angel differ from another."""

    def __init__(self, rng, palette, small):
        self.facing_front = rng.random() < 0.6
        self.arms = ["raised", "prayer", "open", "raised"][int(rng.integers(4))]
        self.wing_raise = float(rng.uniform(0.3, 0.85))
        self.wing_span = float(rng.uniform(0.40, 0.52))
        self.sway = float(rng.uniform(-0.3, 0.3))
        self.fullness = float(rng.uniform(0.9, 1.15))
        self.robe = palette.robes[int(rng.integers(len(palette.robes)))]
        self.hair = palette.hair[int(rng.integers(len(palette.hair)))]
        self.phase = float(rng.uniform(0, 2 * np.pi))
        self.feathers = 9 if small else 22


class AngelPainter:
    def __init__(self, canvas, palette, light, x, y, height, tilt, haze):
        self.canvas, self.palette, self.light = canvas, palette, light
        self.x, self.y, self.h = x, y, height
        self.cos, self.sin = np.cos(tilt), np.sin(tilt)
        self.haze = haze
        reach = 1.05 * height
        self.tile = Tile(canvas, x - reach, y - reach, x + reach, y + reach)
        if self.tile.empty:
            return
        self.layer = Layer(self.tile)
        dx = self.tile.x - x
        dy = self.tile.y - y
        self.u = (dx * self.cos + dy * self.sin) / height
        self.v = (-dx * self.sin + dy * self.cos) / height
        side = (light[0] - x) * self.cos + (light[1] - y) * self.sin
        self.light_side = float(np.clip(side / (height * 3.0), -1.0, 1.0))

    # --- geometry helpers -------------------------------------------------

    def window(self, points, pad):
        """Slices of the tile covering local points plus a margin."""
        pts = np.asarray(points, np.float32)
        cx = self.x + (pts[:, 0] * self.cos - pts[:, 1] * self.sin) * self.h
        cy = self.y + (pts[:, 0] * self.sin + pts[:, 1] * self.cos) * self.h
        margin = pad * self.h + 2
        x0 = max(0, int(cx.min() - margin) - self.tile.ix0)
        x1 = min(self.u.shape[1], int(cx.max() + margin) + 1 - self.tile.ix0)
        y0 = max(0, int(cy.min() - margin) - self.tile.iy0)
        y1 = min(self.u.shape[0], int(cy.max() + margin) + 1 - self.tile.iy0)
        if x1 <= x0 or y1 <= y0:
            return None
        return (slice(y0, y1), slice(x0, x1))

    def paint(self, win, colour, alpha):
        a = alpha[..., None]
        rgb = self.layer.rgb[win]
        rgb *= 1.0 - a
        rgb += np.asarray(colour, np.float32) * a
        self.layer.alpha[win] = self.layer.alpha[win] * (1.0 - alpha) + alpha

    def cover(self, distance):
        """Soft inside-ness of a local distance, about one pixel wide."""
        return coverage(distance * self.h, softness=1.2)

    # --- the figure -------------------------------------------------------

    def draw(self, look):
        if self.tile.empty:
            return
        self.draw_halo()
        if look.facing_front:
            self.draw_wings(look)
            self.draw_long_hair(look)
            self.draw_robe(look)
            self.draw_head(look)
            self.draw_arms(look)
        else:
            self.draw_robe(look)
            self.draw_arms(look)
            self.draw_head(look)
            self.draw_long_hair(look)
            self.draw_wings(look)
        self.add_rim_light()
        self.apply_haze()
        self.layer.composite_onto(self.canvas)

    def draw_halo(self):
        aura = self.window([(0, 0.15)], 0.7)
        if aura is not None:
            d = np.hypot(self.u[aura] / 0.8, self.v[aura] - 0.15)
            self.layer.rgb[aura] += self.palette.light * (np.exp(-(d / 0.4) ** 2) * 0.13)[..., None]
        win = self.window([(0, -0.125)], 0.3)
        if win is None:
            return
        d = np.hypot(self.u[win], self.v[win] + 0.125)
        ring = np.exp(-((d - 0.092) / 0.014) ** 2)
        glow = np.exp(-(d / 0.16) ** 2)
        self.layer.rgb[win] += self.palette.halo * (glow * 0.45)[..., None]
        self.paint(win, self.palette.halo * 1.15, ring * 0.95)

    def draw_wings(self, look):
        for side in (-1.0, 1.0):
            self.draw_wing(look, side)

    def draw_wing(self, look, side):
        root = np.array([side * 0.045, 0.035])
        ctrl = np.array([side * look.wing_span * 0.42, -look.wing_raise * 0.42])
        tip = np.array([side * look.wing_span, -look.wing_raise * 0.5])

        def edge(q):
            return (1 - q) ** 2 * root + 2 * q * (1 - q) * ctrl + q * q * tip

        n = look.feathers
        # Flight feathers, then two rows of shorter coverts over their roots.
        layers = [(1.0, 0.036, 0.10, 0.0), (0.55, 0.04, 0.05, 0.12), (0.3, 0.042, 0.0, 0.25)]
        jitter = np.random.default_rng(int(look.phase * 1000) + int(side > 0))
        for length_scale, width, q_start, warm in layers:
            for i in range(n):
                q = q_start + (1.0 - q_start) * i / (n - 1)
                angle = np.radians(6 + 104 * q ** 1.35 + float(jitter.normal(0, 2.5)))
                direction = np.array([side * np.sin(angle), np.cos(angle)])
                # Longest feathers just inside the tip give a rounded wing end.
                reach = 0.15 + 0.33 * q ** 0.9 - 0.06 * smoothstep(0.8, 1.0, q)
                length = reach * length_scale * float(jitter.uniform(0.94, 1.06)) + 0.03
                self.draw_feather(edge(q), direction, length, width * (0.85 + 0.3 * q), warm)
        for i in range(6):
            a, b = edge(i / 6), edge((i + 1) / 6)
            self.draw_wing_bone(a, b, 0.03 - 0.003 * i)

    def draw_feather(self, root, direction, length, width, warm):
        tip = root + direction * max(length - width, 1e-3)
        win = self.window([root, tip], width + 0.02)
        if win is None:
            return
        d, t = _capsule(self.u[win], self.v[win], root, tip, 0.4 * width, width)
        shadow = coverage(d * self.h - 1.0, softness=max(1.5, 0.012 * self.h))
        self.paint(win, self.palette.wing_shadow * 0.6, shadow * 0.5)
        alpha = self.cover(d)
        if not alpha.any():
            return
        vane = np.clip(-d / width, 0.0, 1.0)
        shade = 0.38 + 0.62 * t ** 0.7 - 0.12 * (1 - vane) ** 4
        shaft = np.exp(-((np.abs(_side_offset(self.u[win], self.v[win], root, tip)) / (0.08 * width)) ** 2))
        shade = shade - 0.08 * shaft * t
        lit = mix_colour(self.palette.wing, self.palette.halo, warm)
        colour = mix_colour(self.palette.wing_shadow, lit, np.clip(shade, 0, 1))
        self.paint(win, colour, alpha)

    def draw_wing_bone(self, a, b, radius):
        win = self.window([a, b], radius + 0.02)
        if win is None:
            return
        d, _ = _capsule(self.u[win], self.v[win], a, b, radius, radius)
        colour = mix_colour(self.palette.wing_shadow, self.palette.wing, 0.9)
        self.paint(win, colour, self.cover(d) * 0.9)

    def draw_robe(self, look):
        win = self.window([(-0.32, -0.05), (0.32, 0.95)], 0.1)
        if win is None:
            return
        u, v = self.u[win], self.v[win]
        knots = [-0.02, 0.06, 0.18, 0.30, 0.45, 0.65, 0.92]
        widths = np.array([0.08, 0.115, 0.105, 0.095, 0.13, 0.17, 0.22]) * look.fullness
        half = np.interp(v, knots, widths).astype(np.float32)
        centre = look.sway * np.clip(v, 0, None) ** 2
        top = -0.015 + 2.2 * u * u
        hem = 0.88 + 0.035 * np.sin(u * 28 + look.phase) + 0.08 * look.sway * u / 0.2
        d = np.maximum(np.abs(u - centre) - half, np.maximum(top - v, v - hem))
        alpha = self.cover(d) * (1.0 - 0.9 * smoothstep(0.5, 0.9, v))
        across = np.clip((u - centre) / half, -1.0, 1.0)
        self.paint(win, self.robe_colour(look, across, v), alpha)
        sash = np.exp(-((v - 0.29) / 0.012) ** 2) * self.cover(np.abs(u - centre) - half)
        self.paint(win, self.palette.halo * 0.9, sash * 0.85)

    def robe_colour(self, look, across, v):
        cylinder = np.sqrt(1.0 - across * across * 0.9)
        shade = 0.45 + 0.45 * cylinder + 0.25 * self.light_side * across
        folds = np.sin(across * np.pi * 3.5 + v * 6 * look.sway + look.phase)
        depth = 0.08 + 0.22 * smoothstep(0.25, 0.85, v)
        shade = shade * (1.0 - depth * (0.5 + 0.5 * folds) ** 2)
        shade = shade * (1.08 - 0.3 * np.clip(v, 0, 1))
        dark = mix_colour(look.robe * 0.55, self.palette.cloud_shadow, 0.4)
        return mix_colour(dark, look.robe, np.clip(shade, 0.0, 1.1))

    def draw_arms(self, look):
        for side in (-1.0, 1.0):
            shoulder = np.array([side * 0.095, 0.035])
            if look.arms == "raised":
                hand = np.array([side * 0.2, -0.2])
            elif look.arms == "prayer":
                hand = np.array([side * 0.012, 0.15])
            else:
                hand = np.array([side * 0.25, 0.2])
            self.draw_arm(look, shoulder, hand, show_hand=look.facing_front or look.arms != "prayer")

    def draw_arm(self, look, shoulder, hand, show_hand):
        direction = (hand - shoulder) / np.linalg.norm(hand - shoulder)
        win = self.window([shoulder, hand], 0.08)
        if win is None:
            return
        u, v = self.u[win], self.v[win]
        if show_hand:
            palm = hand + direction * 0.03
            d = np.hypot(u - palm[0], v - palm[1]) - 0.02
            self.paint(win, self.palette.skin * 0.95, self.cover(d))
        d, t = _capsule(u, v, shoulder, hand, 0.032, 0.058)
        across = np.clip(_side_offset(u, v, shoulder, hand) / 0.058, -1, 1)
        colour = self.robe_colour(look, across, 0.2 + 0.2 * t)
        self.paint(win, colour, self.cover(d))

    def draw_long_hair(self, look):
        win = self.window([(0, -0.2), (0, 0.12)], 0.12)
        if win is None:
            return
        u, v = self.u[win], self.v[win]
        d = _ellipse(u, v, (0.0, -0.075), (0.068, 0.115))
        strands = 0.85 + 0.15 * np.sin(u * 180 + look.phase)
        colour = look.hair * (strands * (1.0 - 0.35 * smoothstep(-0.1, 0.05, v)))[..., None]
        alpha = self.cover(d) * (1.0 - smoothstep(0.0, 0.05, v))
        self.paint(win, colour, alpha)

    def draw_head(self, look):
        win = self.window([(0, -0.2), (0, 0.02)], 0.08)
        if win is None:
            return
        u, v = self.u[win], self.v[win]
        neck, _ = _capsule(u, v, (0.0, -0.07), (0.0, 0.0), 0.02, 0.022)
        self.paint(win, self.palette.skin * 0.78, self.cover(neck))
        head = _ellipse(u, v, (0.0, -0.115), (0.053, 0.064))
        lit = smoothstep(0.0, 0.06, -(v + 0.1) + 0.02 * self.light_side * u / 0.05 + 0.03)
        skin = mix_colour(self.palette.skin * 0.8, self.palette.skin * 1.05, lit)
        self.paint(win, skin, self.cover(head))
        if look.facing_front and self.h > 120:
            self.draw_face(win, u, v)
        if look.facing_front:
            fringe = _ellipse(u, v, (0.0, -0.158), (0.06, 0.04))
            fringe = np.maximum(fringe, head - 0.006)
        else:
            fringe = head - 0.006
        shine = 0.8 + 0.3 * smoothstep(0.0, 0.05, -(v + 0.13))
        strands = 0.9 + 0.1 * np.sin(u * 200 + look.phase)
        self.paint(win, look.hair * (shine * strands)[..., None], self.cover(fringe))

    def draw_face(self, win, u, v):
        """Closed eyes and a small mouth, barely there, as in a distant fresco."""
        for side in (-1.0, 1.0):
            lid = _ellipse(u, v, (side * 0.019, -0.108), (0.011, 0.0035))
            self.paint(win, self.palette.skin * 0.45, self.cover(lid) * 0.45)
        mouth = _ellipse(u, v, (0.0, -0.077), (0.009, 0.0035))
        self.paint(win, self.palette.skin * np.array([0.8, 0.5, 0.5], np.float32), self.cover(mouth) * 0.4)

    # --- atmosphere -------------------------------------------------------

    def add_rim_light(self):
        """Brighten the figure's edges that face the light source."""
        to_light = np.array([self.light[0] - self.x, self.light[1] - self.y])
        to_light /= max(1e-6, np.hypot(*to_light))
        step = max(1.0, 0.012 * self.h)
        ox, oy = int(round(to_light[0] * step)), int(round(to_light[1] * step))
        alpha = self.layer.alpha
        shifted = np.zeros_like(alpha)
        h, w = alpha.shape
        shifted[max(0, -oy):h - max(0, oy), max(0, -ox):w - max(0, ox)] = \
            alpha[max(0, oy):h - max(0, -oy), max(0, ox):w - max(0, -ox)]
        rim = alpha * (1.0 - shifted)
        self.layer.add_light(self.palette.light, rim * 0.55)

    def apply_haze(self):
        # Far figures dissolve into the light rather than into shadow.
        haze_colour = mix_colour(mix_colour(self.palette.sky_inner, self.palette.sky_mid, 0.3),
                                 self.palette.light, smoothstep(0.3, 0.8, self.haze) * 0.6)
        self.layer.rgb *= 1.0 - self.haze
        self.layer.rgb += haze_colour * (self.layer.alpha * self.haze)[..., None]
        fade = 1.0 - 0.3 * self.haze
        self.layer.rgb *= fade
        self.layer.alpha *= fade


def _capsule(u, v, a, b, ra, rb):
    """Distance to a segment whose radius grows from ra to rb; also the
    position along it (0 at a, 1 at b)."""
    ax, ay = a
    bx, by = b
    ex, ey = bx - ax, by - ay
    length2 = max(ex * ex + ey * ey, 1e-9)
    t = np.clip(((u - ax) * ex + (v - ay) * ey) / length2, 0.0, 1.0)
    px = u - (ax + ex * t)
    py = v - (ay + ey * t)
    return np.sqrt(px * px + py * py) - (ra + (rb - ra) * t), t


def _side_offset(u, v, a, b):
    """Signed distance across the line a-b."""
    ex, ey = b[0] - a[0], b[1] - a[1]
    n = max(np.hypot(ex, ey), 1e-9)
    return ((u - a[0]) * ey - (v - a[1]) * ex) / n


def _ellipse(u, v, centre, radii):
    du = (u - centre[0]) / radii[0]
    dv = (v - centre[1]) / radii[1]
    return (np.sqrt(du * du + dv * dv) - 1.0) * min(radii)
