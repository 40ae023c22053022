#!/usr/bin/env python3
"""Draws the program's pictures from scratch and writes them into assets/.

Everything here is our own artwork, drawn with the Python standard library
only: the pixels are computed below, the ICO files are written byte by byte,
and the JPEGs are written as PPM and converted by ImageMagick's `convert`
(or libjpeg-turbo's `cjpeg` when `convert` is missing) as baseline JPEGs at
quality 90. The output is deterministic (fixed random seeds).

    python3 assets/draw_pictures.py            # writes into assets/
    python3 assets/draw_pictures.py OUT_DIR    # writes somewhere else

Pictures:
  parchment.jpg  424x135  side-panel background: warm parchment, darker edges
  banner.jpg     424x38   header banner: dark red, gradient, gold ornament bands
  status.jpg     169x21   status strip: light beige with a thin brown border
  pipe.ico       81x126   a water pipe (hookah), 32-bit BGRA with real alpha
  weapons.ico    70x105   a crossed sword and scimitar, 8-bit palette + AND mask
  RedivBot.ico   16..64   the program icon: the crossed weapons, square, 32-bit
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------- basics


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def rgb(hexstr):
    """'#rrggbb' -> (r, g, b) floats in 0..1."""
    v = int(hexstr.lstrip('#'), 16)
    return ((v >> 16) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0)


def to_byte(v):
    return int(clamp(v) * 255.0 + 0.5)


class Noise:
    """Smooth 2-D value noise with fractal sums, from a fixed seed."""

    def __init__(self, seed):
        rnd = random.Random(seed)
        self.perm = list(range(256))
        rnd.shuffle(self.perm)
        self.perm += self.perm
        self.vals = [rnd.random() for _ in range(256)]

    def _lattice(self, ix, iy):
        return self.vals[self.perm[(self.perm[ix & 255] + iy) & 255]]

    def value(self, x, y):
        ix, iy = math.floor(x), math.floor(y)
        fx, fy = x - ix, y - iy
        sx = fx * fx * (3 - 2 * fx)
        sy = fy * fy * (3 - 2 * fy)
        a = self._lattice(ix, iy)
        b = self._lattice(ix + 1, iy)
        c = self._lattice(ix, iy + 1)
        d = self._lattice(ix + 1, iy + 1)
        return lerp(lerp(a, b, sx), lerp(c, d, sx), sy)

    def fbm(self, x, y, octaves=4, gain=0.5):
        total, amp, norm = 0.0, 1.0, 0.0
        for _ in range(octaves):
            total += amp * self.value(x, y)
            norm += amp
            x, y = x * 2.03 + 17.1, y * 2.03 + 5.3
            amp *= gain
        return total / norm  # 0..1, around 0.5


# ------------------------------------------------------- raster pictures


class RGBImage:
    """An opaque picture: rows top-down, float channels 0..1."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0.0, 0.0, 0.0)] * w for _ in range(h)]

    def ppm(self):
        out = bytearray(b'P6\n%d %d\n255\n' % (self.w, self.h))
        for row in self.px:
            for r, g, b in row:
                out += bytes((to_byte(r), to_byte(g), to_byte(b)))
        return bytes(out)


def splat(buf, w, h, x, y, amount):
    """Adds `amount` around (x, y) into a float buffer, bilinearly."""
    ix, iy = math.floor(x - 0.5), math.floor(y - 0.5)
    fx, fy = x - 0.5 - ix, y - 0.5 - iy
    for dx, dy, wgt in ((0, 0, (1 - fx) * (1 - fy)), (1, 0, fx * (1 - fy)),
                        (0, 1, (1 - fx) * fy), (1, 1, fx * fy)):
        px, py = ix + dx, iy + dy
        if 0 <= px < w and 0 <= py < h:
            buf[py][px] += amount * wgt


