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

To add samples, append entries to SAMPLES below: a file name, the encoder call, the
expected symbols and the rendering options (see render()).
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

# Each entry: file, encoder ("zint", args, text) or ("bwip", options), expected symbols
# [(format, text)], whether the symbol is linear, and the rendering options of render().
GS1_128 = "(01)09521234543213(10)ABC123"
SAMPLES = [
    # Code 128
    ("code128-setb-bwip.png", ("bwip", {"bcid": "code128", "text": "Symbra-128 test"}), [("Code128", "Symbra-128 test")], True, {"module": 3}),
    ("code128-seta-tab.png", ("zint", ["-b", "20", "--esc"], "TAB\\tSEP"), [("Code128", "TAB\tSEP")], True, {"module": 3}),
    ("code128-setc.png", ("zint", ["-b", "20"], "12345678901234"), [("Code128", "12345678901234")], True, {"module": 2}),
    ("code128-mixed-bwip.png", ("bwip", {"bcid": "code128", "text": "Order 4711-0815 ok"}), [("Code128", "Order 4711-0815 ok")], True, {"module": 4}),
    ("code128-gs1.png", ("zint", ["-b", "16", "--gs1parens"], GS1_128), [("Code128", GS1_128)], True, {"module": 3}),
    ("code128-gs1-bwip.png", ("bwip", {"bcid": "gs1-128", "text": "(01)09521234543213(17)271231"}), [("Code128", "(01)09521234543213(17)271231")], True, {"module": 2}),
    ("code128-rot90.png", ("zint", ["-b", "20"], "ROT90-code128"), [("Code128", "ROT90-code128")], True, {"module": 3, "turn": 90}),
    ("code128-rot180.png", ("zint", ["-b", "20"], "upside down 180"), [("Code128", "upside down 180")], True, {"module": 3, "turn": 180}),
    ("code128-rot270.png", ("bwip", {"bcid": "code128", "text": "ROT270 bwip"}), [("Code128", "ROT270 bwip")], True, {"module": 3, "turn": 270}),
    ("code128-tilt7.png", ("zint", ["-b", "20"], "tilted 7 deg"), [("Code128", "tilted 7 deg")], True, {"module": 4, "angle": 7}),
    ("code128-noisy.png", ("zint", ["-b", "20"], "noise+blur 2024"), [("Code128", "noise+blur 2024")], True, {"module": 3, "blur_radius": 1, "sigma": 12, "shade": (150, 255)}),
    # EAN-13, EAN-8, UPC-A, UPC-E (add-ons are printed but not read with the default add-on policy Skip)
    ("ean13-addon5.png", ("zint", ["-b", "13"], "4006381333931+52495"), [("EAN-13", "4006381333931")], True, {"module": 3}),
    ("ean13-addon2-bwip-rot90.png", ("bwip", {"bcid": "ean13", "text": "5901234123457 12"}), [("EAN-13", "5901234123457")], True, {"module": 3, "turn": 90, "angle": 2}),
    ("ean13-tilt-noisy.png", ("zint", ["-b", "13"], "9780201379624"), [("EAN-13", "9780201379624")], True, {"module": 3, "bar_height": 20, "angle": 5, "blur_radius": 1, "sigma": 8, "shade": (140, 255), "seed": 3}),
    ("ean8-bwip.png", ("bwip", {"bcid": "ean8", "text": "96385074"}), [("EAN-8", "96385074")], True, {"module": 3}),
    ("ean8-rot180.png", ("zint", ["-b", "13"], "5512345"), [("EAN-8", "55123457")], True, {"module": 3, "turn": 180}),
    ("upca-addon2.png", ("zint", ["-b", "34"], "03600029145+07"), [("UPC-A", "036000291452")], True, {"module": 3}),
    ("upca-bwip-tilt.png", ("bwip", {"bcid": "upca", "text": "725272730706"}), [("UPC-A", "725272730706")], True, {"module": 3, "angle": -4, "sigma": 8, "seed": 5}),
    ("upce.png", ("zint", ["-b", "37"], "0123456"), [("UPC-E", "01234565")], True, {"module": 3}),
    ("upce-ns1-bwip-rot270.png", ("bwip", {"bcid": "upce", "text": "11234538"}), [("UPC-E", "11234538")], True, {"module": 4, "turn": 270}),
    # Code 39
    ("code39-plain.png", ("zint", ["-b", "8"], "CODE39 TEST-1"), [("Code39", "CODE39 TEST-1")], True, {"module": 3}),
    ("code39-check.png", ("zint", ["-b", "8", "--vers=1"], "ABC123"), [("Code39", "ABC123$")], True, {"module": 2}),
    ("code39-fullascii-bwip.png", ("bwip", {"bcid": "code39ext", "text": "Full ASCII: a+b"}), [("Code39", "Full ASCII: a+b")], True, {"module": 2}),
    ("code39-rot90.png", ("bwip", {"bcid": "code39", "text": "TURNED 90"}), [("Code39", "TURNED 90")], True, {"module": 3, "turn": 90}),
    ("code39-tilt5-noisy.png", ("zint", ["-b", "8"], "NOISY"), [("Code39", "NOISY")], True, {"module": 3, "bar_height": 20, "angle": -5, "blur_radius": 1, "sigma": 6, "shade": (160, 255)}),
    # Code 93
    ("code93-plain.png", ("zint", ["-b", "25"], "CODE 93-X"), [("Code93", "CODE 93-X")], True, {"module": 3}),
    ("code93-fullascii-bwip.png", ("bwip", {"bcid": "code93ext", "text": "Hello, World!", "includecheck": True}), [("Code93", "Hello, World!")], True, {"module": 2}),
    ("code93-rot270.png", ("zint", ["-b", "25"], "Turned 270"), [("Code93", "Turned 270")], True, {"module": 3, "turn": 270}),
    ("code93-tilt5-noisy.png", ("bwip", {"bcid": "code93", "text": "NOISY93", "includecheck": True}), [("Code93", "NOISY93")], True, {"module": 3, "bar_height": 16, "angle": 5, "blur_radius": 1, "sigma": 6, "shade": (160, 255)}),
    # Codabar (start and stop characters are kept in the text)
    ("codabar-plain.png", ("zint", ["-b", "18"], "A40156B"), [("Codabar", "A40156B")], True, {"module": 3}),
    ("codabar-bwip.png", ("bwip", {"bcid": "rationalizedCodabar", "text": "C12-34$56:78D"}), [("Codabar", "C12-34$56:78D")], True, {"module": 2}),
    ("codabar-rot180.png", ("zint", ["-b", "18"], "D31/7+.5C"), [("Codabar", "D31/7+.5C")], True, {"module": 3, "turn": 180}),
    ("codabar-tilt8-noisy.png", ("zint", ["-b", "18"], "B9876543A"), [("Codabar", "B9876543A")], True, {"module": 3, "bar_height": 16, "angle": 8, "blur_radius": 1, "sigma": 6, "shade": (160, 255)}),
    # ITF (ITF-14 drawn with its bearer box as a two-dimensional grid)
    ("itf-plain.png", ("zint", ["-b", "3"], "12345678"), [("ITF", "12345678")], True, {"module": 3}),
    ("itf-bwip.png", ("bwip", {"bcid": "interleaved2of5", "text": "0246813579"}), [("ITF", "0246813579")], True, {"module": 2}),
    ("itf14-bearer.png", ("zint", ["-b", "89"], "1540014128876"), [("ITF", "15400141288763")], False, {"module": 2, "quiet": 6}),
    ("itf14-bearer-bwip-rot90.png", ("bwip", {"bcid": "itf14", "text": "0001234560001"}), [("ITF", "00012345600012")], False, {"module": 2, "quiet": 6, "turn": 90}),
    ("itf-tilt7-noisy.png", ("zint", ["-b", "3"], "9081726354"), [("ITF", "9081726354")], True, {"module": 3, "bar_height": 16, "angle": -7, "blur_radius": 1, "sigma": 6, "shade": (160, 255)}),
    # DataBar, DataBar Expanded, DataBar Limited
    ("databar-omni.png", ("zint", ["-b", "29"], "0123456789012"), [("DataBar", "01234567890128")], True, {"module": 3}),
    ("databar-stacked-rot90.png", ("zint", ["-b", "79"], "0987654321098"), [("DataBar", "09876543210982")], False, {"module": 3, "quiet": 6, "turn": 90}),
    ("databar-stackedomni-bwip.png", ("bwip", {"bcid": "databarstackedomni", "text": "(01)09521234543213"}), [("DataBar", "09521234543213")], False, {"module": 2, "quiet": 6}),
    ("databar-tilt6-noisy.png", ("bwip", {"bcid": "databaromni", "text": "(01)00012345678905"}), [("DataBar", "00012345678905")], True, {"module": 3, "angle": 6, "blur_radius": 1, "sigma": 8}),
    ("databarexp-row.png", ("zint", ["-b", "31"], "[01]98898765432106[3202]012345[15]991231"), [("DataBarExpanded", "(01)98898765432106(3202)012345(15)991231")], True, {"module": 2}),
    ("databarexp-stacked-bwip.png", ("bwip", {"bcid": "databarexpandedstacked", "text": "(01)09521234543213(17)271231(10)LOT42", "segments": 4}), [("DataBarExpanded", "(01)09521234543213(17)271231(10)LOT42")], False, {"module": 2, "quiet": 6}),
    ("databarexp-rot180-noisy.png", ("zint", ["-b", "31"], "[01]09521234543213[3103]001750"), [("DataBarExpanded", "(01)09521234543213(3103)001750")], True, {"module": 2, "turn": 180, "sigma": 8, "shade": (150, 255)}),
    ("databarltd.png", ("zint", ["-b", "30"], "1987654321098"), [("DataBarLimited", "0119876543210989")], True, {"module": 3}),
    ("databarltd-rot270-bwip.png", ("bwip", {"bcid": "databarlimited", "text": "(01)01234567890128"}), [("DataBarLimited", "0101234567890128")], True, {"module": 3, "turn": 270}),
    ("databarltd-tilt5.png", ("zint", ["-b", "30"], "0000123456789"), [("DataBarLimited", "0100001234567895")], True, {"module": 4, "angle": -5, "blur_radius": 1}),
    # QR Code
    ("qr-v1-L-numeric.png", ("zint", ["-b", "58", "--secure=1", "--vers=1"], "0123456789012345"), [("QRCode", "0123456789012345")], False, {"module": 4, "quiet": 4}),
    ("qr-v2-M-alnum.png", ("zint", ["-b", "58", "--secure=2", "--vers=2"], "HELLO SYMBRA $%*+-./:"), [("QRCode", "HELLO SYMBRA $%*+-./:")], False, {"module": 4, "quiet": 4}),
    ("qr-v5-Q-byte-bwip.png", ("bwip", {"bcid": "qrcode", "text": "https://example.com/symbra?q=reader&v=5", "eclevel": "Q", "version": "5"}), [("QRCode", "https://example.com/symbra?q=reader&v=5")], False, {"module": 3, "quiet": 4}),
    ("qr-v7-H-kanji.png", ("zint", ["-b", "58", "--secure=4", "--vers=7"], "東京都千代田区"), [("QRCode", "東京都千代田区")], False, {"module": 3, "quiet": 4}),
    ("qr-eci-utf8.png", ("zint", ["-b", "58", "--eci=26"], "Grüße, Ελλάδα €"), [("QRCode", "Grüße, Ελλάδα €")], False, {"module": 3, "quiet": 4}),
    ("qr-v10-M-rot90.png", ("zint", ["-b", "58", "--secure=2", "--vers=10"], "Rotated QR code version 10 with medium error correction level"), [("QRCode", "Rotated QR code version 10 with medium error correction level")], False, {"module": 3, "quiet": 4, "turn": 90}),
    ("qr-rot23.png", ("bwip", {"bcid": "qrcode", "text": "turned by 23 degrees", "eclevel": "M"}), [("QRCode", "turned by 23 degrees")], False, {"module": 4, "quiet": 4, "angle": 23}),
    ("qr-photo-keystone.png", ("zint", ["-b", "58", "--secure=2"], "photo-like perspective render"), [("QRCode", "photo-like perspective render")], False,
     {"module": 5, "quiet": 4, "persp": (0.08, 0.05, -0.04, 0.12, -0.10, -0.02, 0.05, -0.06), "blur_radius": 1, "sigma": 8, "shade": (120, 255), "seed": 7}),
    # Micro QR Code
    ("microqr-m1.png", ("zint", ["-b", "97", "--vers=1"], "12345"), [("MicroQRCode", "12345")], False, {"module": 5, "quiet": 2}),
    ("microqr-m2-L.png", ("zint", ["-b", "97", "--vers=2", "--secure=1"], "AB-123"), [("MicroQRCode", "AB-123")], False, {"module": 5, "quiet": 2}),
    ("microqr-m4-bwip.png", ("bwip", {"bcid": "microqrcode", "text": "micro-qr bytes", "version": "M4"}), [("MicroQRCode", "micro-qr bytes")], False, {"module": 4, "quiet": 2}),
    ("microqr-m3-M-rot270.png", ("zint", ["-b", "97", "--vers=3", "--secure=2"], "M3-270"), [("MicroQRCode", "M3-270")], False, {"module": 4, "quiet": 2, "turn": 270}),
    ("microqr-photo-keystone.png", ("zint", ["-b", "97", "--vers=4"], "micro QR photo"), [("MicroQRCode", "micro QR photo")], False,
     {"module": 6, "quiet": 3, "persp": (0.06, 0.03, -0.03, 0.08, -0.07, -0.02, 0.04, -0.05), "blur_radius": 1, "sigma": 6, "shade": (130, 255), "seed": 11}),
    # rMQR Code
    ("rmqr-r11x43.png", ("bwip", {"bcid": "rectangularmicroqrcode", "text": "RMQR 123", "version": "R11x43"}), [("rMQRCode", "RMQR 123")], False, {"module": 4, "quiet": 2}),
    ("rmqr-zint.png", ("zint", ["-b", "145"], "rectangular micro QR 2"), [("rMQRCode", "rectangular micro QR 2")], False, {"module": 4, "quiet": 2}),
    ("rmqr-rot90.png", ("zint", ["-b", "145"], "rMQR quarter turn 0123456789"), [("rMQRCode", "rMQR quarter turn 0123456789")], False, {"module": 4, "quiet": 2, "turn": 90}),
    ("rmqr-angle7.png", ("zint", ["-b", "145"], "rMQR turned 7 degrees"), [("rMQRCode", "rMQR turned 7 degrees")], False, {"module": 5, "quiet": 3, "angle": -7}),
    # Data Matrix
    ("dm-square-zint.png", ("zint", ["-b", "71", "--square"], "Symbra Data Matrix 2026"), [("DataMatrix", "Symbra Data Matrix 2026")], False, {"module": 4, "quiet": 2}),
    ("dm-rect-bwip.png", ("bwip", {"bcid": "datamatrixrectangular", "text": "RECT-DM 12345"}), [("DataMatrix", "RECT-DM 12345")], False, {"module": 4, "quiet": 2}),
    ("dm-gs1.png", ("zint", ["-b", "71", "--gs1", "--gs1parens", "--square"], "(01)09501101530003(17)270101(10)LOT42"), [("DataMatrix", "(01)09501101530003(17)270101(10)LOT42")], False, {"module": 3, "quiet": 2}),
    ("dm-dmre-zint.png", ("zint", ["-b", "71", "--dmre", "--vers=40"], "DMRE 20x36 extension"), [("DataMatrix", "DMRE 20x36 extension")], False, {"module": 4, "quiet": 2}),
    ("dm-rot90.png", ("zint", ["-b", "71", "--vers=10"], "Data Matrix turned by a quarter, 32x32"), [("DataMatrix", "Data Matrix turned by a quarter, 32x32")], False, {"module": 3, "quiet": 2, "turn": 90}),
    ("dm-tilt-noisy.png", ("bwip", {"bcid": "datamatrix", "text": "tilted 9 degrees with noise"}), [("DataMatrix", "tilted 9 degrees with noise")], False,
     {"module": 5, "quiet": 3, "angle": 9, "blur_radius": 1, "sigma": 10, "shade": (140, 255), "seed": 5}),
    # PDF417
    ("pdf417-normal.png", ("zint", ["-b", "55"], "PDF417 sample: normal symbol, 2026"), [("PDF417", "PDF417 sample: normal symbol, 2026")], False, {"module": 2, "quiet": 4}),
    ("pdf417-compact-bwip.png", ("bwip", {"bcid": "pdf417compact", "text": "compact PDF417 4711"}), [("PDF417", "compact PDF417 4711")], False, {"module": 3, "quiet": 4}),
    ("pdf417-macro.png", ("zint", ["-b", "55", "--structapp=2,3,17"], "macro PDF417 part two of three"), [("PDF417", "macro PDF417 part two of three")], False, {"module": 2, "quiet": 4}),
    ("pdf417-rot90-bwip.png", ("bwip", {"bcid": "pdf417", "text": "turned a quarter: 90 degrees"}), [("PDF417", "turned a quarter: 90 degrees")], False, {"module": 2, "quiet": 4, "turn": 90}),
    ("pdf417-tilt7-noisy.png", ("zint", ["-b", "55"], "tilted 7 degrees, noise 0123456789"), [("PDF417", "tilted 7 degrees, noise 0123456789")], False,
     {"module": 2, "quiet": 4, "angle": 7, "blur_radius": 1, "sigma": 6, "shade": (140, 255), "seed": 3}),
    # Aztec
    ("aztec-compact.png", ("zint", ["-b", "92"], "Symbra Aztec compact"), [("Aztec", "Symbra Aztec compact")], False, {"module": 4, "quiet": 3}),
    ("aztec-full-bwip.png", ("bwip", {"bcid": "azteccode", "text": "Full-range Aztec symbol from bwip-js, 0123456789", "format": "full"}), [("Aztec", "Full-range Aztec symbol from bwip-js, 0123456789")], False, {"module": 3, "quiet": 3}),
    ("aztec-rune.png", ("zint", ["-b", "128"], "42"), [("Aztec", "042")], False, {"module": 5, "quiet": 3}),
    ("aztec-full-rot90.png", ("zint", ["-b", "92", "--vers=6"], "quarter turn: Aztec 2 layers"), [("Aztec", "quarter turn: Aztec 2 layers")], False, {"module": 4, "quiet": 3, "turn": 90}),
    ("aztec-tilted-photo.png", ("bwip", {"bcid": "azteccode", "text": "tilted Aztec, blur and noise"}), [("Aztec", "tilted Aztec, blur and noise")], False,
     {"module": 4, "quiet": 2, "angle": 11, "persp": (0.05, 0.03, -0.03, 0.06, -0.06, -0.02, 0.03, -0.04), "blur_radius": 1, "sigma": 5, "shade": (130, 255), "seed": 13}),
]

