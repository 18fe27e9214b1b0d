#!/usr/bin/env python3
"""The installable web app's generated files, made by the web build next to mealcourt.js.

  webapp.py icons OUT   draws the icons into OUT (a burger on the page's sky blue)
  webapp.py sw OUT      writes OUT/sw.js from web/sw.template.js with the build's version and file list

Standard library only: the build machine has python3 and nothing more.
"""
import hashlib
import json
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# (file, size, full bleed, art scale): full-bleed icons are square and opaque, for launchers and iOS that
# cut their own shape. The maskable one's burger shrinks into the middle circle of radius 0.4 that every
# launcher's mask keeps; iOS only rounds the corners a little.
ICONS = [
    ('icon-192.png', 192, False, 1.0),
    ('icon-512.png', 512, False, 1.0),
    ('icon-maskable-512.png', 512, True, 0.78),
    ('apple-touch-icon.png', 180, True, 0.9),
    ('favicon-32.png', 32, False, 1.0),
]

# Everything the page needs to run, precached by the service worker; './' is the page as opened.
APP_FILES = ['./', 'index.html', 'mealcourt.js', 'mealcourt.wasm', 'mealcourt.data', 'manifest.webmanifest']


def hex_rgb(h, a=1.0):
    return (int(h[1:3], 16) / 255, int(h[3:5], 16) / 255, int(h[5:7], 16) / 255, a)


SKY_TOP, SKY_BOTTOM = hex_rgb('#8cc7ee'), hex_rgb('#bfe3f7')
INK = hex_rgb('#4a230e')
BUN, BUN_SHADE, BUN_SHINE = hex_rgb('#f5a83a'), hex_rgb('#d9822a'), hex_rgb('#ffffff', 0.45)
SEED = hex_rgb('#fff4d6')
PATTY = hex_rgb('#7a3f1d')
CHEESE = hex_rgb('#ffd24a')
LETTUCE = hex_rgb('#5cc83c')
TOMATO = hex_rgb('#ee4630')


class Canvas:
    """Premultiplied RGBA floats; shapes are signed distances in units of the icon's width (0..1, y down),
    covered over one pixel at their edge, so every size is drawn smooth from the same art."""

    def __init__(self, size):
        self.size = size
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def fill(self, sdf, box, color):
        n = self.size
        x0, y0, x1, y1 = box
        pad = 1.5 / n
        i0, i1 = max(0, int((x0 - pad) * n)), min(n, int(math.ceil((x1 + pad) * n)))
        j0, j1 = max(0, int((y0 - pad) * n)), min(n, int(math.ceil((y1 + pad) * n)))
        for j in range(j0, j1):
            y = (j + 0.5) / n
            row = j * n
            for i in range(i0, i1):
                x = (i + 0.5) / n
                cover = 0.5 - sdf(x, y) * n
                if cover <= 0:
                    continue
                c = color(x, y) if callable(color) else color
                a = c[3] * (1.0 if cover >= 1 else cover)
                p = self.px[row + i]
                k = 1 - a
                p[0] = c[0] * a + p[0] * k
                p[1] = c[1] * a + p[1] * k
                p[2] = c[2] * a + p[2] * k
                p[3] = a + p[3] * k

    def png(self):
        n = self.size
        raw = bytearray()
        for j in range(n):
            raw.append(0)
            for p in self.px[j * n:(j + 1) * n]:
                a = p[3]
                if a <= 0:
                    raw += b'\0\0\0\0'
                    continue
                raw += bytes(min(255, int(v / a * 255 + 0.5)) for v in p[:3])
                raw.append(min(255, int(a * 255 + 0.5)))

        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', n, n, 8, 6, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def round_box(cx, cy, hw, hh, r):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d, (cx - hw, cy - hh, cx + hw, cy + hh)


def ellipse(cx, cy, rx, ry, angle=0.0):
    ca, sa = math.cos(angle), math.sin(angle)

    def d(x, y):
        u, v = (x - cx) * ca + (y - cy) * sa, -(x - cx) * sa + (y - cy) * ca
        return (math.hypot(u / rx, v / ry) - 1) * min(rx, ry)
    r = max(rx, ry)
    return d, (cx - r, cy - r, cx + r, cy + r)


def union(*shapes):
    fs = [s[0] for s in shapes]
    return (lambda x, y: min(f(x, y) for f in fs),
            (min(s[1][0] for s in shapes), min(s[1][1] for s in shapes),
             max(s[1][2] for s in shapes), max(s[1][3] for s in shapes)))


def cut_below(shape, base):
    f, (x0, y0, x1, _) = shape
    return (lambda x, y: max(f(x, y), y - base)), (x0, y0, x1, base)