def draw_parchment(w=424, h=135):
    rnd = random.Random(1203)
    mottle = Noise(11)
    grain = Noise(12)
    burn = Noise(13)
    # Fibres: short, gently curving strands, some darker, some lighter.
    fib = [[0.0] * w for _ in range(h)]
    for _ in range(420):
        x, y = rnd.uniform(-10, w + 10), rnd.uniform(-5, h + 5)
        ang = rnd.gauss(0.0, 0.55) + (math.pi if rnd.random() < 0.5 else 0.0)
        length = rnd.uniform(6, 30)
        bend = rnd.gauss(0.0, 0.018)
        tone = rnd.choice((-1.0, -1.0, 0.9)) * rnd.uniform(0.015, 0.045)
        steps = int(length * 2)
        for s in range(steps):
            fade = math.sin(math.pi * (s + 0.5) / steps)
            splat(fib, w, h, x, y, tone * fade)
            ang += bend
            x += 0.5 * math.cos(ang)
            y += 0.5 * math.sin(ang)
    # A few faint stains.
    stains = [(rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(12, 38),
               rnd.uniform(0.025, 0.05)) for _ in range(7)]

    light = rgb('#efe0bb')
    mid = rgb('#e2cb98')
    dark = rgb('#c9a66a')
    edge = rgb('#8a5a2b')
    img = RGBImage(w, h)
    for y in range(h):
        row = img.px[y]
        for x in range(w):
            m = mottle.fbm(x / 55.0, y / 38.0, 4)
            c = mix(light, mid, smoothstep(0.3, 0.7, m))
            c = mix(c, dark, 0.35 * smoothstep(0.55, 0.85, mottle.fbm(x / 19.0 + 40, y / 14.0, 3)))
            g = grain.fbm(x / 1.7, y / 1.7, 2) - 0.5
            shade = 1.0 + 0.07 * g + fib[y][x]
            for sx, sy, sr, sa in stains:
                d2 = ((x - sx) ** 2 + ((y - sy) * 1.3) ** 2) / (sr * sr)
                if d2 < 1.0:
                    ring = 1.0 + 1.5 * smoothstep(0.75, 0.98, d2) * (1.0 - smoothstep(0.98, 1.0, d2))
                    shade -= sa * (1.0 - d2) * ring * 0.6
            # Darker, irregular edges (a burnt, aged border).
            dx = min(x + 0.5, w - x - 0.5) / 26.0
            dy = min(y + 0.5, h - y - 0.5) / 18.0
            d = min(dx, dy) + 0.35 * (burn.fbm(x / 13.0, y / 13.0, 3) - 0.5)
            d = min(d, math.hypot(min(dx, 1.0), min(dy, 1.0)) * 0.85)
            e = 1.0 - smoothstep(0.0, 1.0, d)
            c = mix(c, edge, 0.62 * e * e)
            row[x] = tuple(ch * shade for ch in c)
    return img


def draw_banner(w=424, h=38):
    grain = Noise(21)
    damask = Noise(22)
    top, midc, bot = rgb('#7c1414'), rgb('#9a1f1a'), rgb('#4e0a0c')
    gold, gold_dark = rgb('#d9ae5a'), rgb('#7a4f1e')
    img = RGBImage(w, h)
    band = 5.0      # height of each ornament band
    period = 12.0   # ornament repeat
    for y in range(h):
        yc = y + 0.5
        t = yc / h
        base = mix(top, midc, smoothstep(0.0, 0.45, t)) if t < 0.45 else \
            mix(midc, bot, smoothstep(0.45, 1.0, t))
        for x in range(w):
            xc = x + 0.5
            c = base
            # A faint damask pattern in the middle field.
            p = damask.fbm(xc / 9.0, yc / 9.0, 2)
            wave = math.sin(xc / 7.0 + 2.2 * math.sin(yc / 5.0)) * math.cos(yc / 4.0 - xc / 21.0)
            c = tuple(ch * (1.0 + 0.05 * wave + 0.06 * (p - 0.5)) for ch in c)
            # Ornament bands along the top and the bottom: a gold rule and
            # a chain of small lozenges in a darker red.
            for y0, y1, rule in ((1.0, 1.0 + band, 1.0 + band), (h - 1.0 - band, h - 1.0, h - 1.0 - band)):
                if y0 - 1.0 <= yc <= y1 + 1.5:
                    cy = (y0 + y1) / 2.0
                    if y0 <= yc <= y1:
                        c = mix(c, (0.24, 0.03, 0.03), 0.45)
                    lx = (xc % period) - period / 2.0
                    loz = abs(lx) / (period * 0.36) + abs(yc - cy) / (band * 0.46)
                    a = clamp(1.5 - loz * 1.5) * 0.75
                    c = mix(c, mix(gold_dark, gold, 0.45), a)
                    dot = math.hypot((((xc + period / 2) % period) - period / 2.0), yc - cy)
                    c = mix(c, gold, 0.35 * clamp(1.4 - dot))
                    rl = abs(yc - rule)
                    c = mix(c, gold, 0.8 * clamp(1.0 - rl))
            # Outer rims.
            if y == 0 or y == h - 1:
                c = mix(c, (0.16, 0.02, 0.02), 0.7)
            g = grain.fbm(xc / 1.5, yc / 1.5, 2) - 0.5
            img.px[y][x] = tuple(ch * (1.0 + 0.08 * g) for ch in c)
    # Gentle darkening towards the ends.
    for y in range(h):
        for x in range(w):
            d = min(x + 0.5, w - x - 0.5) / 40.0
            f = 0.78 + 0.22 * smoothstep(0.0, 1.0, d)
            img.px[y][x] = tuple(ch * f for ch in img.px[y][x])
    return img


