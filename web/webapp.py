#!/usr/bin/env python3
"""The installable web app's generated files, made by the web build next to mealcourt.js.

  webapp.py icons OUT   draws the icons into OUT (a burger on the page's sky blue)
  webapp.py sw OUT      writes OUT/sw.js from web/sw.template.js with the build's version and file list, and
                        each text or binary file of the build precompressed beside it (X.gz, and X.br where
                        node is there to make it), for hosts that serve those as they are

  webapp.py content SRC OUT   the content folder as the page packs it into OUT: its JSON without the
                        whitespace between tokens (the same values, a fifth less to download), and without
                        README.md, which is for the people who write the content, not for the game

Standard library only: the build machine has python3 and nothing more.
"""
import gzip
import hashlib
import json
import math
import os
import re
import shutil
import struct
import subprocess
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
        rows = []
        for j in range(n):
            row = bytearray()
            for p in self.px[j * n:(j + 1) * n]:
                a = p[3]
                if a <= 0:
                    row += b'\0\0\0\0'
                    continue
                row += bytes(min(255, int(v / a * 255 + 0.5)) for v in p[:3])
                row.append(min(255, int(a * 255 + 0.5)))
            rows.append(row)
        # An opaque icon needs no alpha. No row filter: the art's flat colours compress best unfiltered.
        opaque = all(r[3::4] == b'\xff' * n for r in rows)
        raw = bytearray()
        for row in rows:
            raw.append(0)
            raw += bytes(b for k, b in enumerate(row) if k % 4 != 3) if opaque else row

        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

        kind = 2 if opaque else 6
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', n, n, 8, kind, 0, 0, 0)) +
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
    # Each file's own digest too: the worker takes a file from the HTTP cache only when it is this build's.
    sha256 = {}
    for name in files[1:]:
        with open(os.path.join(out, name), 'rb') as f:
            sha256[name] = hashlib.sha256(f.read()).hexdigest()
        digest.update(name.encode() + b'\0' + bytes.fromhex(sha256[name]))
    sha256[files[0]] = sha256['index.html']
    build = {'version': digest.hexdigest()[:16], 'files': files, 'sha256': sha256}
    text = template.replace('@BUILD@', json.dumps(build))
    write(os.path.join(out, 'sw.js'), text.encode())
    precompress(out, [n for n in files[1:] if not n.endswith('.png')] + ['sw.js'])
    return build['version']


# Brotli at its best, from node's zlib (emscripten runs on node, so the web build has it).
BROTLI = """const z = require('zlib'), fs = require('fs');
for (const f of process.argv.slice(1)) {
  const d = fs.readFileSync(f);
  fs.writeFileSync(f + '.br', z.brotliCompressSync(d, {params: {[z.constants.BROTLI_PARAM_QUALITY]: 11,
    [z.constants.BROTLI_PARAM_SIZE_HINT]: d.length}}));
}"""


def precompress(out, names):
    """Writes X.gz (and X.br) beside each file whose own are older than it: a stale one would serve another
    build (the test server, too, takes none older than its file)."""
    node = shutil.which('node')

    def fresh(path, packed):
        return os.path.exists(packed) and os.path.getmtime(packed) >= os.path.getmtime(path)

    paths = [os.path.join(out, n) for n in names]
    for path in paths:
        if not fresh(path, path + '.gz'):
            with open(path, 'rb') as f:
                write(path + '.gz', gzip.compress(f.read(), 9, mtime=0))
    if node:
        stale = [p for p in paths if not fresh(p, p + '.br')]
        if stale:
            subprocess.run([node, '-e', BROTLI, *stale], check=True)
    else:
        for path in paths:
            if os.path.exists(path + '.br'):
                os.remove(path + '.br')


# A JSON string (kept as it is) or a run of whitespace between tokens (dropped).
JSON_TOKEN_GAP = re.compile(r'("(?:[^"\\]|\\.)*")|[ \t\r\n]+')


def packed_content(src, out):
    """Mirrors SRC into OUT as the page packs it; writes only what changed, so an unchanged content folder
    does not relink the page."""
    wanted = set()
    for folder, _, names in os.walk(src):
        for name in names:
            if name == 'README.md':
                continue
            rel = os.path.relpath(os.path.join(folder, name), src)
            wanted.add(rel)
            with open(os.path.join(folder, name), 'rb') as f:
                data = f.read()
            if name.endswith('.json'):
                data = JSON_TOKEN_GAP.sub(lambda m: m.group(1) or '', data.decode('utf-8')).encode('utf-8')
            target = os.path.join(out, rel)
            try:
                with open(target, 'rb') as f:
                    if f.read() == data:
                        continue
            except OSError:
                pass
            os.makedirs(os.path.dirname(target), exist_ok=True)
            write(target, data)
    for folder, _, names in os.walk(out):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.relpath(path, out) not in wanted:
                os.remove(path)


if __name__ == '__main__':
    if len(sys.argv) == 4 and sys.argv[1] == 'content':
        packed_content(sys.argv[2], sys.argv[3])
        sys.exit(0)
    if len(sys.argv) != 3 or sys.argv[1] not in ('icons', 'sw'):
        sys.exit(__doc__)
    os.makedirs(sys.argv[2], exist_ok=True)
    if sys.argv[1] == 'icons':
        icons(sys.argv[2])
    else:
        print('sw.js version ' + service_worker(sys.argv[2]))
