#!/usr/bin/env python3
"""Writes a set of small matrix symbols turned by random angles, for measuring the readers at small module sizes.

Each image holds one symbol from zint (QR Code, Micro QR, rMQR, Aztec or Data Matrix) with modules of 1.5 to
3.5 pixels, turned by any angle and rendered with 3 x 3 supersampling (each pixel the average of the area it
covers), then with a random share of: Gaussian blur of 0.15 to 0.45 module, noise of 4 to 16 grey levels, an
illumination gradient, JPEG of quality 50 to 90. Unlike ../shared/corpus-hard, whose images mostly carry one
difficulty each, these combine them. The folder has one subfolder per format and a manifest.jsonl in the
corpus format, so that bench/matrix_read_rates.py --corpus DIR reads it.

usage: tools/make_turned_set.py OUT [--seed N] [--count N] [--formats A,B]
Needs /usr/bin/python3 with numpy and PIL, and zint.
"""

import argparse
import json
import math
import os
import random
import subprocess
import tempfile

import numpy as np
from PIL import Image, ImageFilter

ZINT = {"Aztec": 92, "MicroQRCode": 97, "rMQRCode": 145, "DataMatrix": 71, "QRCode": 58}
ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 abcdefghijkl-./"


def module_grid(tmp, fmt, text):
    """zint's render of `text` reduced to its module grid (True = dark), or None when zint refuses the text."""
    out = os.path.join(tmp, "z.png")
    p = subprocess.run(["zint", "--notext", "--scale=1", "--whitesp=0", "--vwhitesp=0", "-o", out,
                        "--barcode=%d" % ZINT[fmt], "-d", text], capture_output=True, text=True)
    if p.returncode:
        return None
    a = np.asarray(Image.open(out).convert("L")) < 128
    ys, xs = np.where(a.any(1))[0], np.where(a.any(0))[0]
    a = a[ys[0]:ys[-1] + 1, xs[0]:xs[-1] + 1]

    def min_run(b):
        best = 1 << 30
        for line in b:
            edges = np.concatenate(([-1], np.flatnonzero(np.diff(line.astype(np.int8))), [len(line) - 1]))
            best = min(best, int(np.diff(edges).min()))
        return best

    m = min(min_run(a), min_run(a.T))
    h, w = round(a.shape[0] / m), round(a.shape[1] / m)
    return np.array([[a[int((j + .5) * m), int((i + .5) * m)] for i in range(w)] for j in range(h)])


def render(rng, g, index):
    """The grid turned and degraded; returns the image, its variant name and whether it is saved as JPEG."""
    m = rng.uniform(1.5, 3.5)
    angle = rng.uniform(0, 360)
    blur = rng.choice([0, 0, rng.uniform(0.15, 0.45)]) * m
    noise = rng.choice([0, rng.uniform(4, 16)])
    gradient = rng.random() < 0.3
    jpeg = rng.random() < 0.3
    h, w = g.shape
    size = int((max(w, h) + 8) * m * 1.5) + 20
    ss = 3
    ys, xs = np.mgrid[0:size * ss, 0:size * ss].astype(np.float32) / ss
    c, a = size / 2, math.radians(angle)
    u = (xs - c) * math.cos(a) + (ys - c) * math.sin(a)
    v = -(xs - c) * math.sin(a) + (ys - c) * math.cos(a)
    mx, my = np.floor(u / m + w / 2).astype(int), np.floor(v / m + h / 2).astype(int)
    inside = (mx >= 0) & (mx < w) & (my >= 0) & (my < h)
    dark = np.zeros_like(inside)
    dark[inside] = g[my[inside], mx[inside]]
    img = Image.fromarray(np.where(dark, 30.0, 220.0).reshape(size, ss, size, ss).mean(axis=(1, 3)).astype(np.uint8))
    if blur:
        img = img.filter(ImageFilter.GaussianBlur(blur))
    arr = np.asarray(img).astype(np.float32)
    if gradient:
        gx = np.linspace(rng.uniform(0.4, 0.7), 1.0, size)[None, :]
        arr = arr * (gx[:, ::-1] if rng.random() < .5 else gx)
    if noise:
        arr = arr + np.random.default_rng(index).normal(0, noise, arr.shape)
    img = Image.fromarray(np.clip(arr, 0, 255).astype(np.uint8))
    variant = "m%.2f-a%.0f-b%.2f-n%.0f%s%s" % (m, angle, blur / m, noise, "-g" if gradient else "", "-j" if jpeg else "")
    return img, variant, jpeg, rng.randint(50, 90)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("out")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=100, help="images per format")
    ap.add_argument("--formats", default=",".join(ZINT))
    args = ap.parse_args()
    rng = random.Random(args.seed)
    manifest = []
    with tempfile.TemporaryDirectory() as tmp:
        for fmt in args.formats.split(","):
            os.makedirs(os.path.join(args.out, fmt), exist_ok=True)
            for i in range(args.count):
                text = "".join(rng.choice(ALPHABET) for _ in range(rng.randint(3, 12 if fmt == "MicroQRCode" else 30)))
                text = text.strip() or "X1"
                g = module_grid(tmp, fmt, text)
                if g is None:
                    continue
                img, variant, jpeg, quality = render(rng, g, i)
                name = "%s/d_%s_%03d_%s.%s" % (fmt, fmt.lower(), i, variant, "jpg" if jpeg else "png")
                if jpeg:
                    img.save(os.path.join(args.out, name), quality=quality)
                else:
                    img.save(os.path.join(args.out, name))
                manifest.append({"file": name, "symbols": [{"format": fmt, "text": text}]})
    with open(os.path.join(args.out, "manifest.jsonl"), "w") as f:
        for e in manifest:
            f.write(json.dumps(e) + "\n")


if __name__ == "__main__":
    main()