def draw_status(w=169, h=21):
    grain = Noise(31)
    face_top, face_bot = rgb('#f4ead2'), rgb('#e6d6b2')
    border, highlight, inner = rgb('#8c6a46'), rgb('#fffaf0'), rgb('#cdb893')
    img = RGBImage(w, h)
    for y in range(h):
        t = (y + 0.5) / h
        base = mix(face_top, face_bot, t)
        for x in range(w):
            g = grain.fbm((x + 0.5) / 2.0, (y + 0.5) / 2.0, 2) - 0.5
            c = tuple(ch * (1.0 + 0.035 * g) for ch in base)
            if x == 0 or y == 0 or x == w - 1 or y == h - 1:
                c = border
            elif x == 1 or y == 1:
                c = mix(c, highlight, 0.8)
            elif x == w - 2 or y == h - 2:
                c = mix(c, inner, 0.8)
            img.px[y][x] = c
    return img


# -------------------------------------------------------- vector pictures

SS = 6  # subsamples per pixel along each axis (36 per pixel)


class Mask:
    """Coverage at SS x SS subsamples per pixel; each subsample row is an int
    bit set, so unions, differences and dilations are cheap."""

    def __init__(self, w, h, rows=None):
        self.w, self.h = w, h
        self.rows = rows if rows is not None else [0] * (h * SS)

    def __or__(self, o):
        return Mask(self.w, self.h, [a | b for a, b in zip(self.rows, o.rows)])

    def __and__(self, o):
        return Mask(self.w, self.h, [a & b for a, b in zip(self.rows, o.rows)])

    def __sub__(self, o):
        return Mask(self.w, self.h, [a & ~b for a, b in zip(self.rows, o.rows)])

    def polygon(self, pts):
        """Fills a polygon (pixel coordinates, even-odd rule)."""
        if len(pts) < 3:
            return self
        ys = [p[1] for p in pts]
        j0 = max(0, math.floor(min(ys) * SS - 0.5))
        j1 = min(self.h * SS - 1, math.ceil(max(ys) * SS + 0.5))
        limit = self.w * SS
        edges = list(zip(pts, pts[1:] + pts[:1]))
        for j in range(j0, j1 + 1):
            y = (j + 0.5) / SS
            xs = []
            for (xa, ya), (xb, yb) in edges:
                if (ya <= y < yb) or (yb <= y < ya):
                    xs.append(xa + (y - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            bits = 0
            for k in range(0, len(xs) - 1, 2):
                i0 = max(0, math.ceil(xs[k] * SS - 0.5))
                i1 = min(limit, math.ceil(xs[k + 1] * SS - 0.5))
                if i1 > i0:
                    bits |= ((1 << (i1 - i0)) - 1) << i0
            self.rows[j] |= bits
        return self

    def dilate(self, px):
        """Grows the mask by about `px` pixels (a round brush)."""
        r = max(1, round(px * SS))
        full = (1 << (self.w * SS)) - 1
        out = [0] * len(self.rows)
        offsets = []
        for dy in range(-r, r + 1):
            half = int(math.sqrt(max(0.0, r * r - dy * dy)))
            offsets.append((dy, half))
        n = len(self.rows)
        for j, row in enumerate(self.rows):
            if not row:
                continue
            grown = {}
            for dy, half in offsets:
                if half not in grown:
                    g = row
                    for s in range(1, half + 1):
                        g |= (row << s) | (row >> s)
                    grown[half] = g & full
                jj = j + dy
                if 0 <= jj < n:
                    out[jj] |= grown[half]
        return Mask(self.w, self.h, out)

    def coverage(self):
        """Yields (x, y, coverage 0..1) for every touched pixel."""
        block = (1 << SS) - 1
        for y in range(self.h):
            rows = self.rows[y * SS:(y + 1) * SS]
            if not any(rows):
                continue
            for x in range(self.w):
                sh = x * SS
                n = 0
                for r in rows:
                    n += ((r >> sh) & block).bit_count()
                if n:
                    yield x, y, n / (SS * SS)


class View:
    """Maps drawing coordinates to pixel coordinates: p * scale + offset."""

    def __init__(self, w, h, scale=1.0, ox=0.0, oy=0.0):
        self.w, self.h, self.s, self.ox, self.oy = w, h, scale, ox, oy

    def fwd(self, pts):
        return [(x * self.s + self.ox, y * self.s + self.oy) for x, y in pts]

    def inv(self, x, y):
        return ((x - self.ox) / self.s, (y - self.oy) / self.s)

    def mask(self, *polys):
        m = Mask(self.w, self.h)
        for p in polys:
            m.polygon(self.fwd(p))
        return m


class Canvas:
    """Premultiplied RGBA floats, rows top-down."""

    def __init__(self, view):
        self.view = view
        self.w, self.h = view.w, view.h
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * self.w for _ in range(self.h)]

    def paint(self, mask, color):
        """Paints `mask` with `color`: an (r, g, b[, a]) tuple or a function
        of the drawing coordinates of each pixel's centre."""
        fn = color if callable(color) else (lambda x, y: color)
        for x, y, cov in mask.coverage():
            c = fn(*self.view.inv(x + 0.5, y + 0.5))
            a = clamp((c[3] if len(c) > 3 else 1.0) * cov)
            r, g, b, da = self.px[y][x]
            k = 1.0 - a
            self.px[y][x] = (clamp(c[0]) * a + r * k, clamp(c[1]) * a + g * k,
                             clamp(c[2]) * a + b * k, a + da * k)

    def straight(self):
        """Rows of (r, g, b, a) bytes, straight alpha."""
        out = []
        for row in self.px:
            line = []
            for r, g, b, a in row:
                if a <= 1e-6:
                    line.append((0, 0, 0, 0))
                else:
                    line.append((to_byte(r / a), to_byte(g / a), to_byte(b / a), to_byte(a)))
            out.append(line)
        return out


def ellipse(cx, cy, rx, ry, rot=0.0, n=56):
    cr, sr = math.cos(rot), math.sin(rot)
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * cr - y * sr, cy + x * sr + y * cr))
    return pts