# Several symbols in one image: (file, [(encoder, symbols, linear, options)], placed left to right)
COMPOSITES = [
    ("multi-code128-qr.png", [
        (("zint", ["-b", "20"], "first symbol"), [("Code128", "first symbol")], True, {"module": 2}),
        (("zint", ["-b", "58", "--secure=2"], "second symbol"), [("QRCode", "second symbol")], False, {"module": 3, "quiet": 4}),
        (("bwip", {"bcid": "code128", "text": "THIRD 3"}), [("Code128", "THIRD 3")], True, {"module": 2, "turn": 90}),
    ]),
]

# Images without any symbol: (file, generator)


def negative_noise():
    rnd = random.Random(11)
    return [[rnd.randrange(256) for _ in range(240)] for _ in range(180)]


# MaxiCode: hexagonal modules cannot be reduced to a square grid, so the encoder's own render is used
# (cropped to the symbol, with a new quiet zone), then blurred or noised.
# Each entry: file, encoder call, expected symbols, options of maxicode_rows().
MAXICODES = [
    ("maxicode-mode2-zint.png", ("zint", ["-b", "57", "--mode=2", "--primary=152382802840001", "--scale=0.5"], "Parcel 1Z0000 4951"),
     [("MaxiCode", "152382802<GS>840<GS>001<GS>Parcel 1Z0000 4951")], {"quiet": 12}),
    ("maxicode-mode3-bwip.png", ("bwip", {"bcid": "maxicode", "text": "B1050^029056^029999^029Colis bwip", "mode": 3, "parse": True}),
     [("MaxiCode", "B1050 <GS>056<GS>999<GS>Colis bwip")], {"quiet": 10}),
    ("maxicode-mode4-noisy.png", ("zint", ["-b", "57", "--mode=4", "--scale=0.5"], "Noisy background, mode 4"),
     [("MaxiCode", "Noisy background, mode 4")], {"quiet": 30, "sigma": 9, "seed": 4}),
    ("maxicode-mode4-bwip-blur.png", ("bwip", {"bcid": "maxicode", "text": "Blurred bwip symbol", "mode": 4, "scale": 2}),
     [("MaxiCode", "Blurred bwip symbol")], {"quiet": 16, "blur_radius": 1}),
]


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