def grown(shape, by):
    f, (x0, y0, x1, y1) = shape
    return (lambda x, y: f(x, y) - by), (x0 - by, y0 - by, x1 + by, y1 + by)


def scaled(shape, scale):
    f, (x0, y0, x1, y1) = shape
    if scale == 1.0:
        return shape
    m = lambda v: (v - 0.5) * scale + 0.5
    return (lambda x, y: f((x - 0.5) / scale + 0.5, (y - 0.5) / scale + 0.5) * scale), (m(x0), m(y0), m(x1), m(y1))


def burger():
    """The layers bottom to top as (shape, colour); each gets a bold ink outline like the game's UI."""
    top = cut_below(ellipse(0.5, 0.44, 0.33, 0.24), 0.44)
    top = union(top, round_box(0.5, 0.425, 0.33, 0.027, 0.027))
    tomato = round_box(0.5, 0.475, 0.34, 0.026, 0.026)
    lettuce = union(round_box(0.5, 0.53, 0.35, 0.022, 0.02),
                    *[ellipse(0.17 + 0.066 * k, 0.555, 0.036, 0.028) for k in range(11)])
    cheese = union(round_box(0.5, 0.597, 0.34, 0.022, 0.01),
                   round_box(0.31, 0.632, 0.025, 0.05, 0.025), round_box(0.55, 0.642, 0.022, 0.06, 0.022),
                   round_box(0.73, 0.627, 0.02, 0.045, 0.02))
    patty = round_box(0.5, 0.665, 0.35, 0.05, 0.045)
    bottom = round_box(0.5, 0.755, 0.32, 0.05, 0.045)
    seeds = [ellipse(x, y, 0.026, 0.013, a) for x, y, a in
             [(0.39, 0.29, -0.5), (0.52, 0.25, 0.1), (0.64, 0.29, 0.5), (0.3, 0.36, -0.9),
              (0.45, 0.34, -0.2), (0.58, 0.345, 0.25), (0.7, 0.365, 0.9)]]
    shine = ellipse(0.33, 0.285, 0.06, 0.022, -0.75)
    bun = lambda x, y: BUN if y < 0.41 else BUN_SHADE
    return ([(bottom, BUN_SHADE), (patty, PATTY), (cheese, CHEESE), (lettuce, LETTUCE),
             (tomato, TOMATO), (top, bun)],
            [(s, SEED) for s in seeds] + [(shine, BUN_SHINE)])


def draw(size, full_bleed, scale):
    c = Canvas(size)
    sky = lambda x, y: tuple(a + (b - a) * y for a, b in zip(SKY_TOP, SKY_BOTTOM))
    if full_bleed:
        c.fill(lambda x, y: -1.0, (0, 0, 1, 1), sky)
    else:
        c.fill(*round_box(0.5, 0.5, 0.5, 0.5, 0.22), sky)
    glow = ellipse(0.5, 0.5, 0.42, 0.42)
    c.fill(*scaled(glow, scale), hex_rgb('#ffffff', 0.28))
    c.fill(*scaled(ellipse(0.5, 0.82, 0.36, 0.045), scale), hex_rgb('#2f6f9c', 0.3))
    layers, details = burger()
    # Outlines stay readable at favicon size, where a pixel is a big part of a thin line.
    ink = 0.022 if size >= 64 else 0.035
    for shape, colour in layers:
        c.fill(*scaled(grown(shape, ink), scale), INK)
        c.fill(*scaled(shape, scale), colour)
    if size >= 64:
        for shape, colour in details:
            c.fill(*scaled(shape, scale), colour)
    return c.png()


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def icons(out):
    for name, size, full_bleed, scale in ICONS:
        write(os.path.join(out, name), draw(size, full_bleed, scale))


def service_worker(out):
    files = APP_FILES + [icon[0] for icon in ICONS]
    with open(os.path.join(HERE, 'sw.template.js'), encoding='utf-8') as f:
        template = f.read()
    digest = hashlib.sha256(template.encode())
    for name in files[1:]:
        with open(os.path.join(out, name), 'rb') as f:
            digest.update(name.encode() + b'\0' + hashlib.sha256(f.read()).digest())
    build = {'version': digest.hexdigest()[:16], 'files': files}
    text = template.replace('@BUILD@', json.dumps(build))
    write(os.path.join(out, 'sw.js'), text.encode())
    return build['version']


if __name__ == '__main__':
    if len(sys.argv) != 3 or sys.argv[1] not in ('icons', 'sw'):
        sys.exit(__doc__)
    os.makedirs(sys.argv[2], exist_ok=True)
    if sys.argv[1] == 'icons':
        icons(sys.argv[2])
    else:
        print('sw.js version ' + service_worker(sys.argv[2]))