def bezier(p0, p1, p2, p3, n=40):
    pts = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        pts.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return pts


def stroke(pts, width):
    """A round-capped thick line along `pts`, as a list of polygons."""
    r = width / 2.0
    polys = []
    for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
        dx, dy = xb - xa, yb - ya
        ln = math.hypot(dx, dy)
        if ln < 1e-9:
            continue
        nx, ny = -dy / ln * r, dx / ln * r
        polys.append([(xa + nx, ya + ny), (xb + nx, yb + ny), (xb - nx, yb - ny), (xa - nx, ya - ny)])
    for x, y in pts:
        polys.append(ellipse(x, y, r, r, n=16))
    return polys


def profile(cx, spans):
    """A shape symmetric about x = cx from (y, half width) pairs, top down."""
    left = [(cx - hw, y) for y, hw in spans]
    right = [(cx + hw, y) for y, hw in reversed(spans)]
    return left + right


def cylinder(cx, half, light, mid, dark, shine=0.0):
    """Shading across a vertical cylinder of half width `half` about cx."""
    def fn(x, y):
        t = clamp((x - cx) / max(half, 1e-6), -1.0, 1.0)
        # Light from the upper left.
        if t < -0.35:
            c = mix(mid, light, smoothstep(-1.0, -0.35, t) * 0.9 + 0.1)
        else:
            c = mix(light, dark, smoothstep(-0.35, 1.0, t))
        if shine:
            c = mix(c, (1.0, 1.0, 0.95), shine * clamp(1.0 - abs(t + 0.45) * 6.0))
        return c
    return fn


# ------------------------------------------------------------------ pipe

BRASS = (rgb('#f6dc8c'), rgb('#c8982e'), rgb('#6e4a14'))