def negative_stripes():
    # irregular vertical stripes and a gradient: bar-like but not any symbology
    rnd = random.Random(5)
    widths = [rnd.choice([1, 2, 3, 5, 8, 13]) for _ in range(80)]
    row, dark = [], True
    for w in widths:
        row += [30 if dark else 220] * w
        dark = not dark
    return [[min(255, v + y) for v in row[:320]] for y in range(120)]


# DX film edge samples. No independent encoder of this symbology exists here: the images are rendered by
# the test-only generator test/support/DXFilmEdgeImage.cpp (run the DISABLED_WriteSamples test of
# oned_ODDXFilmEdgeReaderTest with --gtest_also_run_disabled_tests). This script only keeps them listed.
DXFILMEDGE = [
    ("dxfilmedge-frame.png", "115-10/19"),
    ("dxfilmedge-short-rot90.png", "106-5"),
    ("dxfilmedge-half-inverted-skew3.png", "23-3/42A"),
    ("dxfilmedge-negative-skew4.jpg", "88-12/7"),
]

NEGATIVES = [("none-noise.png", negative_noise), ("none-stripes.png", negative_stripes)]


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
        wanted = (lambda name: name in args.only) if args.only else (lambda name: True)
        uses_bwip = any(enc[0] == "bwip" and wanted(name) for name, enc, _, _, _ in SAMPLES) or any(
            enc[0] == "bwip" and wanted(name) for name, parts in COMPOSITES for enc, _, _, _ in parts) or any(
            enc[0] == "bwip" and wanted(name) for name, enc, _, _ in MAXICODES)
        if bwip_dir is None and uses_bwip:
            bwip_dir = os.path.join(tmp, "npm")
            os.makedirs(bwip_dir)
            subprocess.run(["npm", "install", "--silent", "--prefix", bwip_dir, "bwip-js"], check=True)
        manifest = []
        for name, enc, symbols, linear, opts in SAMPLES:
            if not wanted(name):
                manifest.append({"file": name, "symbols": [{"format": f, "text": t} for f, t in symbols]})
                continue
            if enc[0] == "zint":
                png = encode_zint(tmp, enc[1], enc[2])
            else:
                png = encode_bwip(tmp, bwip_dir, enc[1])
            grid = module_grid(png, linear)
            opts = dict(opts)
            if linear:
                opts.setdefault("bar_height", 30)
            rows = render(grid, **opts)
            png_write(os.path.join(args.out, name), rows)
            manifest.append({"file": name, "symbols": [{"format": f, "text": t} for f, t in symbols]})
            print(name, len(rows[0]), "x", len(rows), file=sys.stderr)
        for name, parts in COMPOSITES:
            if not wanted(name):
                manifest.append({"file": name, "symbols": [{"format": f, "text": t} for _, syms, _, _ in parts for f, t in syms]})
                continue
            images, symbols = [], []
            for enc, syms, linear, opts in parts:
                png = encode_zint(tmp, enc[1], enc[2]) if enc[0] == "zint" else encode_bwip(tmp, bwip_dir, enc[1])
                opts = dict(opts)
                if linear:
                    opts.setdefault("bar_height", 30)
                images.append(render(module_grid(png, linear), **opts))
                symbols += syms
            rows = side_by_side(images, gap=20)
            png_write(os.path.join(args.out, name), rows)
            manifest.append({"file": name, "symbols": [{"format": f, "text": t} for f, t in symbols]})
            print(name, len(rows[0]), "x", len(rows), file=sys.stderr)
        for name, enc, symbols, opts in MAXICODES:
            if wanted(name):
                png = encode_zint(tmp, enc[1], enc[2]) if enc[0] == "zint" else encode_bwip(tmp, bwip_dir, enc[1])
                rows = maxicode_rows(png, **opts)
                png_write(os.path.join(args.out, name), rows)
                print(name, len(rows[0]), "x", len(rows), file=sys.stderr)
            manifest.append({"file": name, "symbols": [{"format": f, "text": t} for f, t in symbols]})
        for name, gen in NEGATIVES:
            if wanted(name):
                png_write(os.path.join(args.out, name), gen())
            manifest.append({"file": name, "symbols": []})
        for name, text in DXFILMEDGE:
            manifest.append({"file": name, "symbols": [{"format": "DXFilmEdge", "text": text}]})
        with open(os.path.join(args.out, "manifest.jsonl"), "w", encoding="utf-8") as f:
            for entry in manifest:
                f.write(json.dumps(entry, ensure_ascii=False) + "\n")
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
