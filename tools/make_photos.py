#!/usr/bin/python3
"""Builds photo-like test images: symbols from an independent encoder in camera-like scenes.

Each symbol is encoded by zint (Debian package `zint`), reduced to its module grid (MaxiCode: the encoder's
own render of its hexagons) with the helpers of tools/make_samples.py, and printed onto a label or a flyer
with textured paper, printed clutter (text-like strokes, boxes, header bars, borders) on a cardboard or
table background. The scene is then photographed: keystone perspective or a cylinder warp (a label on a
bottle), uneven light and shadows, glare and bright spots, defocus (Gaussian or disc) or motion blur, print
damage, sensor noise and JPEG compression at quality 40-85. Symbols sit at realistic scales: QR-like codes
at 2-8 px modules, PDF417 at 1.5-2.2 px modules on shipping labels in 2000-3400 px wide photos, MaxiCode
on parcel labels turned by any angle.

Every image gets one main stress (its variant, in the file name) on top of mild common ones (small tilt,
light gradient, noise, JPEG).

Two modes:
  tools/make_photos.py --out DIR [--count N] [--seed S] [--jobs J]
      an evaluation folder: DIR/<format>/d_<format>_<nnn>_<variant>.jpg and DIR/manifest.jsonl, the layout
      read by bench/matrix_read_rates.py and bench/read_rates.py (N images per matrix format, N/5 per
      linear one).
  tools/make_photos.py --out DIR --clean [--count N] [--seed S]
      the same symbols drawn flat on white (PNG), to check that each one reads in principle.
  tools/make_photos.py --samples [--symbra PATH]
      the compact committed set test/samples/photo/ (a fixed list of scenes). Each manifest line carries
      "read": true|false, measured with the symbra tool given (default build/release/app/symbra), so that
      test/PhotoSamplesTest.cpp documents which ones are read.

Manifest lines: {"file": ..., "symbols": [{"format": ..., "text": ...}], "generator": ..., "variant": ...}
with the library's format names and the expected Result::text() in the default text mode.

Needs Debian's python3 with numpy and PIL, and zint. The output is deterministic for a given --seed.
"""

import argparse
import json
import math
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_samples  # noqa: E402  (zint driver and module-grid extraction)

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)

MATRIX = ["QRCode", "MicroQRCode", "rMQRCode", "Aztec", "DataMatrix", "PDF417", "MaxiCode"]
LINEAR = ["Code128", "EAN-13"]
VARIANTS = ["clutter", "keystone", "cylinder", "glare", "spots", "shadow", "defocus", "motion", "noise", "damage",
            "small"]
SHORT = {"QRCode": "qrcode", "MicroQRCode": "microqr", "rMQRCode": "rmqr", "Aztec": "aztec",
         "DataMatrix": "datamatrix", "PDF417": "pdf417", "MaxiCode": "maxicode", "Code128": "code128",
         "EAN-13": "ean13"}

WORDS = ("anchor basalt cobalt delta ember fjord glacier harbor indigo jasper kelp lichen meadow nectar onyx "
         "pebble quartz reef summit thistle umber violet willow yonder zinnia parcel route depot north south "
         "order item batch lot serial").split()


def zint_version():
    out = subprocess.run(["zint", "--version"], capture_output=True, text=True).stdout
    return "zint " + out.split()[-1] if out else "zint"


# ---------------------------------------------------------------- payloads


def word_text(rng, n_min, n_max):
    words = [WORDS[rng.integers(len(WORDS))] for _ in range(rng.integers(n_min, n_max + 1))]
    return " ".join(w.capitalize() if rng.random() < 0.3 else w for w in words)


def alnum(rng, n, chars="ABCDEFGHJKLMNPQRSTUVWXYZ0123456789"):
    return "".join(chars[rng.integers(len(chars))] for _ in range(n))


def digits(rng, n):
    return "".join(str(rng.integers(10)) for _ in range(n))


def ean13_check(d12):
    s = sum(int(c) * (3 if i % 2 else 1) for i, c in enumerate(d12))
    return d12 + str((10 - s % 10) % 10)


