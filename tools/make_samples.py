#!/usr/bin/env python3
"""Builds the compact sample set in test/samples/ with independent encoders.

Encoders: zint (Debian package `zint`) and bwip-js (npm; installed into a temporary
directory, never into the repository). Each encoder renders a symbol, the symbol is
reduced to its module grid, and this script renders the grid again at a chosen module
size with a quiet zone, then applies the variant's transforms (quarter turns, small-angle
rotation, perspective, blur, noise, uneven lighting). Output is 8-bit grayscale PNG.

The manifest test/samples/manifest.jsonl has one line per image:
    {"file": "...", "symbols": [{"format": "Code128", "text": "..."}]}
with `format` the library's format name and `text` the expected Result::text() in the
default (human-readable) text mode.

Usage:  tools/make_samples.py [--out DIR] [--bwip-dir DIR]
Needs only the Python standard library, zint and node/npm. The output is deterministic.

To add samples, append records to SAMPLES below: a Sample with its file name and its
symbols, each a Symbol with the encoder call, the expected results and the rendering
options (see render()).
"""

import argparse
import json
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from dataclasses import dataclass, field
from typing import Callable

# ---------------------------------------------------------------- PNG input/output


def png_read(path):
    """Returns (width, height, rows) with rows as lists of 0..255 gray values."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if interlace:
                raise ValueError(path + ": interlaced PNG not supported")
        elif kind == b"PLTE":
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    bpp = max(1, bits // 8)
    raw = zlib.decompress(idat)
    prev = bytearray(stride)
    rows = []
    for y in range(height):
        off = y * (stride + 1)
        ftype, line = raw[off], bytearray(raw[off + 1 : off + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        samples = []
        if depth < 8:
            for x in range(width):
                bit = x * depth
                samples.append((line[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1))
        else:
            samples = list(line) if depth == 8 else [line[i] for i in range(0, len(line), 2)]
        row = []
        for x in range(width):
            if ctype == 3:
                r, g, b = palette[samples[x]]
                v = (r * 306 + g * 601 + b * 117 + 512) >> 10
            elif ctype == 0:
                v = samples[x] * 255 // ((1 << depth) - 1) if depth < 8 else samples[x]
            elif ctype == 4:
                gray, alpha = samples[2 * x], samples[2 * x + 1]
                v = (gray * alpha + 255 * (255 - alpha)) // 255
            else:
                r, g, b = samples[channels * x : channels * x + 3]
                v = (r * 306 + g * 601 + b * 117 + 512) >> 10
                if ctype == 6:
                    alpha = samples[channels * x + 3]
                    v = (v * alpha + 255 * (255 - alpha)) // 255
            row.append(v)
        rows.append(row)
    return width, height, rows


def png_write(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(max(0, min(255, int(v))) for v in row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


# ---------------------------------------------------------------- encoders


def encode_zint(tmp, args, text):
    """Runs zint and returns the path of its PNG."""
    out = os.path.join(tmp, "zint.png")
    cmd = ["zint", "--notext", "--scale=1", "-o", out] + list(args) + ["-d", text]
    proc = subprocess.run(cmd, capture_output=True, text=True)
    if proc.returncode != 0:
        raise RuntimeError("zint failed for %r: %s" % (text, proc.stderr.strip() or proc.stdout.strip()))
    return out


BWIP_SCRIPT = """
const bwipjs = require(process.argv[2]);
const opts = JSON.parse(process.argv[3]);
bwipjs.toBuffer(opts).then(png => require('fs').writeFileSync(process.argv[4], png))
  .catch(e => { console.error(String(e)); process.exit(1); });