def draw_pipe(w=81, h=126):
    v = View(w, h)
    cv = Canvas(v)
    cx = 40.5
    light, mid, dark = BRASS

    # Hose: from the port on the stem, out and down along the right side.
    hose_pts = bezier((46.0, 57.0), (66.0, 53.0), (80.0, 78.0), (73.0, 104.0), 48)
    hose = v.mask(*stroke(hose_pts, 4.6))
    cv.paint(hose.dilate(0.6), rgb('#2a1a12'))

    def hose_color(x, y):
        # Nearest point on the hose gives the shading across it and a spiral wrap.
        best, bi = 1e9, 0
        for i, (px, py) in enumerate(hose_pts):
            d = (px - x) ** 2 + (py - y) ** 2
            if d < best:
                best, bi = d, i
        i2 = min(bi + 1, len(hose_pts) - 1)
        i1 = max(bi - 1, 0)
        tx, ty = hose_pts[i2][0] - hose_pts[i1][0], hose_pts[i2][1] - hose_pts[i1][1]
        tl = math.hypot(tx, ty) or 1.0
        nx, ny = -ty / tl, tx / tl
        off = ((x - hose_pts[bi][0]) * nx + (y - hose_pts[bi][1]) * ny) / 2.3
        if ny < 0:  # keep the light on the upper side
            off = -off
        base = mix(rgb('#8c5a3a'), rgb('#3a2216'), smoothstep(-1.0, 1.0, off))
        wrap = math.sin(bi * 1.9 + off * 1.2)
        base = mix(base, rgb('#c9a06a'), 0.22 * smoothstep(0.6, 1.0, wrap))
        return base

    cv.paint(hose, hose_color)
    # Mouthpiece (brass) at the end of the hose, pointing down.
    mp = [(73.0, 104.0), (72.2, 110.0), (71.2, 116.0), (70.6, 120.5)]
    mouth = v.mask(*stroke(mp, 3.2))
    cv.paint(mouth.dilate(0.5), rgb('#4a3010'))
    cv.paint(mouth, cylinder(72.0, 1.6, light, mid, dark, 0.4))
    cv.paint(v.mask(ellipse(73.0, 103.5, 2.9, 1.6)), mix(mid, dark, 0.3))

    # Down-stem seen through the glass.
    downstem = v.mask([(cx - 1.6, 72.0), (cx + 1.6, 72.0), (cx + 1.6, 113.0), (cx - 1.6, 113.0)])
    cv.paint(downstem, rgb('#5a4a30'))

    # Glass base: a round bottle with a neck, translucent green-blue.
    spans = []
    yc, r = 102.6, 21.6
    y = 72.0
    while y <= 124.0:
        if y < 85.0:
            t = smoothstep(72.0, 85.0, y)
            hw = lerp(5.2, math.sqrt(r * r - (85.0 - yc) ** 2), t * t)
        else:
            hw = math.sqrt(max(0.0, r * r - (y - yc) ** 2))
        spans.append((y, max(hw, 5.2) if y < 80 else hw))
        y += 0.5
    spans.append((124.0, math.sqrt(max(0.0, r * r - (124.0 - yc) ** 2))))
    glass = v.mask(profile(cx, spans))
    cv.paint(glass.dilate(0.55) - glass, rgb('#0f3a3a') + (0.95,))

    def glass_color(x, y):
        dx = (x - cx) / r
        dy = (y - yc) / r
        rr = math.hypot(dx, dy)
        c = mix(rgb('#4fb3ad'), rgb('#12524f'), smoothstep(0.2, 1.0, rr))
        c = mix(c, rgb('#0d3b3b'), 0.45 * smoothstep(-0.2, 1.0, dx))
        a = 0.62 + 0.3 * smoothstep(0.5, 1.0, rr)
        if y > 99.0:  # water, a little denser
            c = mix(c, rgb('#1e6f8c'), 0.45)
            a += 0.12
        if abs(y - 99.2) < 0.7:  # water surface
            c = mix(c, rgb('#a8e0e0'), 0.6)
        return c + (a,)

    cv.paint(glass, glass_color)
    # Highlights on the glass.
    hl = v.mask(ellipse(cx - 9.5, 95.0, 3.2, 7.5, rot=0.45))
    cv.paint(hl, (1.0, 1.0, 1.0, 0.55))
    hl2 = v.mask(ellipse(cx + 12.5, 111.0, 1.4, 3.6, rot=-0.6))
    cv.paint(hl2, (1.0, 1.0, 1.0, 0.35))
    cv.paint(v.mask(ellipse(cx - 2.5, 78.0, 0.9, 3.5)), (1.0, 1.0, 1.0, 0.45))

    # Brass grommet on the neck.
    grom = v.mask(profile(cx, [(67.5, 6.0), (69.0, 7.4), (73.5, 7.4), (75.0, 6.2)]))
    cv.paint(grom.dilate(0.5), dark)
    cv.paint(grom, cylinder(cx, 7.4, light, mid, dark, 0.5))

    # Hose port.
    port = v.mask([(cx, 55.2), (48.0, 55.2), (48.0, 58.8), (cx, 58.8)])
    cv.paint(port.dilate(0.45), dark)
    cv.paint(port, lambda x, y: mix(light, dark, smoothstep(55.2, 58.8, y)))
    cv.paint(v.mask(ellipse(48.0, 57.0, 1.2, 2.4)), mid)

    # Stem with knobs.
    stem = v.mask(profile(cx, [(26.0, 2.6), (68.0, 3.2)]))
    knobs = [(63.0, 5.6, 2.6), (50.0, 6.6, 4.4), (39.5, 4.6, 2.4), (31.0, 3.8, 1.8)]
    for ky, kx, kh in knobs:
        stem = stem | v.mask(ellipse(cx, ky, kx, kh, n=40))
    cv.paint(stem.dilate(0.5), dark)
    cv.paint(stem, cylinder(cx, 5.5, light, mid, dark, 0.6))
    for ky, kx, kh in knobs:  # engraved rings
        cv.paint(v.mask(ellipse(cx, ky + kh * 0.55, kx * 0.85, 0.35, n=32)), dark + (0.6,))

    # Tray.
    tray = v.mask(ellipse(cx, 26.2, 16.5, 3.4))
    cv.paint(tray.dilate(0.5), dark)
    cv.paint(tray, lambda x, y: mix(mix(light, mid, smoothstep(-16.0, 16.0, x - cx)), dark,
                                    0.6 * smoothstep(25.5, 29.5, y)))
    cv.paint(v.mask(ellipse(cx, 25.2, 13.0, 1.6)), lambda x, y: mix(mid, light, 0.4))

    # Clay bowl.
    bowl = v.mask(profile(cx, [(9.8, 8.8), (12.0, 8.0), (18.0, 5.2), (22.5, 3.8), (24.8, 4.6)]))
    cv.paint(bowl.dilate(0.5), rgb('#3a160a'))
    cv.paint(bowl, cylinder(cx, 8.5, rgb('#e08a5a'), rgb('#b85a30'), rgb('#5e2410'), 0.25))
    cv.paint(v.mask(ellipse(cx, 10.4, 8.6, 1.7)), rgb('#6a2c14'))

    # Coals glowing on top.
    for (kx, ky, krx, kry) in ((cx - 4.2, 8.4, 3.6, 2.6), (cx + 3.4, 8.0, 3.9, 2.9), (cx - 0.2, 6.4, 3.2, 2.4)):
        coal = v.mask(ellipse(kx, ky, krx, kry, n=32))
        cv.paint(coal.dilate(0.4), rgb('#1a1210'))

        def coal_color(x, y, kx=kx, ky=ky, krx=krx, kry=kry):
            dy = (y - ky) / kry
            d = math.hypot((x - kx) / krx, dy)
            c = mix(rgb('#5a524c'), rgb('#2c2420'), smoothstep(-0.8, 0.4, dy))
            glow = smoothstep(0.1, 0.9, dy) * (0.55 + 0.45 * smoothstep(0.3, 1.0, d))
            return mix(c, rgb('#ff8a24'), clamp(glow))
        cv.paint(coal, coal_color)
        cv.paint(v.mask(ellipse(kx - krx * 0.3, ky - kry * 0.4, krx * 0.35, kry * 0.25, n=16)),
                 rgb('#8a8480') + (0.7,))

    # A thin wisp of smoke.
    smoke_pts = bezier((cx + 1.0, 4.0), (cx + 7.0, 0.5), (cx + 4.0, 3.5), (cx + 12.0, 0.8), 24)
    cv.paint(v.mask(*stroke(smoke_pts, 1.5)), (0.9, 0.9, 0.9, 0.5))
    return cv.straight()