def payload(rng, fmt):
    """(zint arguments, input text, expected text, description) of a random symbol of the format."""
    if fmt == "QRCode":
        kind = rng.integers(3)
        if kind == 0:
            text = "https://example.com/%s/%s" % (alnum(rng, 4).lower(), alnum(rng, int(rng.integers(6, 40))).lower())
        elif kind == 1:
            text = word_text(rng, 2, 14)
        else:
            text = "SN %s-%s" % (alnum(rng, 6), digits(rng, int(rng.integers(6, 20))))
        ec = int(rng.integers(1, 5))
        return ["-b", "58", "--secure=%d" % ec], text, text, "ec%s" % "LMQH"[ec - 1]
    if fmt == "MicroQRCode":
        text = digits(rng, int(rng.integers(5, 20))) if rng.random() < 0.4 else alnum(rng, int(rng.integers(4, 12)))
        return ["-b", "97"], text, text, ""
    if fmt == "rMQRCode":
        text = alnum(rng, int(rng.integers(6, 24))) if rng.random() < 0.5 else word_text(rng, 1, 4)
        return ["-b", "145"], text, text, ""
    if fmt == "Aztec":
        text = word_text(rng, 1, 12) if rng.random() < 0.6 else "%s/%s" % (alnum(rng, 8), digits(rng, 10))
        return ["-b", "92"], text, text, ""
    if fmt == "DataMatrix":
        text = word_text(rng, 1, 8) if rng.random() < 0.5 else "LOT%s EXP%s SN%s" % (alnum(rng, 6), digits(rng, 6), alnum(rng, 8))
        square = rng.random() < 0.75
        return ["-b", "71"] + (["--square"] if square else []), text, text, "square" if square else "rect"
    if fmt == "PDF417":
        text = "SHIP TO: %s %s, %s %s %s TRK 1Z%s WT %d.%d LB REF %s" % (
            word_text(rng, 2, 3).upper(), digits(rng, 4), word_text(rng, 1, 2).upper(), alnum(rng, 2, "ABCDEFGHIJKLMNOPRSTUVWXYZ"),
            digits(rng, 5), alnum(rng, 16), rng.integers(1, 70), rng.integers(10), alnum(rng, int(rng.integers(6, 60))))
        args = ["-b", "55"]
        if rng.random() < 0.5:
            args.append("--cols=%d" % rng.integers(6, 14))
        return args, text, text, "ec auto"
    if fmt == "MaxiCode":
        second = word_text(rng, 2, 7)
        mode = int(rng.choice([2, 3, 4]))
        country, service = digits(rng, 3), digits(rng, 3)
        if mode == 2:
            post = digits(rng, 9)
            return (["-b", "57", "--mode=2", "--primary=%s%s%s" % (post, country, service)], second,
                    "%s<GS>%s<GS>%s<GS>%s" % (post, country, service, second), "mode2")
        if mode == 3:
            post = alnum(rng, 6)
            return (["-b", "57", "--mode=3", "--primary=%s%s%s" % (post, country, service)], second,
                    "%s<GS>%s<GS>%s<GS>%s" % (post, country, service, second), "mode3")
        return ["-b", "57", "--mode=4"], second, second, "mode4"
    if fmt == "Code128":
        text = "%s%s" % (alnum(rng, 3), digits(rng, int(rng.integers(6, 14))))
        return ["-b", "20"], text, text, ""
    if fmt == "EAN-13":
        d = ean13_check(str(rng.integers(1, 10)) + digits(rng, 11))  # a leading 0 would make it a UPC-A
        return ["-b", "13"], d[:12], d, ""
    raise ValueError(fmt)


# ---------------------------------------------------------------- symbol ink


def grid_ink(grid, module, quiet, bar_height=None):
    """Anti-aliased ink coverage (1 = ink) of a module grid at a fractional module size in pixels."""
    g = np.array(grid, dtype=np.uint8)
    if g.shape[0] == 1:
        g = np.repeat(g, bar_height, axis=0)
    g = np.pad(g, ((quiet if bar_height is None else 3, quiet if bar_height is None else 3), (quiet, quiet)))
    s = 8
    big = np.repeat(np.repeat(g * 255, s, axis=0), s, axis=1).astype(np.uint8)
    w, h = max(1, round(g.shape[1] * module)), max(1, round(g.shape[0] * module))
    return np.asarray(Image.fromarray(big).resize((w, h), Image.BOX), dtype=np.float32) / 255


def maxicode_ink(png, width):
    """MaxiCode from the encoder's own render, cropped and scaled so that the symbol is `width` pixels wide
    (30 modules), with a quiet zone of one module."""
    im = Image.open(png).convert("L")
    a = np.asarray(im) < 128
    ys, xs = np.nonzero(a)
    im = im.crop((xs.min(), ys.min(), xs.max() + 1, ys.max() + 1))
    h = round(width * im.size[1] / im.size[0])
    ink = 1 - np.asarray(im.resize((max(1, round(width)), max(1, h)), Image.LANCZOS), dtype=np.float32) / 255
    q = max(2, round(width / 30))
    return np.pad(np.clip(ink, 0, 1), q)


def make_symbol(tmp, rng, fmt, variant, small_module=False):
    """(ink, expected symbol, description) of a random symbol of the format at a realistic scale."""
    args, text, expect, desc = payload(rng, fmt)
    png = make_samples.encode_zint(tmp, args, text)
    if fmt == "MaxiCode":
        width = rng.uniform(120, 160) if small_module else rng.uniform(150, 280)
        ink = maxicode_ink(png, width)
        return ink, {"format": fmt, "text": expect}, "%s m=%.1fpx" % (desc, width / 30)
    linear = fmt in LINEAR
    grid = make_samples.module_grid(png, linear)
    if fmt == "PDF417":
        module = rng.uniform(1.5, 1.7) if small_module else rng.uniform(1.5, 2.2)
        quiet = 2
    elif linear:
        module = rng.uniform(1.3, 1.7) if small_module else rng.uniform(1.6, 3.2)
        quiet = 10
    else:
        module = rng.uniform(2.0, 2.8) if small_module else rng.uniform(2.5, 8.0)
        quiet = {"QRCode": 4, "MicroQRCode": 2, "rMQRCode": 2}.get(fmt, 2)
    ink = grid_ink(grid, module, quiet, bar_height=int(rng.integers(25, 45)) if linear else None)
    return ink, {"format": fmt, "text": expect}, " ".join(x for x in (desc, "m=%.2fpx" % module) if x)


# ---------------------------------------------------------------- textures and clutter


def smooth_noise(rng, h, w, scale):
    """Low-frequency noise in [-1, 1] with features about `scale` pixels large."""
    gh, gw = max(2, int(h / scale) + 2), max(2, int(w / scale) + 2)
    small = rng.standard_normal((gh, gw)).astype(np.float32)
    img = Image.fromarray(small, mode="F").resize((w, h), Image.BICUBIC)
    a = np.asarray(img, dtype=np.float32)
    return a / (np.abs(a).max() + 1e-6)


def paper(rng, h, w, tint):
    """Reflectance (h, w, 3) of paper: a tint, fine grain and faint cloudiness."""
    base = np.array(tint, dtype=np.float32)
    grain = rng.standard_normal((h, w)).astype(np.float32) * 0.012 + smooth_noise(rng, h, w, 60) * 0.025
    return np.clip(base[None, None, :] * (1 + grain[..., None]), 0, 1)