"""


def encode_bwip(tmp, bwip_dir, opts):
    out = os.path.join(tmp, "bwip.png")
    script = os.path.join(tmp, "bwip.js")
    with open(script, "w") as f:
        f.write(BWIP_SCRIPT)
    full = {"scale": 1, "includetext": False}
    full.update(opts)
    module = os.path.join(bwip_dir, "node_modules", "bwip-js")
    subprocess.run(["node", script, module, json.dumps(full), out], check=True)
    return out


def module_grid(path, linear):
    """Reduces an encoder's clean render to its grid of modules (1 = dark)."""
    width, height, rows = png_read(path)
    dark = [[1 if v < 128 else 0 for v in row] for row in rows]
    ys = [y for y in range(height) if any(dark[y])]
    xs = [x for x in range(width) if any(dark[y][x] for y in ys)]
    x0, x1, y0, y1 = xs[0], xs[-1] + 1, ys[0], ys[-1] + 1
    dark = [row[x0:x1] for row in dark[y0:y1]]

    def min_run(lines):
        best = 1 << 30
        for line in lines:
            run = 1
            for i in range(1, len(line) + 1):
                if i < len(line) and line[i] == line[i - 1]:
                    run += 1
                else:
                    best = min(best, run)
                    run = 1
        return best

    if linear:
        row = dark[len(dark) // 2]
        m = min_run([row])
        return [[row[int((i + 0.5) * m)] for i in range(round(len(row) / m))]]
    m = min(min_run(dark), min_run(list(zip(*dark))))
    h, w = round(len(dark) / m), round(len(dark[0]) / m)
    return [[dark[int((j + 0.5) * m)][int((i + 0.5) * m)] for i in range(w)] for j in range(h)]


# ---------------------------------------------------------------- rendering


def render_grid(grid, module, quiet, bar_height=None):
    """Draws a module grid; linear grids (one row) get `bar_height` modules of height."""
    if len(grid) == 1:
        grid = grid * (bar_height or 30)
    qh = quiet if bar_height is None else max(4, quiet // 2)
    w = (len(grid[0]) + 2 * quiet) * module
    h = (len(grid) + 2 * qh) * module
    rows = [[255] * w for _ in range(h)]
    for j, line in enumerate(grid):
        for i, bit in enumerate(line):
            if bit:
                for y in range((j + qh) * module, (j + qh + 1) * module):
                    r = rows[y]
                    for x in range((i + quiet) * module, (i + quiet + 1) * module):
                        r[x] = 0
    return rows


def quarter_turn(rows, degrees):
    for _ in range((degrees // 90) % 4):
        rows = [list(r) for r in zip(*rows[::-1])]  # clockwise
    return rows


def bilinear(rows, x, y, fill=255):
    h, w = len(rows), len(rows[0])
    if x < 0 or y < 0 or x > w - 1 or y > h - 1:
        return fill
    x0, y0 = int(x), int(y)
    x1, y1 = min(x0 + 1, w - 1), min(y0 + 1, h - 1)
    fx, fy = x - x0, y - y0
    top = rows[y0][x0] * (1 - fx) + rows[y0][x1] * fx
    bot = rows[y1][x0] * (1 - fx) + rows[y1][x1] * fx
    return top * (1 - fy) + bot * fy


def rotate(rows, degrees):
    """Rotates by a free angle (clockwise) around the centre onto a canvas that holds it all."""
    a = math.radians(degrees)
    ca, sa = math.cos(a), math.sin(a)
    h, w = len(rows), len(rows[0])
    nw = int(abs(w * ca) + abs(h * sa)) + 2
    nh = int(abs(w * sa) + abs(h * ca)) + 2
    cx, cy, ncx, ncy = (w - 1) / 2, (h - 1) / 2, (nw - 1) / 2, (nh - 1) / 2
    out = []
    for y in range(nh):
        dy = y - ncy
        out.append([bilinear(rows, ca * (x - ncx) + sa * dy + cx, -sa * (x - ncx) + ca * dy + cy) for x in range(nw)])
    return out


def solve_homography(src, dst):
    """3x3 matrix mapping the four points src onto dst (Gaussian elimination)."""
    a = []
    for (x, y), (u, v) in zip(src, dst):
        a.append([x, y, 1, 0, 0, 0, -u * x, -u * y, u])
        a.append([0, 0, 0, x, y, 1, -v * x, -v * y, v])
    n = 8
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(a[r][c]))
        a[c], a[p] = a[p], a[c]
        for r in range(n):
            if r != c:
                f = a[r][c] / a[c][c]
                a[r] = [a[r][k] - f * a[c][k] for k in range(n + 1)]
    h = [a[i][n] / a[i][i] for i in range(n)] + [1.0]
    return [h[0:3], h[3:6], h[6:9]]


def perspective(rows, corners, size):
    """Maps the image onto the quadrilateral `corners` (tl, tr, br, bl) of a canvas of `size`."""
    h, w = len(rows), len(rows[0])
    src = [(0, 0), (w - 1, 0), (w - 1, h - 1), (0, h - 1)]
    m = solve_homography(corners, src)  # canvas -> source
    cw, ch = size
    out = []
    for y in range(ch):
        line = []
        for x in range(cw):
            d = m[2][0] * x + m[2][1] * y + m[2][2]
            sx = (m[0][0] * x + m[0][1] * y + m[0][2]) / d
            sy = (m[1][0] * x + m[1][1] * y + m[1][2]) / d
            line.append(bilinear(rows, sx, sy))
        out.append(line)
    return out


def blur(rows, radius):
    """Box blur (horizontal then vertical) of the given radius."""

    def blur_lines(lines):
        out = []
        for line in lines:
            n = len(line)
            acc = [0.0]
            for v in line:
                acc.append(acc[-1] + v)
            out.append([(acc[min(n, i + radius + 1)] - acc[max(0, i - radius)]) / (min(n, i + radius + 1) - max(0, i - radius)) for i in range(n)])
        return out

    rows = blur_lines(rows)
    return [list(c) for c in zip(*blur_lines([list(c) for c in zip(*rows)]))]


def noise(rows, sigma, seed):
    rnd = random.Random(seed)
    return [[v + rnd.gauss(0, sigma) for v in row] for row in rows]


def lighting(rows, low, high):
    """Uneven illumination: contrast fades from `high` at the top-left to `low` at the bottom-right."""
    h, w = len(rows), len(rows[0])
    out = []
    for y, row in enumerate(rows):
        out.append([])
        for x, v in enumerate(row):
            t = (x / max(1, w - 1) + y / max(1, h - 1)) / 2
            scale = high + (low - high) * t
            out[-1].append(v * scale / 255 + (255 - scale) * 0.3)
    return out


def pad(rows, border, value=255):
    w = len(rows[0]) + 2 * border
    return [[value] * w for _ in range(border)] + [[value] * border + list(r) + [value] * border for r in rows] + [[value] * w for _ in range(border)]


def side_by_side(images, gap):
    """Places images left to right on white, vertically centred."""
    height = max(len(img) for img in images)
    rows = [[] for _ in range(height)]
    for k, img in enumerate(images):
        top = (height - len(img)) // 2
        w = len(img[0])
        for y in range(height):
            rows[y] += ([255] * gap if k else []) + (list(img[y - top]) if top <= y < top + len(img) else [255] * w)
    return rows


def render(grid, module=3, quiet=10, bar_height=None, turn=0, angle=0, persp=None, blur_radius=0, sigma=0, shade=None, seed=1):
    rows = render_grid(grid, module, quiet, bar_height)
    if turn:
        rows = quarter_turn(rows, turn)
    if angle:
        rows = rotate(rows, angle)
    if persp:
        h, w = len(rows), len(rows[0])
        # persp: (dx_tl, dy_tl, dx_tr, dy_tr, dx_br, dy_br, dx_bl, dy_bl) as fractions of the size
        margin = int(0.25 * max(w, h))
        cw, ch = w + 2 * margin, h + 2 * margin
        base = [(margin, margin), (margin + w, margin), (margin + w, margin + h), (margin, margin + h)]
        corners = [(bx + persp[2 * i] * w, by + persp[2 * i + 1] * h) for i, (bx, by) in enumerate(base)]
        rows = perspective(rows, corners, (cw, ch))
    if shade:
        rows = lighting(rows, *shade)
    if blur_radius:
        rows = blur(rows, blur_radius)
    if sigma:
        rows = noise(rows, sigma, seed)
    return rows


# ---------------------------------------------------------------- the sample set


@dataclass(frozen=True)
class Zint:
    """The zint command line `args` on `text`."""

    args: list
    text: str


@dataclass(frozen=True)
class Bwip:
    """bwip-js toBuffer() with these options."""

    options: dict


@dataclass(frozen=True)
class Symbol:
    """One symbol of an image: the encoder call, what the reader gives back as [(format, text)] (the library's
    format name and Result::text() in the default text mode), whether the symbol is reduced to one row of
    modules (linear), and the options of render()."""

    encoder: Zint | Bwip
    expect: list
    linear: bool = False
    render: dict = field(default_factory=dict)


@dataclass(frozen=True)
class Sample:
    """One image of the set: its symbols placed left to right (20 pixels apart), each reduced to its module
    grid and drawn again; with `maxicode` the encoder's own render of the one symbol is used instead (see
    maxicode_rows()); with `generator` an image without any symbol."""

    file: str
    symbols: list = field(default_factory=list)
    maxicode: bool = False
    generator: Callable | None = None

    def expected(self):
        return [{"format": f, "text": t} for s in self.symbols for f, t in s.expect]


def negative_noise():
    rnd = random.Random(11)
    return [[rnd.randrange(256) for _ in range(240)] for _ in range(180)]


def negative_stripes():
    # irregular vertical stripes and a gradient: bar-like but not any symbology
    rnd = random.Random(5)
    widths = [rnd.choice([1, 2, 3, 5, 8, 13]) for _ in range(80)]
    row, dark = [], True
    for w in widths:
        row += [30 if dark else 220] * w
        dark = not dark
    return [[min(255, v + y) for v in row[:320]] for y in range(120)]


def maxicode_rows(png, quiet=10, blur_radius=0, sigma=0, seed=1):
    width, height, rows = png_read(png)
    ys = [y for y in range(height) if min(rows[y]) < 128]
    xs = [x for x in range(width) if any(rows[y][x] < 128 for y in ys)]
    rows = pad([row[xs[0] : xs[-1] + 1] for row in rows[ys[0] : ys[-1] + 1]], quiet)
    if blur_radius:
        rows = blur(rows, blur_radius)
    if sigma:
        rows = noise(rows, sigma, seed)
    return rows


SAMPLES = [
    # Code 128
    Sample("code128-setb-bwip.png", [
        Symbol(Bwip({"bcid": "code128", "text": "Symbra-128 test"}), expect=[("Code128", "Symbra-128 test")],
               linear=True, render={"module": 3}),
    ]),
    Sample("code128-seta-tab.png", [
        Symbol(Zint(["-b", "20", "--esc"], "TAB\\tSEP"), expect=[("Code128", "TAB\tSEP")], linear=True,
               render={"module": 3}),
    ]),
    Sample("code128-setc.png", [
        Symbol(Zint(["-b", "20"], "12345678901234"), expect=[("Code128", "12345678901234")], linear=True,
               render={"module": 2}),
    ]),
    Sample("code128-mixed-bwip.png", [
        Symbol(Bwip({"bcid": "code128", "text": "Order 4711-0815 ok"}), expect=[("Code128", "Order 4711-0815 ok")],
               linear=True, render={"module": 4}),
    ]),
    Sample("code128-gs1.png", [
        Symbol(Zint(["-b", "16", "--gs1parens"], "(01)09521234543213(10)ABC123"),
               expect=[("Code128", "(01)09521234543213(10)ABC123")], linear=True, render={"module": 3}),
    ]),
    Sample("code128-gs1-bwip.png", [
        Symbol(Bwip({"bcid": "gs1-128", "text": "(01)09521234543213(17)271231"}),
               expect=[("Code128", "(01)09521234543213(17)271231")], linear=True, render={"module": 2}),
    ]),
    Sample("code128-rot90.png", [
        Symbol(Zint(["-b", "20"], "ROT90-code128"), expect=[("Code128", "ROT90-code128")], linear=True,
               render={"module": 3, "turn": 90}),
    ]),
    Sample("code128-rot180.png", [
        Symbol(Zint(["-b", "20"], "upside down 180"), expect=[("Code128", "upside down 180")], linear=True,
               render={"module": 3, "turn": 180}),
    ]),
    Sample("code128-rot270.png", [
        Symbol(Bwip({"bcid": "code128", "text": "ROT270 bwip"}), expect=[("Code128", "ROT270 bwip")], linear=True,
               render={"module": 3, "turn": 270}),
    ]),
    Sample("code128-tilt7.png", [
        Symbol(Zint(["-b", "20"], "tilted 7 deg"), expect=[("Code128", "tilted 7 deg")], linear=True,
               render={"module": 4, "angle": 7}),
    ]),
    Sample("code128-noisy.png", [
        Symbol(Zint(["-b", "20"], "noise+blur 2024"), expect=[("Code128", "noise+blur 2024")], linear=True,
               render={"module": 3, "blur_radius": 1, "sigma": 12, "shade": (150, 255)}),
    ]),
    # EAN-13, EAN-8, UPC-A, UPC-E (add-ons are printed but not read with the default add-on policy Skip)
    Sample("ean13-addon5.png", [
        Symbol(Zint(["-b", "13"], "4006381333931+52495"), expect=[("EAN-13", "4006381333931")], linear=True,
               render={"module": 3}),
    ]),
    Sample("ean13-addon2-bwip-rot90.png", [
        Symbol(Bwip({"bcid": "ean13", "text": "5901234123457 12"}), expect=[("EAN-13", "5901234123457")], linear=True,
               render={"module": 3, "turn": 90, "angle": 2}),
    ]),
    Sample("ean13-tilt-noisy.png", [
        Symbol(Zint(["-b", "13"], "9780201379624"), expect=[("EAN-13", "9780201379624")], linear=True,
               render={"module": 3, "bar_height": 20, "angle": 5, "blur_radius": 1, "sigma": 8, "shade": (140, 255), "seed": 3}),
    ]),
    Sample("ean8-bwip.png", [
        Symbol(Bwip({"bcid": "ean8", "text": "96385074"}), expect=[("EAN-8", "96385074")], linear=True,
               render={"module": 3}),
    ]),
    Sample("ean8-rot180.png", [
        Symbol(Zint(["-b", "13"], "5512345"), expect=[("EAN-8", "55123457")], linear=True,
               render={"module": 3, "turn": 180}),
    ]),
    Sample("upca-addon2.png", [
        Symbol(Zint(["-b", "34"], "03600029145+07"), expect=[("UPC-A", "036000291452")], linear=True,
               render={"module": 3}),
    ]),
    Sample("upca-bwip-tilt.png", [
        Symbol(Bwip({"bcid": "upca", "text": "725272730706"}), expect=[("UPC-A", "725272730706")], linear=True,
               render={"module": 3, "angle": -4, "sigma": 8, "seed": 5}),
    ]),
    Sample("upce.png", [
        Symbol(Zint(["-b", "37"], "0123456"), expect=[("UPC-E", "01234565")], linear=True, render={"module": 3}),
    ]),
    Sample("upce-ns1-bwip-rot270.png", [
        Symbol(Bwip({"bcid": "upce", "text": "11234538"}), expect=[("UPC-E", "11234538")], linear=True,
               render={"module": 4, "turn": 270}),
    ]),
    # Code 39
    Sample("code39-plain.png", [
        Symbol(Zint(["-b", "8"], "CODE39 TEST-1"), expect=[("Code39", "CODE39 TEST-1")], linear=True,
               render={"module": 3}),
    ]),
    Sample("code39-check.png", [
        Symbol(Zint(["-b", "8", "--vers=1"], "ABC123"), expect=[("Code39", "ABC123$")], linear=True,
               render={"module": 2}),
    ]),
    Sample("code39-fullascii-bwip.png", [
        Symbol(Bwip({"bcid": "code39ext", "text": "Full ASCII: a+b"}), expect=[("Code39", "Full ASCII: a+b")],
               linear=True, render={"module": 2}),
    ]),
    Sample("code39-rot90.png", [
        Symbol(Bwip({"bcid": "code39", "text": "TURNED 90"}), expect=[("Code39", "TURNED 90")], linear=True,
               render={"module": 3, "turn": 90}),
    ]),
    Sample("code39-tilt5-noisy.png", [
        Symbol(Zint(["-b", "8"], "NOISY"), expect=[("Code39", "NOISY")], linear=True,
               render={"module": 3, "bar_height": 20, "angle": -5, "blur_radius": 1, "sigma": 6, "shade": (160, 255)}),
    ]),
    # Code 93
    Sample("code93-plain.png", [
        Symbol(Zint(["-b", "25"], "CODE 93-X"), expect=[("Code93", "CODE 93-X")], linear=True, render={"module": 3}),
    ]),
    Sample("code93-fullascii-bwip.png", [
        Symbol(Bwip({"bcid": "code93ext", "text": "Hello, World!", "includecheck": True}),
               expect=[("Code93", "Hello, World!")], linear=True, render={"module": 2}),
    ]),
    Sample("code93-rot270.png", [
        Symbol(Zint(["-b", "25"], "Turned 270"), expect=[("Code93", "Turned 270")], linear=True,
               render={"module": 3, "turn": 270}),
    ]),
    Sample("code93-tilt5-noisy.png", [
        Symbol(Bwip({"bcid": "code93", "text": "NOISY93", "includecheck": True}), expect=[("Code93", "NOISY93")],
               linear=True,
               render={"module": 3, "bar_height": 16, "angle": 5, "blur_radius": 1, "sigma": 6, "shade": (160, 255)}),
    ]),
    # Codabar (start and stop characters are kept in the text)
    Sample("codabar-plain.png", [
        Symbol(Zint(["-b", "18"], "A40156B"), expect=[("Codabar", "A40156B")], linear=True, render={"module": 3}),
    ]),
    Sample("codabar-bwip.png", [
        Symbol(Bwip({"bcid": "rationalizedCodabar", "text": "C12-34$56:78D"}), expect=[("Codabar", "C12-34$56:78D")],
               linear=True, render={"module": 2}),
    ]),
    Sample("codabar-rot180.png", [
        Symbol(Zint(["-b", "18"], "D31/7+.5C"), expect=[("Codabar", "D31/7+.5C")], linear=True,
               render={"module": 3, "turn": 180}),
    ]),
    Sample("codabar-tilt8-noisy.png", [
        Symbol(Zint(["-b", "18"], "B9876543A"), expect=[("Codabar", "B9876543A")], linear=True,
               render={"module": 3, "bar_height": 16, "angle": 8, "blur_radius": 1, "sigma": 6, "shade": (160, 255)}),
    ]),
    # ITF (ITF-14 drawn with its bearer box as a two-dimensional grid)
    Sample("itf-plain.png", [
        Symbol(Zint(["-b", "3"], "12345678"), expect=[("ITF", "12345678")], linear=True, render={"module": 3}),
    ]),
    Sample("itf-bwip.png", [
        Symbol(Bwip({"bcid": "interleaved2of5", "text": "0246813579"}), expect=[("ITF", "0246813579")], linear=True,
               render={"module": 2}),
    ]),
    Sample("itf14-bearer.png", [
        Symbol(Zint(["-b", "89"], "1540014128876"), expect=[("ITF", "15400141288763")],
               render={"module": 2, "quiet": 6}),
    ]),
    Sample("itf14-bearer-bwip-rot90.png", [
        Symbol(Bwip({"bcid": "itf14", "text": "0001234560001"}), expect=[("ITF", "00012345600012")],
               render={"module": 2, "quiet": 6, "turn": 90}),
    ]),
    Sample("itf-tilt7-noisy.png", [
        Symbol(Zint(["-b", "3"], "9081726354"), expect=[("ITF", "9081726354")], linear=True,
               render={"module": 3, "bar_height": 16, "angle": -7, "blur_radius": 1, "sigma": 6, "shade": (160, 255)}),
    ]),
    # DataBar, DataBar Expanded, DataBar Limited
    Sample("databar-omni.png", [
        Symbol(Zint(["-b", "29"], "0123456789012"), expect=[("DataBar", "01234567890128")], linear=True,
               render={"module": 3}),
    ]),
    Sample("databar-stacked-rot90.png", [
        Symbol(Zint(["-b", "79"], "0987654321098"), expect=[("DataBar", "09876543210982")],
               render={"module": 3, "quiet": 6, "turn": 90}),
    ]),
    Sample("databar-stackedomni-bwip.png", [
        Symbol(Bwip({"bcid": "databarstackedomni", "text": "(01)09521234543213"}),
               expect=[("DataBar", "09521234543213")], render={"module": 2, "quiet": 6}),
    ]),
    Sample("databar-tilt6-noisy.png", [
        Symbol(Bwip({"bcid": "databaromni", "text": "(01)00012345678905"}), expect=[("DataBar", "00012345678905")],
               linear=True, render={"module": 3, "angle": 6, "blur_radius": 1, "sigma": 8}),
    ]),
    Sample("databarexp-row.png", [
        Symbol(Zint(["-b", "31"], "[01]98898765432106[3202]012345[15]991231"),
               expect=[("DataBarExpanded", "(01)98898765432106(3202)012345(15)991231")], linear=True,
               render={"module": 2}),
    ]),
    Sample("databarexp-stacked-bwip.png", [
        Symbol(Bwip({"bcid": "databarexpandedstacked", "text": "(01)09521234543213(17)271231(10)LOT42", "segments": 4}),
               expect=[("DataBarExpanded", "(01)09521234543213(17)271231(10)LOT42")], render={"module": 2, "quiet": 6}),
    ]),
    Sample("databarexp-rot180-noisy.png", [
        Symbol(Zint(["-b", "31"], "[01]09521234543213[3103]001750"),
               expect=[("DataBarExpanded", "(01)09521234543213(3103)001750")], linear=True,
               render={"module": 2, "turn": 180, "sigma": 8, "shade": (150, 255)}),
    ]),
    Sample("databarltd.png", [
        Symbol(Zint(["-b", "30"], "1987654321098"), expect=[("DataBarLimited", "0119876543210989")], linear=True,
               render={"module": 3}),
    ]),
    Sample("databarltd-rot270-bwip.png", [
        Symbol(Bwip({"bcid": "databarlimited", "text": "(01)01234567890128"}),
               expect=[("DataBarLimited", "0101234567890128")], linear=True, render={"module": 3, "turn": 270}),
    ]),
    Sample("databarltd-tilt5.png", [
        Symbol(Zint(["-b", "30"], "0000123456789"), expect=[("DataBarLimited", "0100001234567895")], linear=True,
               render={"module": 4, "angle": -5, "blur_radius": 1}),
    ]),
    # QR Code
    Sample("qr-v1-L-numeric.png", [
        Symbol(Zint(["-b", "58", "--secure=1", "--vers=1"], "0123456789012345"),
               expect=[("QRCode", "0123456789012345")], render={"module": 4, "quiet": 4}),
    ]),
    Sample("qr-v2-M-alnum.png", [
        Symbol(Zint(["-b", "58", "--secure=2", "--vers=2"], "HELLO SYMBRA $%*+-./:"),
               expect=[("QRCode", "HELLO SYMBRA $%*+-./:")], render={"module": 4, "quiet": 4}),
    ]),
    Sample("qr-v5-Q-byte-bwip.png", [
        Symbol(Bwip({"bcid": "qrcode", "text": "https://example.com/symbra?q=reader&v=5", "eclevel": "Q", "version": "5"}),
               expect=[("QRCode", "https://example.com/symbra?q=reader&v=5")], render={"module": 3, "quiet": 4}),
    ]),
    Sample("qr-v7-H-kanji.png", [
        Symbol(Zint(["-b", "58", "--secure=4", "--vers=7"], "東京都千代田区"), expect=[("QRCode", "東京都千代田区")],
               render={"module": 3, "quiet": 4}),
    ]),
    Sample("qr-eci-utf8.png", [
        Symbol(Zint(["-b", "58", "--eci=26"], "Grüße, Ελλάδα €"), expect=[("QRCode", "Grüße, Ελλάδα €")],
               render={"module": 3, "quiet": 4}),
    ]),
    Sample("qr-v10-M-rot90.png", [
        Symbol(Zint(["-b", "58", "--secure=2", "--vers=10"], "Rotated QR code version 10 with medium error correction level"),
               expect=[("QRCode", "Rotated QR code version 10 with medium error correction level")],
               render={"module": 3, "quiet": 4, "turn": 90}),
    ]),
    Sample("qr-rot23.png", [
        Symbol(Bwip({"bcid": "qrcode", "text": "turned by 23 degrees", "eclevel": "M"}),
               expect=[("QRCode", "turned by 23 degrees")], render={"module": 4, "quiet": 4, "angle": 23}),
    ]),
    Sample("qr-photo-perspective.png", [
        Symbol(Zint(["-b", "58", "--secure=2"], "photo-like perspective render"),
               expect=[("QRCode", "photo-like perspective render")],
               render={"module": 5, "quiet": 4, "persp": (0.08, 0.05, -0.04, 0.12, -0.1, -0.02, 0.05, -0.06), "blur_radius": 1, "sigma": 8, "shade": (120, 255), "seed": 7}),
    ]),
    # Micro QR Code
    Sample("microqr-m1.png", [
        Symbol(Zint(["-b", "97", "--vers=1"], "12345"), expect=[("MicroQRCode", "12345")],
               render={"module": 5, "quiet": 2}),
    ]),
    Sample("microqr-m2-L.png", [
        Symbol(Zint(["-b", "97", "--vers=2", "--secure=1"], "AB-123"), expect=[("MicroQRCode", "AB-123")],
               render={"module": 5, "quiet": 2}),
    ]),
    Sample("microqr-m4-bwip.png", [
        Symbol(Bwip({"bcid": "microqrcode", "text": "micro-qr bytes", "version": "M4"}),
               expect=[("MicroQRCode", "micro-qr bytes")], render={"module": 4, "quiet": 2}),
    ]),
    Sample("microqr-m3-M-rot270.png", [
        Symbol(Zint(["-b", "97", "--vers=3", "--secure=2"], "M3-270"), expect=[("MicroQRCode", "M3-270")],
               render={"module": 4, "quiet": 2, "turn": 270}),
    ]),
    Sample("microqr-photo-perspective.png", [
        Symbol(Zint(["-b", "97", "--vers=4"], "micro QR photo"), expect=[("MicroQRCode", "micro QR photo")],
               render={"module": 6, "quiet": 3, "persp": (0.06, 0.03, -0.03, 0.08, -0.07, -0.02, 0.04, -0.05), "blur_radius": 1, "sigma": 6, "shade": (130, 255), "seed": 11}),
    ]),
    # rMQR Code
    Sample("rmqr-r11x43.png", [
        Symbol(Bwip({"bcid": "rectangularmicroqrcode", "text": "RMQR 123", "version": "R11x43"}),
               expect=[("rMQRCode", "RMQR 123")], render={"module": 4, "quiet": 2}),
    ]),
    Sample("rmqr-zint.png", [
        Symbol(Zint(["-b", "145"], "rectangular micro QR 2"), expect=[("rMQRCode", "rectangular micro QR 2")],
               render={"module": 4, "quiet": 2}),
    ]),
    Sample("rmqr-rot90.png", [
        Symbol(Zint(["-b", "145"], "rMQR quarter turn 0123456789"),
               expect=[("rMQRCode", "rMQR quarter turn 0123456789")], render={"module": 4, "quiet": 2, "turn": 90}),
    ]),
    Sample("rmqr-angle7.png", [
        Symbol(Zint(["-b", "145"], "rMQR turned 7 degrees"), expect=[("rMQRCode", "rMQR turned 7 degrees")],
               render={"module": 5, "quiet": 3, "angle": -7}),
    ]),
    # Data Matrix
    Sample("dm-square-zint.png", [
        Symbol(Zint(["-b", "71", "--square"], "Symbra Data Matrix 2026"),
               expect=[("DataMatrix", "Symbra Data Matrix 2026")], render={"module": 4, "quiet": 2}),
    ]),
    Sample("dm-rect-bwip.png", [
        Symbol(Bwip({"bcid": "datamatrixrectangular", "text": "RECT-DM 12345"}),
               expect=[("DataMatrix", "RECT-DM 12345")], render={"module": 4, "quiet": 2}),
    ]),
    Sample("dm-gs1.png", [
        Symbol(Zint(["-b", "71", "--gs1", "--gs1parens", "--square"], "(01)09501101530003(17)270101(10)LOT42"),
               expect=[("DataMatrix", "(01)09501101530003(17)270101(10)LOT42")], render={"module": 3, "quiet": 2}),
    ]),
    Sample("dm-dmre-zint.png", [
        Symbol(Zint(["-b", "71", "--dmre", "--vers=40"], "DMRE 20x36 extension"),
               expect=[("DataMatrix", "DMRE 20x36 extension")], render={"module": 4, "quiet": 2}),
    ]),
    Sample("dm-rot90.png", [
        Symbol(Zint(["-b", "71", "--vers=10"], "Data Matrix turned by a quarter, 32x32"),
               expect=[("DataMatrix", "Data Matrix turned by a quarter, 32x32")],
               render={"module": 3, "quiet": 2, "turn": 90}),
    ]),
    Sample("dm-tilt-noisy.png", [
        Symbol(Bwip({"bcid": "datamatrix", "text": "tilted 9 degrees with noise"}),
               expect=[("DataMatrix", "tilted 9 degrees with noise")],
               render={"module": 5, "quiet": 3, "angle": 9, "blur_radius": 1, "sigma": 10, "shade": (140, 255), "seed": 5}),
    ]),
    # PDF417
    Sample("pdf417-normal.png", [
        Symbol(Zint(["-b", "55"], "PDF417 sample: normal symbol, 2026"),
               expect=[("PDF417", "PDF417 sample: normal symbol, 2026")], render={"module": 2, "quiet": 4}),
    ]),
    Sample("pdf417-compact-bwip.png", [
        Symbol(Bwip({"bcid": "pdf417compact", "text": "compact PDF417 4711"}),
               expect=[("PDF417", "compact PDF417 4711")], render={"module": 3, "quiet": 4}),
    ]),
    Sample("pdf417-macro.png", [
        Symbol(Zint(["-b", "55", "--structapp=2,3,17"], "macro PDF417 part two of three"),
               expect=[("PDF417", "macro PDF417 part two of three")], render={"module": 2, "quiet": 4}),
    ]),
    Sample("pdf417-rot90-bwip.png", [
        Symbol(Bwip({"bcid": "pdf417", "text": "turned a quarter: 90 degrees"}),
               expect=[("PDF417", "turned a quarter: 90 degrees")], render={"module": 2, "quiet": 4, "turn": 90}),
    ]),
    Sample("pdf417-tilt7-noisy.png", [
        Symbol(Zint(["-b", "55"], "tilted 7 degrees, noise 0123456789"),
               expect=[("PDF417", "tilted 7 degrees, noise 0123456789")],
               render={"module": 2, "quiet": 4, "angle": 7, "blur_radius": 1, "sigma": 6, "shade": (140, 255), "seed": 3}),
    ]),
    # Aztec
    Sample("aztec-compact.png", [
        Symbol(Zint(["-b", "92"], "Symbra Aztec compact"), expect=[("Aztec", "Symbra Aztec compact")],
               render={"module": 4, "quiet": 3}),
    ]),
    Sample("aztec-full-bwip.png", [
        Symbol(Bwip({"bcid": "azteccode", "text": "Full-range Aztec symbol from bwip-js, 0123456789", "format": "full"}),
               expect=[("Aztec", "Full-range Aztec symbol from bwip-js, 0123456789")], render={"module": 3, "quiet": 3}),
    ]),
    Sample("aztec-rune.png", [
        Symbol(Zint(["-b", "128"], "42"), expect=[("Aztec", "042")], render={"module": 5, "quiet": 3}),
    ]),
    Sample("aztec-full-rot90.png", [
        Symbol(Zint(["-b", "92", "--vers=6"], "quarter turn: Aztec 2 layers"),
               expect=[("Aztec", "quarter turn: Aztec 2 layers")], render={"module": 4, "quiet": 3, "turn": 90}),
    ]),
    Sample("aztec-tilted-photo.png", [
        Symbol(Bwip({"bcid": "azteccode", "text": "tilted Aztec, blur and noise"}),
               expect=[("Aztec", "tilted Aztec, blur and noise")],
               render={"module": 4, "quiet": 2, "angle": 11, "persp": (0.05, 0.03, -0.03, 0.06, -0.06, -0.02, 0.03, -0.04), "blur_radius": 1, "sigma": 5, "shade": (130, 255), "seed": 13}),
    ]),
    # Several symbols in one image, placed left to right
    Sample("multi-code128-qr.png", [
        Symbol(Zint(["-b", "20"], "first symbol"), expect=[("Code128", "first symbol")], linear=True,
               render={"module": 2}),
        Symbol(Zint(["-b", "58", "--secure=2"], "second symbol"), expect=[("QRCode", "second symbol")],
               render={"module": 3, "quiet": 4}),
        Symbol(Bwip({"bcid": "code128", "text": "THIRD 3"}), expect=[("Code128", "THIRD 3")], linear=True,
               render={"module": 2, "turn": 90}),
    ]),
    # MaxiCode: hexagonal modules cannot be reduced to a square grid, so the encoder's own render is used
    # (cropped to the symbol, with a new quiet zone), then blurred or noised: `render` holds the options of
    # maxicode_rows().
    Sample("maxicode-mode2-zint.png", [
        Symbol(Zint(["-b", "57", "--mode=2", "--primary=152382802840001", "--scale=0.5"], "Parcel 1Z0000 4951"),
               expect=[("MaxiCode", "152382802<GS>840<GS>001<GS>Parcel 1Z0000 4951")], render={"quiet": 12}),
    ], maxicode=True),
    Sample("maxicode-mode3-bwip.png", [
        Symbol(Bwip({"bcid": "maxicode", "text": "B1050^029056^029999^029Colis bwip", "mode": 3, "parse": True}),
               expect=[("MaxiCode", "B1050 <GS>056<GS>999<GS>Colis bwip")], render={"quiet": 10}),
    ], maxicode=True),
    Sample("maxicode-mode4-noisy.png", [
        Symbol(Zint(["-b", "57", "--mode=4", "--scale=0.5"], "Noisy background, mode 4"),
               expect=[("MaxiCode", "Noisy background, mode 4")], render={"quiet": 30, "sigma": 9, "seed": 4}),
    ], maxicode=True),
    Sample("maxicode-mode4-bwip-blur.png", [
        Symbol(Bwip({"bcid": "maxicode", "text": "Blurred bwip symbol", "mode": 4, "scale": 2}),
               expect=[("MaxiCode", "Blurred bwip symbol")], render={"quiet": 16, "blur_radius": 1}),
    ], maxicode=True),
    # Images without any symbol
    Sample("none-noise.png", generator=negative_noise),
    Sample("none-stripes.png", generator=negative_stripes),
]


def encode(tmp, bwip_dir, encoder):
    if isinstance(encoder, Zint):
        return encode_zint(tmp, encoder.args, encoder.text)
    return encode_bwip(tmp, bwip_dir, encoder.options)


def draw(tmp, bwip_dir, sample):
    """The pixel rows of the sample's image."""
    if sample.generator:
        return sample.generator()
    if sample.maxicode:
        (symbol,) = sample.symbols
        return maxicode_rows(encode(tmp, bwip_dir, symbol.encoder), **symbol.render)
    images = []
    for symbol in sample.symbols:
        opts = dict(symbol.render)
        if symbol.linear:
            opts.setdefault("bar_height", 30)
        images.append(render(module_grid(encode(tmp, bwip_dir, symbol.encoder), symbol.linear), **opts))
    return images[0] if len(images) == 1 else side_by_side(images, gap=20)


# DX film edge samples. No independent encoder of this symbology exists here: the images are rendered by
# the test-only generator test/support/DXFilmEdgeImage.cpp (run the DISABLED_WriteSamples test of
# oned_ODDXFilmEdgeReaderTest with --gtest_also_run_disabled_tests). This script only keeps them listed.
DXFILMEDGE = [
    ("dxfilmedge-frame.png", "115-10/19"),
    ("dxfilmedge-short-rot90.png", "106-5"),
    ("dxfilmedge-half-inverted-skew3.png", "23-3/42A"),
    ("dxfilmedge-negative-skew4.jpg", "88-12/7"),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "test", "samples"))
    parser.add_argument("--bwip-dir", help="directory with node_modules/bwip-js (default: install into a temp dir)")
    parser.add_argument("--only", nargs="*", help="write only these image files (the manifest lists all of them)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    tmp = tempfile.mkdtemp(prefix="symbra-samples-")
    try:
        bwip_dir = args.bwip_dir
        wanted = [s for s in SAMPLES if not args.only or s.file in args.only]
        if bwip_dir is None and any(isinstance(sym.encoder, Bwip) for s in wanted for sym in s.symbols):
            bwip_dir = os.path.join(tmp, "npm")
            os.makedirs(bwip_dir)
            subprocess.run(["npm", "install", "--silent", "--prefix", bwip_dir, "bwip-js"], check=True)
        for sample in wanted:
            rows = draw(tmp, bwip_dir, sample)
            png_write(os.path.join(args.out, sample.file), rows)
            if not sample.generator:
                print(sample.file, len(rows[0]), "x", len(rows), file=sys.stderr)
        with open(os.path.join(args.out, "manifest.jsonl"), "w", encoding="utf-8") as f:
            for sample in SAMPLES:
                f.write(json.dumps({"file": sample.file, "symbols": sample.expected()}, ensure_ascii=False) + "\n")
            for name, text in DXFILMEDGE:
                entry = {"file": name, "symbols": [{"format": "DXFilmEdge", "text": text}]}
                f.write(json.dumps(entry, ensure_ascii=False) + "\n")
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