# --------------------------------------------------------------- weapons

STEEL = (rgb('#f2f6fb'), rgb('#aab4c2'), rgb('#56606e'))
GOLD = (rgb('#ffe08a'), rgb('#d4a236'), rgb('#7a4d12'))
GRIP = (rgb('#a8402c'), rgb('#6e1e16'), rgb('#3a0c08'))
OUTLINE = rgb('#24160e')


class Frame:
    """A local frame along a weapon: u from the pommel to the tip, v across."""

    def __init__(self, p0, p1):
        dx, dy = p1[0] - p0[0], p1[1] - p0[1]
        self.length = math.hypot(dx, dy)
        self.p0 = p0
        self.d = (dx / self.length, dy / self.length)
        self.n = (-self.d[1], self.d[0])

    def pt(self, u, vv):
        return (self.p0[0] + u * self.d[0] + vv * self.n[0], self.p0[1] + u * self.d[1] + vv * self.n[1])

    def pts(self, uvs):
        return [self.pt(u, vv) for u, vv in uvs]

    def local(self, x, y):
        rx, ry = x - self.p0[0], y - self.p0[1]
        return (rx * self.d[0] + ry * self.d[1], rx * self.n[0] + ry * self.n[1])


def draw_hilt(cv, v, f, guard_u, guard_len, outline_px, bold):
    """Pommel, grip and guard of a weapon in frame f."""
    gl, _, gd = GOLD
    b = bold
    pommel = f.pts(ellipse(3.6, 0.0, 3.6 * b, 3.3 * b))
    grip = f.pts([(5.5, -2.3 * b), (guard_u - 1.0, -2.0 * b), (guard_u - 1.0, 2.0 * b), (5.5, 2.3 * b)])
    guard = f.pts([(guard_u - 1.6 * b, -guard_len / 2 + 1.6), (guard_u + 1.6 * b, -guard_len / 2 + 1.6),
                   (guard_u + 1.6 * b, guard_len / 2 - 1.6), (guard_u - 1.6 * b, guard_len / 2 - 1.6)])
    ends = [f.pts(ellipse(guard_u, s * (guard_len / 2 - 1.6), 2.2 * b, 2.2 * b, n=24)) for s in (-1, 1)]
    hilt = v.mask(pommel, grip, guard, *ends)
    cv.paint(hilt.dilate(outline_px), OUTLINE)

    def grip_color(x, y):
        u, vv = f.local(x, y)
        c = mix(GRIP[0], GRIP[2], smoothstep(-2.3 * b, 2.3 * b, vv))
        wrap = math.sin((u + vv * 0.9) * 2.2)
        return mix(c, GRIP[2], 0.55 * smoothstep(0.4, 1.0, wrap))

    cv.paint(v.mask(grip), grip_color)

    def gold_color(x, y):
        u, _ = f.local(x, y)
        c = mix(gl, gd, smoothstep(-2.2, 2.2, (u - guard_u) if abs(u - guard_u) < 3 else (u - 3.6)))
        return c

    gmask = v.mask(guard, *ends)
    cv.paint(gmask, gold_color)
    cv.paint(v.mask(pommel), lambda x, y: mix(gl, gd, smoothstep(-0.5, 1.0, sum(
        (a - b) * c for a, b, c in zip((x, y), f.pt(3.6, 0.0), (0.55, 0.55))) / 3.6)))
    cv.paint(v.mask(f.pts(ellipse(2.6, -1.0, 1.0, 0.8, n=16))), (1.0, 0.97, 0.85, 0.8))