def cardboard(rng, h, w):
    """Brown corrugated board: a fibrous grain along x and faint flutes."""
    tint = np.array([0.62, 0.47, 0.31], dtype=np.float32) * rng.uniform(0.85, 1.1)
    fib = smooth_noise(rng, h // 8 + 1, w, 3)
    fib = np.asarray(Image.fromarray(fib, mode="F").resize((w, h), Image.BILINEAR))
    flutes = 0.03 * np.sin(np.arange(h, dtype=np.float32) * 2 * math.pi / rng.uniform(14, 30))[:, None]
    v = 1 + 0.05 * fib + flutes + smooth_noise(rng, h, w, 200) * 0.06 + rng.standard_normal((h, w)).astype(np.float32) * 0.02
    return np.clip(tint[None, None, :] * v[..., None], 0, 1)


def table(rng, h, w):
    """A desk: gray or wooden with smooth grain."""
    if rng.random() < 0.5:
        tint = np.array([0.45, 0.45, 0.47], dtype=np.float32) * rng.uniform(0.6, 1.2)
    else:
        tint = np.array([0.55, 0.38, 0.22], dtype=np.float32) * rng.uniform(0.7, 1.1)
    grain = np.asarray(Image.fromarray(smooth_noise(rng, h // 12 + 2, w, 4), mode="F").resize((w, h), Image.BILINEAR))
    v = 1 + 0.08 * grain + smooth_noise(rng, h, w, 300) * 0.08
    return np.clip(tint[None, None, :] * v[..., None], 0, 1)


_FONT = None


def font():
    global _FONT
    if _FONT is None:
        _FONT = ImageFont.load_default()
    return _FONT


def draw_clutter(rng, ink_img, keep_out, density, labelish):
    """Draws printed clutter into an 'L' image of ink coverage (255 = ink): text-like glyph strokes in lines,
    real words scaled up as headers, boxes, rules and filled bars. Nothing is drawn in `keep_out`
    (x0, y0, x1, y1), the symbol with its quiet zone."""
    w, h = ink_img.size
    d = ImageDraw.Draw(ink_img)
    kx0, ky0, kx1, ky1 = keep_out
    area = w * h

    def free(x0, y0, x1, y1):
        return x1 < kx0 or x0 > kx1 or y1 < ky0 or y0 > ky1

    # text blocks of glyph-like strokes
    for _ in range(int(density * area / 60000) + 1):
        xh = int(rng.integers(5, 16))
        bx, by = int(rng.integers(0, w)), int(rng.integers(0, h))
        lines, line_w = int(rng.integers(1, 7)), int(rng.integers(80, 420))
        for li in range(lines):
            y = by + int(li * xh * 2.2)
            x = bx
            while x < bx + line_w:
                glyphs = int(rng.integers(2, 9))
                for _ in range(glyphs):
                    gw = int(max(3, xh * rng.uniform(0.45, 0.8)))
                    sw = max(1, int(xh * 0.16))
                    tall = rng.random() < 0.3
                    top = y - (int(xh * 0.5) if tall else 0)
                    if free(x, top, x + gw, y + xh):
                        d.rectangle([x, top, x + sw, y + xh], fill=255)
                        r = rng.random()
                        if r < 0.45:
                            d.rectangle([x + gw - sw, y, x + gw, y + xh], fill=255)
                        if r > 0.3:
                            yy = y + int(xh * rng.choice([0.0, 0.45, 0.85]))
                            d.rectangle([x, yy, x + gw, yy + sw], fill=255)
                    x += gw + max(1, xh // 5)
                x += xh
    # headers: real words from the bitmap font, scaled up
    for _ in range(int(density * area / 400000) + 1):
        txt = " ".join(WORDS[rng.integers(len(WORDS))].upper() for _ in range(rng.integers(1, 4)))
        small = Image.new("L", (len(txt) * 6 + 4, 13), 0)
        ImageDraw.Draw(small).text((2, 0), txt, fill=255, font=font())
        k = rng.uniform(1.5, 5)
        big = small.resize((int(small.size[0] * k), int(small.size[1] * k)), Image.BILINEAR)
        x, y = int(rng.integers(0, max(1, w - big.size[0]))), int(rng.integers(0, max(1, h - big.size[1])))
        if free(x, y, x + big.size[0], y + big.size[1]):
            ink_img.paste(255, (x, y), big)
    # boxes, rules and bars
    for _ in range(int(density * area / 250000) + 1):
        x0, y0 = int(rng.integers(0, w)), int(rng.integers(0, h))
        x1, y1 = x0 + int(rng.integers(20, max(21, w // 3))), y0 + int(rng.integers(4, max(5, h // 4)))
        t = int(rng.integers(1, 5))
        kind = rng.random()
        if kind < 0.5:
            if free(x0, y0, x1, y1):
                d.rectangle([x0, y0, x1, y1], outline=255, width=t)
        elif kind < 0.8:
            if free(x0, y0, x1, y0 + t):
                d.rectangle([x0, y0, x1, y0 + t], fill=255)
        elif labelish and free(x0, y0, x1, y0 + 40):
            d.rectangle([x0, y0, x1, y0 + int(rng.integers(14, 40))], fill=255)


# ---------------------------------------------------------------- geometry


def bilinear(img, xs, ys, fill):
    """Samples img (h, w, c) at the float coordinates xs, ys; outside it gives `fill` (c,)."""
    h, w = img.shape[:2]
    x0 = np.floor(xs).astype(np.int32)
    y0 = np.floor(ys).astype(np.int32)
    fx = (xs - x0).astype(np.float32)[..., None]
    fy = (ys - y0).astype(np.float32)[..., None]
    inside = (x0 >= 0) & (y0 >= 0) & (x0 < w - 1) & (y0 < h - 1)
    x0 = np.clip(x0, 0, w - 2)
    y0 = np.clip(y0, 0, h - 2)
    a, b = img[y0, x0], img[y0, x0 + 1]
    c, e = img[y0 + 1, x0], img[y0 + 1, x0 + 1]
    out = (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + e * fx) * fy
    out[~inside] = fill
    return out


def homography(src, dst):
    a, b = [], []
    for (x, y), (u, v) in zip(src, dst):
        a.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        b.append(u)
        a.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        b.append(v)
    h = np.linalg.solve(np.array(a, dtype=np.float64), np.array(b, dtype=np.float64))
    return np.append(h, 1).reshape(3, 3)


def warp_perspective(img, jitter, rng, fill):
    """The image as seen by a tilted camera: the output corners look at the image corners moved by up to
    `jitter` of the size (the keystone), so the scale stays about the same."""
    h, w = img.shape[:2]
    out_c = [(0, 0), (w - 1, 0), (w - 1, h - 1), (0, h - 1)]
    src_c = [(x + rng.uniform(-jitter, jitter) * w, y + rng.uniform(-jitter, jitter) * h) for x, y in out_c]
    m = homography(out_c, src_c)
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    d = m[2, 0] * xs + m[2, 1] * ys + m[2, 2]
    sx = (m[0, 0] * xs + m[0, 1] * ys + m[0, 2]) / d
    sy = (m[1, 0] * xs + m[1, 1] * ys + m[1, 2]) / d
    return bilinear(img, sx, sy, fill)


def place(world, alpha_world, layer, x, y, angle):
    """Pastes the (h, w, 3) reflectance layer turned by `angle` degrees (counter-clockwise) with its centre at
    (x, y) onto world. Returns the affine map of layer coordinates to world coordinates."""
    h, w = layer.shape[:2]
    chans = [Image.fromarray(layer[..., c].astype(np.float32), mode="F").rotate(angle, Image.BICUBIC, expand=True)
             for c in range(3)]
    mask = Image.fromarray(np.full((h, w), 1.0, np.float32), mode="F").rotate(angle, Image.BILINEAR, expand=True)
    rw, rh = chans[0].size
    ox, oy = int(round(x - rw / 2)), int(round(y - rh / 2))
    rot = np.stack([np.asarray(c) for c in chans], axis=-1)
    m = np.asarray(mask)[..., None]
    H, W = world.shape[:2]
    x0, y0, x1, y1 = max(0, ox), max(0, oy), min(W, ox + rw), min(H, oy + rh)
    if x1 > x0 and y1 > y0:
        sub = (slice(y0 - oy, y1 - oy), slice(x0 - ox, x1 - ox))
        mm = m[sub]
        world[y0:y1, x0:x1] = world[y0:y1, x0:x1] * (1 - mm) + rot[sub] * mm
        alpha_world[y0:y1, x0:x1] = np.maximum(alpha_world[y0:y1, x0:x1], mm[..., 0])
    a = math.radians(angle)
    ca, sa = math.cos(a), math.sin(a)
    return lambda px, py: (x + ca * (px - w / 2) + sa * (py - h / 2), y - sa * (px - w / 2) + ca * (py - h / 2))


def cylinder(flat, rng, radius, background):
    """The flat scene wrapped around an upright cylinder of `radius` pixels, seen from the front: columns
    squeeze towards the rims, light falls off, a vertical specular stripe shines, and beyond the rims the
    background shows. Returns the image and the x of the axis."""
    h, w = flat.shape[:2]
    cx = w / 2 + rng.uniform(-0.1, 0.1) * radius
    xs = np.arange(w, dtype=np.float32)
    s = np.clip((xs - cx) / radius, -1, 1)
    theta = np.arcsin(s)
    src_x = cx + radius * theta
    # the top and bottom edges bow slightly (the camera sees the cylinder from a little above)
    bow = rng.uniform(0.0, 0.04) * radius * (1 - np.cos(theta))
    ys = np.arange(h, dtype=np.float32)[:, None] + bow[None, :] * (np.arange(h)[:, None] / h - 0.5) * 2
    out = bilinear(flat, np.broadcast_to(src_x[None, :], (h, w)), ys, np.array([0.5, 0.5, 0.5], np.float32))
    shade = (0.35 + 0.65 * np.clip(np.cos(theta), 0, 1) ** 0.8)[None, :, None]
    out = out * shade
    stripe_x = cx + radius * math.sin(rng.uniform(-0.5, 0.5))
    stripe = rng.uniform(0.3, 0.9) * np.exp(-0.5 * ((xs - stripe_x) / (radius * rng.uniform(0.03, 0.1))) ** 2)
    out = out + stripe[None, :, None]
    inside = (np.abs(xs - cx) < radius)[None, :, None]
    return np.where(inside, out, background), cx


# ---------------------------------------------------------------- light and optics


def gaussian_blob(h, w, cx, cy, sx, sy, angle=0.0):
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    ca, sa = math.cos(angle), math.sin(angle)
    u = (xs - cx) * ca + (ys - cy) * sa
    v = -(xs - cx) * sa + (ys - cy) * ca
    return np.exp(-0.5 * ((u / sx) ** 2 + (v / sy) ** 2))


def fft_convolve(img, kernel):
    """Convolves each channel of img (h, w, c) with a small kernel (edges replicated)."""
    kh, kw = kernel.shape
    py, px = kh, kw
    pad = np.pad(img, ((py, py), (px, px), (0, 0)), mode="edge")
    H, W = pad.shape[:2]
    k = np.zeros((H, W), np.float32)
    k[:kh, :kw] = kernel / kernel.sum()
    k = np.roll(k, (-(kh // 2), -(kw // 2)), axis=(0, 1))
    kf = np.fft.rfft2(k)
    out = np.empty_like(pad)
    for c in range(pad.shape[2]):
        out[..., c] = np.fft.irfft2(np.fft.rfft2(pad[..., c]) * kf, s=(H, W))
    return out[py:H - py, px:W - px]


def disc_kernel(r):
    n = int(math.ceil(r)) + 1
    ys, xs = np.mgrid[-n:n + 1, -n:n + 1].astype(np.float32)
    d = np.sqrt(xs ** 2 + ys ** 2)
    return np.clip(r + 0.5 - d, 0, 1)


def gauss_kernel(sigma):
    n = int(math.ceil(3 * sigma))
    ys, xs = np.mgrid[-n:n + 1, -n:n + 1].astype(np.float32)
    return np.exp(-(xs ** 2 + ys ** 2) / (2 * sigma * sigma))


def motion_kernel(length, angle):
    n = int(math.ceil(length / 2)) + 1
    k = np.zeros((2 * n + 1, 2 * n + 1), np.float32)
    for t in np.linspace(-length / 2, length / 2, int(length * 4) + 2):
        x, y = n + t * math.cos(angle), n + t * math.sin(angle)
        k[int(round(y)), int(round(x))] += 1
    return k


# ---------------------------------------------------------------- scenes


def compose(tmp, rng, fmt, variant, small=False):
    """Builds one photo. Returns (uint8 RGB image, symbols, description)."""
    ink, sym, desc = make_symbol(tmp, rng, fmt, variant, small_module=small or variant == "small")
    notes = [desc]
    sh, sw = ink.shape
    module = float(desc.split("m=")[1].rstrip("px")) if "m=" in desc else 3.0
    label_scene = fmt in ("PDF417", "MaxiCode") or fmt in LINEAR

    # damage to the print itself: scratches, a torn or dirty patch, printhead voids
    if variant == "damage":
        dimg = Image.fromarray(np.zeros((sh, sw), np.uint8))
        dd = ImageDraw.Draw(dimg)
        kind = rng.integers(3)
        if kind == 0:
            for _ in range(rng.integers(1, 4)):
                x0, y0 = rng.uniform(0, sw), rng.uniform(0, sh)
                a = rng.uniform(0, math.pi)
                L = rng.uniform(0.3, 0.8) * max(sw, sh)
                dd.line([x0, y0, x0 + L * math.cos(a), y0 + L * math.sin(a)], fill=255, width=max(1, int(module * rng.uniform(0.3, 0.8))))
            notes.append("scratches")
        elif kind == 1:
            r = rng.uniform(0.08, 0.15) * min(sw, sh)
            cx, cy = rng.uniform(0.25, 0.75) * sw, rng.uniform(0.25, 0.75) * sh
            pts = [(cx + r * rng.uniform(0.6, 1.3) * math.cos(t), cy + r * rng.uniform(0.6, 1.3) * math.sin(t))
                   for t in np.linspace(0, 2 * math.pi, 9)[:-1]]
            dd.polygon(pts, fill=255)
            notes.append("torn patch")
        else:
            for _ in range(rng.integers(2, 6)):
                x = int(rng.uniform(0, sw))
                dd.rectangle([x, 0, x + int(rng.integers(1, 3)), sh], fill=255)
            notes.append("printhead voids")
        dmask = np.asarray(dimg, np.float32) / 255
        ink = ink * (1 - dmask)

    # the sheet the symbol is printed on: a label or a flyer with clutter around the symbol
    if fmt == "MaxiCode":
        lw, lh = int(sw * rng.uniform(3.0, 3.8)), 0
        lh = int(lw * 1.5)
    elif fmt == "PDF417":
        lw = int(sw * rng.uniform(1.4, 1.9))
        lh = int(lw * rng.uniform(1.3, 1.6))
    elif label_scene:
        lw = int(sw * rng.uniform(1.6, 2.4))
        lh = int(lw * rng.uniform(0.6, 1.4))
    else:
        lw = int(max(sw, sh) * rng.uniform(2.0, 3.2))
        lh = int(lw * rng.uniform(0.7, 1.3))
    lh = max(lh, sh + 40)
    lw = max(lw, sw + 40)
    sx = int(rng.uniform(0.1, 0.9) * (lw - sw))
    sy = int(rng.uniform(0.15, 0.85) * (lh - sh))
    if fmt == "MaxiCode":  # right of the address block
        sx = int(lw - sw - rng.uniform(0.03, 0.12) * lw)
        sy = int(rng.uniform(0.25, 0.55) * lh)
    sheet = paper(rng, lh, lw, (0.92, 0.91, 0.88) if rng.random() < 0.7 else (0.95, 0.93, 0.85))
    clutter = Image.new("L", (lw, lh), 0)
    pad = max(2, int(module))
    draw_clutter(rng, clutter, (sx - pad, sy - pad, sx + sw + pad, sy + sh + pad),
                 1.6 if variant == "clutter" else 1.0, label_scene)
    cl = np.asarray(clutter, np.float32) / 255
    if label_scene:  # a label border
        t = int(rng.integers(2, 6))
        cl[:t, :] = cl[-t:, :] = 1
        cl[:, :t] = cl[:, -t:] = 1
    total_ink = np.maximum(cl, 0)
    total_ink[sy:sy + sh, sx:sx + sw] = np.maximum(total_ink[sy:sy + sh, sx:sx + sw], ink)
    ink_color = np.array([0.06, 0.06, 0.07], np.float32) * rng.uniform(0.8, 2.0)
    sheet = sheet * (1 - total_ink[..., None]) + ink_color * total_ink[..., None]

    # the world: the sheet on cardboard or a desk, turned
    if fmt == "PDF417":
        W = int(rng.uniform(2000, 3400))
        W = max(W, int(lw * 1.6))
    elif fmt == "MaxiCode":
        W = int(max(lw, lh) * rng.uniform(1.5, 2.2))
    elif label_scene:
        W = int(lw * rng.uniform(1.3, 2.0))
    else:
        W = int(np.clip(max(sw, sh) * rng.uniform(2.5, 5.0), 640, 2000))
    Hh = int(W * rng.uniform(0.65, 0.8))
    Hh = max(Hh, int(lh * 0.9))
    world = cardboard(rng, Hh, W) if label_scene or rng.random() < 0.3 else table(rng, Hh, W)
    alpha = np.zeros((Hh, W), np.float32)
    if label_scene:
        # other stickers and packing tape on the box
        for _ in range(rng.integers(1, 4)):
            kw, kh = int(rng.uniform(0.1, 0.3) * W), int(rng.uniform(0.06, 0.2) * Hh)
            st = Image.new("L", (kw, kh), 0)
            draw_clutter(rng, st, (-1, -1, -1, -1), 1.2, True)
            sink = np.asarray(st, np.float32)[..., None] / 255
            sticker = paper(rng, kh, kw, (0.93, 0.92, 0.9) if rng.random() < 0.7 else (0.95, 0.85, 0.3))
            sticker = sticker * (1 - sink) + 0.07 * sink
            place(world, alpha, sticker, rng.uniform(0, W), rng.uniform(0, Hh), rng.uniform(-30, 30))
        if rng.random() < 0.7:
            tw = int(rng.uniform(0.06, 0.12) * Hh)
            tape = np.array([0.78, 0.66, 0.45], np.float32)
            band = np.broadcast_to(tape, (tw, int(W * 1.5), 3)).copy()
            band *= 1 + 0.04 * smooth_noise(rng, tw, band.shape[1], 30)[..., None]
            place(world, alpha, band, W / 2, rng.uniform(0, Hh), rng.uniform(-8, 8))
    if fmt == "MaxiCode":
        # every other parcel lies about upright, so that the other stresses are measured on their own too
        angle = rng.uniform(0, 360) if rng.random() < 0.5 else rng.uniform(-1.5, 1.5)
    elif fmt in ("QRCode", "Aztec", "DataMatrix") and rng.random() < 0.25:
        angle = rng.uniform(0, 360)
    else:
        angle = rng.uniform(-10, 10)

    if variant == "cylinder":
        # the sheet is the label of a bottle or a can: wrap it first, then set it into the world
        radius = max(sw * rng.uniform(0.9, 1.6), lw / math.pi * 1.05)
        flat = sheet
        bg = np.array([0.2, 0.22, 0.25], np.float32)
        wrapped, ccx = cylinder(flat, rng, radius, bg)
        sheet = wrapped
        sx_c = sx + sw / 2
        sx = int(ccx + radius * math.sin(np.clip((sx_c - ccx) / radius, -1.5, 1.5)) - sw / 2)
        angle = rng.uniform(-6, 6)
        notes.append("cylinder r=%.0fpx" % radius)
    notes.append("angle=%.0f" % angle)
    # keep the symbol itself inside the frame: place the sheet so that the symbol centre lands inside
    cxs, cys = sx + sw / 2, sy + sh / 2
    a = math.radians(angle)
    dx, dy = cxs - lw / 2, cys - lh / 2
    rdx, rdy = math.cos(a) * dx + math.sin(a) * dy, -math.sin(a) * dx + math.cos(a) * dy
    half = math.hypot(sw, sh) / 2 + 10
    tx = rng.uniform(half, max(half + 1, W - half))
    ty = rng.uniform(half, max(half + 1, Hh - half))
    place(world, alpha, sheet, tx - rdx, ty - rdy, angle)

    # light: a gradient and cloudiness, shadows, glare
    ys, xs = np.mgrid[0:Hh, 0:W].astype(np.float32)
    g = rng.uniform(-1, 1, 2)
    light = 1 + 0.15 * (g[0] * (xs / W - 0.5) + g[1] * (ys / Hh - 0.5)) + 0.06 * smooth_noise(rng, Hh, W, 400)
    light *= rng.uniform(0.8, 1.05)
    if variant == "shadow":
        # the soft shadow of a hand or a phone: a half-plane or a blob over part of the symbol
        mask = Image.new("L", (W, Hh), 0)
        md = ImageDraw.Draw(mask)
        r = half * rng.uniform(0.8, 1.6)
        a0 = rng.uniform(0, 2 * math.pi)
        ccx, ccy = tx + math.cos(a0) * r, ty + math.sin(a0) * r
        pts = [(ccx + r * 1.6 * rng.uniform(0.7, 1.2) * math.cos(t), ccy + r * 1.6 * rng.uniform(0.7, 1.2) * math.sin(t))
               for t in np.linspace(0, 2 * math.pi, 11)[:-1]]
        md.polygon(pts, fill=255)
        soft = rng.uniform(2, 6) * module
        mask = mask.filter(ImageFilter.GaussianBlur(soft))
        depth = rng.uniform(0.4, 0.7)
        light *= 1 - depth * np.asarray(mask, np.float32) / 255
        notes.append("shadow depth=%.2f edge=%.0fpx" % (depth, soft))
    img = world * light[..., None]
    if variant in ("glare", "spots") or (variant == "cylinder" and rng.random() < 0.5):
        gl = np.zeros((Hh, W), np.float32)
        if variant == "glare":
            # one large specular highlight that washes out part of the symbol
            r = half * rng.uniform(0.25, 0.5)
            gcx, gcy = tx + rng.uniform(-0.6, 0.6) * half, ty + rng.uniform(-0.6, 0.6) * half
            peak = rng.uniform(0.7, 1.4)
            gl += peak * gaussian_blob(Hh, W, gcx, gcy, r, r * rng.uniform(0.4, 1), rng.uniform(0, math.pi))
            notes.append("glare r=%.0fpx peak=%.2f" % (r, peak))
        else:
            n = int(rng.integers(2, 7))
            for _ in range(n):
                r = module * rng.uniform(1.0, 4.0)
                gl += rng.uniform(0.8, 2.0) * gaussian_blob(Hh, W, tx + rng.uniform(-1, 1) * half * 0.8,
                                                             ty + rng.uniform(-1, 1) * half * 0.8, r, r * rng.uniform(0.5, 1))
            notes.append("%d bright spots" % n)
        # a glossy surface: the highlight adds light and lifts the dark ink with it
        img = img + gl[..., None] * np.array([1.0, 0.98, 0.95], np.float32)
    if variant != "keystone":
        img = warp_perspective(img, rng.uniform(0.0, 0.04), rng, np.array([0.3, 0.3, 0.3], np.float32))
    else:
        j = rng.uniform(0.08, 0.18)
        img = warp_perspective(img, j, rng, np.array([0.3, 0.3, 0.3], np.float32))
        notes.append("keystone %.2f" % j)
    # optics
    if variant == "defocus":
        if rng.random() < 0.5:
            s = module * rng.uniform(0.35, 0.6)
            img = fft_convolve(img, gauss_kernel(s))
            notes.append("gaussian blur sigma=%.2fpx" % s)
        else:
            r = module * rng.uniform(0.5, 0.9)
            img = fft_convolve(img, disc_kernel(r))
            notes.append("disc blur r=%.2fpx" % r)
    elif variant == "motion":
        L = module * rng.uniform(0.8, 1.6)
        img = fft_convolve(img, motion_kernel(L, rng.uniform(0, math.pi)))
        notes.append("motion blur %.1fpx" % L)
    else:
        s = min(0.8, module * rng.uniform(0.1, 0.25))
        img = fft_convolve(img, gauss_kernel(max(0.3, s)))
    # vignetting, sensor response and noise
    vig = 1 - 0.25 * (((xs - W / 2) / W) ** 2 + ((ys - Hh / 2) / Hh) ** 2)
    img = img * vig[..., None]
    img = np.clip(img, 0, 1) ** (1 / 1.25)
    sigma = rng.uniform(6, 14) if variant == "noise" else rng.uniform(1.5, 4)
    noise = rng.standard_normal(img.shape).astype(np.float32) * (sigma / 255) * np.sqrt(0.3 + img)
    img = np.clip((img + noise) * 255, 0, 255).astype(np.uint8)
    notes.append("noise %.1f" % sigma)
    return img, [sym], "; ".join(notes)


def write_jpeg(img, path, quality):
    Image.fromarray(img, "RGB").save(path, quality=int(quality), optimize=True)


# ---------------------------------------------------------------- modes


def eval_job(job):
    seed, fmt, n, variant, out, clean = job
    rng = np.random.default_rng([seed, MATRIX.index(fmt) if fmt in MATRIX else 10 + LINEAR.index(fmt), n])
    tmp = tempfile.mkdtemp(prefix="symbra-photo-")
    try:
        if clean:
            # the same symbol (the scene starts with it) drawn flat on white: whether it reads in principle
            ink, symbols, notes = make_symbol(tmp, rng, fmt, variant, small_module=variant == "small")
            rel = "%s/d_%s_%03d_%s.png" % (fmt, SHORT[fmt], n, variant)
            Image.fromarray(np.pad((255 * (1 - ink)).astype(np.uint8), 16, constant_values=255)).save(os.path.join(out, rel))
            return {"file": rel, "symbols": [symbols], "generator": GENERATOR, "variant": "clean; " + notes}
        img, symbols, notes = compose(tmp, rng, fmt, variant)
        quality = rng.integers(40, 86) if variant != "noise" else rng.integers(40, 56)
        rel = "%s/d_%s_%03d_%s.jpg" % (fmt, SHORT[fmt], n, variant)
        write_jpeg(img, os.path.join(out, rel), quality)
    finally:
        shutil.rmtree(tmp)
    return {"file": rel, "symbols": symbols, "generator": GENERATOR, "variant": "%s; %s; jpeg q=%d" % (variant, notes, quality)}


GENERATOR = None


def run_jobs(jobs, n_jobs):
    if n_jobs > 1:
        with multiprocessing.Pool(n_jobs) as pool:
            return pool.map(eval_job, jobs, chunksize=1)
    return [eval_job(j) for j in jobs]


def evaluation(out, count, seed, n_jobs, clean):
    jobs = []
    for fmt in MATRIX + LINEAR:
        os.makedirs(os.path.join(out, fmt), exist_ok=True)
        n_img = count if fmt in MATRIX else max(3, count // 5)
        for n in range(n_img):
            jobs.append((seed, fmt, n, VARIANTS[n % len(VARIANTS)], out, clean))
    entries = run_jobs(jobs, n_jobs)
    with open(os.path.join(out, "manifest.jsonl"), "w", encoding="utf-8") as f:
        for e in entries:
            f.write(json.dumps(e, ensure_ascii=False) + "\n")
    print("%d images in %s" % (len(entries), out), file=sys.stderr)


# The committed set: (format, variant, image number). The numbers pick scenes of moderate image size; the
# set includes images the readers miss today on purpose.
SAMPLES = [
    ("QRCode", "glare", 3), ("QRCode", "cylinder", 2), ("QRCode", "shadow", 5), ("QRCode", "motion", 7),
    ("QRCode", "damage", 9),
    ("MicroQRCode", "keystone", 1), ("MicroQRCode", "spots", 4),
    ("rMQRCode", "cylinder", 2), ("rMQRCode", "defocus", 6),
    ("Aztec", "glare", 3), ("Aztec", "noise", 8),
    ("DataMatrix", "cylinder", 2), ("DataMatrix", "damage", 9), ("DataMatrix", "spots", 4),
    ("PDF417", "clutter", 0), ("PDF417", "keystone", 1),
    ("MaxiCode", "clutter", 0), ("MaxiCode", "shadow", 5), ("MaxiCode", "motion", 7),
    ("Code128", "defocus", 6), ("EAN-13", "glare", 3),
]
SAMPLE_SEED = 20270103
# Scenes of evaluation folders kept with their seed: (seed, format, variant, image number, file name).
# qrcode_062_motion (seed 6) was once read with a wrong text: erasures that left a single check codeword let
# the Reed-Solomon decoder fit a reading beyond repair to another codeword. The Aztec scenes (seeds 60, 61)
# read since the Aztec reader follows curved prints, bright spots, torn bullseyes and blur.
SEEDED_SAMPLES = [
    (6, "QRCode", "motion", 62, "qrcode_062_motion.jpg"),
    (60, "Aztec", "spots", 26, "aztec_seed60_026_spots.jpg"),
    (60, "Aztec", "cylinder", 35, "aztec_seed60_035_cylinder.jpg"),
    (60, "Aztec", "damage", 53, "aztec_seed60_053_damage.jpg"),
    (61, "Aztec", "defocus", 28, "aztec_seed61_028_defocus.jpg"),
    (61, "Aztec", "glare", 47, "aztec_seed61_047_glare.jpg"),
]


def symbra_results(symbra, paths):
    proc = subprocess.run([symbra, "read", "--json"] + paths, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    res = {}
    for line in proc.stdout.decode("utf-8", "replace").splitlines():
        if line.strip():
            obj = json.loads(line)
            res[obj["file"]] = [(r.get("format"), r.get("text")) for r in obj.get("results", [])]
    return res


def samples(out, symbra, n_jobs):
    os.makedirs(out, exist_ok=True)
    tmp_out = tempfile.mkdtemp(prefix="symbra-photo-samples-")
    try:
        jobs = []
        for fmt, variant, n in SAMPLES:
            os.makedirs(os.path.join(tmp_out, fmt), exist_ok=True)
            jobs.append((SAMPLE_SEED, fmt, n, variant, tmp_out, False))
        for seed, fmt, variant, n, _ in SEEDED_SAMPLES:
            os.makedirs(os.path.join(tmp_out, fmt), exist_ok=True)
            jobs.append((seed, fmt, n, variant, tmp_out, False))
        entries = run_jobs(jobs, n_jobs)
        for f in os.listdir(out):
            if f.endswith(".jpg"):
                os.remove(os.path.join(out, f))
        for i, e in enumerate(entries):
            name = os.path.basename(e["file"])[2:]  # d_qrcode_003_glare.jpg -> qrcode_003_glare.jpg
            if i >= len(SAMPLES):
                name = SEEDED_SAMPLES[i - len(SAMPLES)][4]
            shutil.move(os.path.join(tmp_out, e["file"]), os.path.join(out, name))
            e["file"] = name
    finally:
        shutil.rmtree(tmp_out)
    paths = [os.path.join(out, e["file"]) for e in entries]
    found = symbra_results(symbra, paths)
    total = 0
    with open(os.path.join(out, "manifest.jsonl"), "w", encoding="utf-8") as f:
        for e, p in zip(entries, paths):
            got = found.get(p, [])
            want = [(s["format"], s["text"]) for s in e["symbols"]]
            e["read"] = sorted(got) == sorted(want)
            unexpected = [r for r in got if r not in want]
            if unexpected:
                print("warning: %s gives unexpected results %s" % (e["file"], unexpected), file=sys.stderr)
            f.write(json.dumps(e, ensure_ascii=False) + "\n")
            size = os.path.getsize(p)
            total += size
            print("%-32s %6.0f kB  %s" % (e["file"], size / 1024, "read" if e["read"] else "MISS"), file=sys.stderr)
    print("%d samples, %.2f MB" % (len(entries), total / 1e6), file=sys.stderr)


def main():
    global GENERATOR
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", help="evaluation folder to write")
    ap.add_argument("--count", type=int, default=30, help="images per matrix format (linear: a fifth)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=1, help="images rendered in parallel")
    ap.add_argument("--clean", action="store_true",
                    help="with --out: the same symbols flat on white instead of the photos (PNG), to check they read")
    ap.add_argument("--samples", action="store_true", help="write the committed set into test/samples/photo")
    ap.add_argument("--symbra", default=os.path.join(REPO, "build", "release", "app", "symbra"),
                    help="the tool that measures which samples are read")
    args = ap.parse_args()
    if not shutil.which("zint"):
        sys.exit("zint not found (apt-get install zint)")
    GENERATOR = zint_version() + " + make_photos.py"
    if args.samples:
        if not os.access(args.symbra, os.X_OK):
            sys.exit("no symbra tool at %s (build the release preset first)" % args.symbra)
        samples(os.path.join(REPO, "test", "samples", "photo"), args.symbra, args.jobs)
    elif args.out:
        evaluation(args.out, args.count, args.seed, args.jobs, args.clean)
    else:
        ap.error("give --out DIR or --samples")


if __name__ == "__main__":
    main()