def draw_weapons(v, box_w=70.0, outline_px=1.0, bold=1.0):
    """The crossed weapons in a box_w x 105 drawing (70 for the picture,
    wider for the square icons); bold > 1 thickens them for small sizes."""
    cv = Canvas(v)
    sl, sm, sd = STEEL
    bend = 13.0

    # Scimitar: hilt at the bottom right, blade sweeping up to the upper left,
    # curving outwards.
    fs = Frame((box_w * 0.793, 100.5), (box_w * 0.136 + bend * 0.35, 4.0))
    g = 24.0
    lb = fs.length - g
    spine, edge = [], []
    steps = 40
    for i in range(steps + 1):
        t = i / steps
        u = g + t * lb
        c = -bend * t * t  # bend to the left-hand side
        hw = (2.7 + 2.3 * t) * bold * (1.0 - smoothstep(0.78, 1.0, t) * 0.85)
        spine.append((u, c + hw * 0.55 if t < 0.98 else c))
        edge.append((u, c - hw * 1.25 if t < 0.98 else c))
    tip = (g + lb + 0.5, -bend - 0.4)
    blade_pts = fs.pts(spine + [tip] + list(reversed(edge)))
    sblade = v.mask(blade_pts)
    draw_hilt(cv, v, fs, g, 17.0, outline_px, bold)
    cv.paint(sblade.dilate(outline_px), OUTLINE)

    def scim_color(x, y):
        u, vv = fs.local(x, y)
        t = clamp((u - g) / lb)
        c = -bend * t * t
        hw = (2.7 + 2.3 * t) * bold
        k = (vv - c) / hw  # +0.55 spine .. -1.25 edge
        col = mix(sm, sd, smoothstep(-0.2, 0.6, k))
        col = mix(col, sl, smoothstep(-0.4, -1.1, k) * 0.9)
        col = mix(col, (1.0, 1.0, 1.0), 0.7 * clamp(1.0 - abs(k + 0.15) * 5.0) * (1.0 - t * 0.5))
        return col

    cv.paint(sblade, scim_color)

    # Sword: hilt at the bottom left, straight blade up to the upper right.
    fw = Frame((box_w * 0.207, 100.5), (box_w * 0.864, 3.5))
    g = 24.0
    tipu = fw.length
    bw = 3.0 * bold
    blade = fw.pts([(g, -bw), (tipu - 11.0, -bw * 0.8), (tipu, 0.0), (tipu - 11.0, bw * 0.8), (g, bw)])
    wblade = v.mask(blade)
    cv.paint(wblade.dilate(outline_px), OUTLINE)

    def sword_color(x, y):
        u, vv = fw.local(x, y)
        k = vv / bw
        col = mix(sl, sd, smoothstep(-1.0, 1.0, k))
        if abs(k) < 0.22 and u < tipu - 14.0:  # fuller
            col = mix(col, sd, 0.45)
        col = mix(col, (1.0, 1.0, 1.0), 0.6 * clamp(1.0 - abs(k + 0.55) * 5.0))
        return col

    cv.paint(wblade, sword_color)
    draw_hilt(cv, v, fw, g, 21.0, outline_px, bold)
    return cv


# ------------------------------------------------------------ file output


def bmp_header(w, h, bpp, data_size, colors=0):
    return struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, bpp, 0, data_size, 0, 0, colors, 0)


def and_mask(pix, w, h, transparent):
    stride = ((w + 31) // 32) * 4
    out = bytearray()
    for y in reversed(range(h)):
        row = bytearray(stride)
        for x in range(w):
            if transparent(pix[y][x]):
                row[x >> 3] |= 0x80 >> (x & 7)
        out += row
    return bytes(out)


def dib32(pix):
    """32-bit BGRA icon image with straight alpha and an AND mask."""
    h, w = len(pix), len(pix[0])
    xor = bytearray()
    for y in reversed(range(h)):
        for r, g, b, a in pix[y]:
            xor += bytes((b, g, r, a))
    mask = and_mask(pix, w, h, lambda p: p[3] == 0)
    return bmp_header(w, h, 32, len(xor) + len(mask)) + bytes(xor) + mask


def median_cut(colors, n):
    """colors: {(r, g, b): count} -> a palette of at most n colours."""
    boxes = [list(colors.items())]
    while len(boxes) < n:
        best, best_i, best_ch = -1, -1, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for ch in range(3):
                vals = [c[ch] for c, _ in box]
                rng = (max(vals) - min(vals)) * math.sqrt(sum(k for _, k in box))
                if rng > best:
                    best, best_i, best_ch = rng, i, ch
        if best_i < 0:
            break
        box = sorted(boxes.pop(best_i), key=lambda e: e[0][best_ch])
        total = sum(k for _, k in box)
        acc, cut = 0, 1
        for idx, (_, k) in enumerate(box):
            acc += k
            if acc >= total / 2:
                cut = max(1, min(len(box) - 1, idx + 1))
                break
        boxes += [box[:cut], box[cut:]]
    pal = []
    for box in boxes:
        total = sum(k for _, k in box)
        pal.append(tuple(int(sum(c[ch] * k for c, k in box) / total + 0.5) for ch in range(3)))
    return pal


def dib8(pix):
    """8-bit palette icon image: transparency only from the AND mask."""
    h, w = len(pix), len(pix[0])
    opaque = lambda p: p[3] >= 128  # noqa: E731
    counts = {}
    for row in pix:
        for p in row:
            if opaque(p):
                counts[p[:3]] = counts.get(p[:3], 0) + 1
    # Index 0 is black, used by the transparent pixels.
    pal = [(0, 0, 0)] + (list(counts) if len(counts) <= 255 else median_cut(counts, 255))
    lookup = {}
    for c in counts:
        lookup[c] = min(range(1, len(pal)), key=lambda i: sum((a - b) ** 2 for a, b in zip(c, pal[i])))
    pal += [(0, 0, 0)] * (256 - len(pal))
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in pal)
    stride = ((w * 8 + 31) // 32) * 4
    xor = bytearray()
    for y in reversed(range(h)):
        row = bytearray(stride)
        for x, p in enumerate(pix[y]):
            row[x] = lookup[p[:3]] if opaque(p) else 0
        xor += row
    mask = and_mask(pix, w, h, lambda p: not opaque(p))
    return bmp_header(w, h, 8, len(xor) + len(mask), 256) + palette + bytes(xor) + mask


def ico(entries):
    """entries: [(width, height, colour count byte, bits per pixel, dib bytes)]."""
    out = bytearray(struct.pack('<HHH', 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for w, h, ncol, bpp, data in entries:
        out += struct.pack('<BBBBHHII', w & 255, h & 255, ncol, 0, 1, bpp, len(data), offset)
        offset += len(data)
    for *_, data in entries:
        out += data
    return bytes(out)


def write_jpeg(img, path):
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, 'picture.ppm')
        with open(ppm, 'wb') as f:
            f.write(img.ppm())
        if shutil.which('convert'):
            cmd = ['convert', ppm, '-strip', '-interlace', 'none', '-quality', '90', 'jpeg:' + path]
        elif shutil.which('cjpeg'):
            cmd = ['cjpeg', '-baseline', '-quality', '90', '-outfile', path, ppm]
        else:
            sys.exit('draw_pictures: needs ImageMagick (convert) or libjpeg-turbo-progs (cjpeg)')
        subprocess.run(cmd, check=True)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    os.makedirs(out, exist_ok=True)

    write_jpeg(draw_parchment(), os.path.join(out, 'parchment.jpg'))
    write_jpeg(draw_banner(), os.path.join(out, 'banner.jpg'))
    write_jpeg(draw_status(), os.path.join(out, 'status.jpg'))

    pipe = draw_pipe()
    with open(os.path.join(out, 'pipe.ico'), 'wb') as f:
        f.write(ico([(81, 126, 0, 32, dib32(pipe))]))

    weapons = draw_weapons(View(70, 105)).straight()
    with open(os.path.join(out, 'weapons.ico'), 'wb') as f:
        f.write(ico([(70, 105, 0, 8, dib8(weapons))]))

    # The program icon: the same drawing fitted into squares.
    entries = []
    for size in (16, 20, 24, 32, 40, 48, 64):
        zoom = size / 106.0
        view = View(size, size, zoom, (size - 100 * zoom) / 2.0, (size - 106 * zoom) / 2.0 + 0.5 * zoom)
        outline = 0.7 if size < 24 else 0.85 if size < 40 else 1.0
        bold = 1.7 if size < 20 else 1.45 if size < 32 else 1.2 if size < 48 else 1.0
        pix = draw_weapons(view, 100.0, outline, bold).straight()
        entries.append((size, size, 0, 32, dib32(pix)))
    with open(os.path.join(out, 'RedivBot.ico'), 'wb') as f:
        f.write(ico(entries))


if __name__ == '__main__':
    main()
