#!/usr/bin/python3
# Makes photograph-like pictures of QR Code symbols (encoded by qrencode) with one finder pattern painted over
# (white disc, grey square or black strokes) or under a bright elliptical glare, turned, slightly tilted, shaded,
# noisy and saved as JPEG; plus pictures without a symbol. Writes the pictures, a manifest.json of their texts
# and the module grid of each symbol (NAME.txt) into OUT:
#
#   make_damaged_samples.py OUT [SEED]
#
# The pictures qr-lost-finder-*.jpg and qr-glare-*.jpg in test/samples come from a run with seed 1:
#   finder-v1-tr-white-4, finder-v2-tr-black-15, finder-v4-tl-grey-20, finder-v7-tl-black-30,
#   glare-v1-64, glare-v2-60, glare-v4-69, glare-v5-63.
import subprocess, random, io, sys, os, json, math
import numpy as np
from PIL import Image, ImageDraw, ImageFilter

OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)

def qr_matrix(text, version, level='M'):
    p = subprocess.run(['qrencode', '-t', 'ASCII', '-v', str(version), '-l', level, '-m', '0', '-o', '-', text], capture_output=True, text=True, check=True)
    rows = [l for l in p.stdout.split('\n') if l]
    m = np.array([[1 if r[i] == '#' else 0 for i in range(0, len(r), 2)] for r in rows], dtype=np.uint8)
    return m

def render(m, mod, quiet=4):
    n = m.shape[0]
    img = np.ones(((n + 2 * quiet) * mod,) * 2, dtype=np.float32)
    big = np.kron(m, np.ones((mod, mod), dtype=np.float32))
    img[quiet * mod:(quiet + n) * mod, quiet * mod:(quiet + n) * mod] = 1 - big
    return img  # 1 white, 0 black

def warp(img, rng, out_size, rot, persp):
    h, w = img.shape
    pil = Image.fromarray((img * 255).astype(np.uint8))
    # place in a bigger canvas with a transform
    W = H = out_size
    cx, cy = W / 2 + rng.uniform(-0.05, 0.05) * W, H / 2 + rng.uniform(-0.05, 0.05) * H
    a = math.radians(rot)
    s = rng.uniform(0.97, 1.03)
    src = [(0, 0), (w, 0), (w, h), (0, h)]
    dst = []
    for (x, y) in src:
        x0, y0 = (x - w / 2) * s, (y - h / 2) * s
        xr = x0 * math.cos(a) - y0 * math.sin(a)
        yr = x0 * math.sin(a) + y0 * math.cos(a)
        dst.append((cx + xr + rng.uniform(-persp, persp) * w, cy + yr + rng.uniform(-persp, persp) * h))
    # perspective coefficients mapping dst->src
    A = []; B = []
    for (X, Y), (x, y) in zip(dst, src):
        A.append([X, Y, 1, 0, 0, 0, -x * X, -x * Y]); B.append(x)
        A.append([0, 0, 0, X, Y, 1, -y * X, -y * Y]); B.append(y)
    coeffs = np.linalg.solve(np.array(A), np.array(B))
    out = pil.transform((W, H), Image.PERSPECTIVE, tuple(coeffs), Image.BILINEAR, fillcolor=255)
    return np.asarray(out).astype(np.float32) / 255, coeffs

def to_photo(img, rng, dark, light, shading):
    H, W = img.shape
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    g = 1 + shading * ((xx / W - 0.5) * rng.uniform(-1, 1) + (yy / H - 0.5) * rng.uniform(-1, 1))
    photo = (dark + (light - dark) * img) * g
    photo += rng.normal(0, 3, photo.shape)
    return photo

def finder_px(n, mod, quiet, which):
    # centre (in unwarped canvas px) and size of finder `which`
    c = {'tl': (3.5, 3.5), 'tr': (n - 3.5, 3.5), 'bl': (3.5, n - 3.5)}[which]
    return ((quiet + c[0]) * mod, (quiet + c[1]) * mod)

def save(photo, path, q):
    arr = np.clip(photo, 0, 255).astype(np.uint8)
    Image.fromarray(arr).save(path, quality=q)

manifest = []
rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
nrng = np.random.default_rng(1)
texts = ['https://example.org/p/%d' % i for i in range(1000)]
idx = 0
# Damaged finder
for version in (1, 2, 4, 7):
    for which in ('tl', 'tr', 'bl'):
        for kind in ('white', 'grey', 'black'):
            text = texts[idx] if version > 1 else 'QR%04d' % idx
            idx += 1
            level = rng.choice(['M', 'Q', 'H'])
            m = qr_matrix(text, version, level)
            n = m.shape[0]
            mod = rng.randint(3, 8)
            quiet = 4
            img = render(m, mod, quiet)
            fx, fy = finder_px(n, mod, quiet, which)
            pil = Image.fromarray((img * 255).astype(np.uint8))
            d = ImageDraw.Draw(pil)
            r = 4.2 * mod * rng.uniform(0.9, 1.2)
            ox, oy = rng.uniform(-1, 1) * mod, rng.uniform(-1, 1) * mod
            if kind == 'white':
                d.ellipse([fx + ox - r, fy + oy - r, fx + ox + r, fy + oy + r], fill=255)
            elif kind == 'grey':
                d.rectangle([fx + ox - r, fy + oy - r, fx + ox + r, fy + oy + r], fill=rng.randint(110, 170))
            else:
                for k in range(14):
                    x0, y0 = fx + rng.uniform(-r, r), fy + rng.uniform(-r, r)
                    x1, y1 = fx + rng.uniform(-r, r), fy + rng.uniform(-r, r)
                    d.line([x0, y0, x1, y1], fill=0, width=max(2, mod))
            img = np.asarray(pil).astype(np.float32) / 255
            size = int(img.shape[0] * 1.4)
            rot = rng.uniform(-12, 12) if rng.random() < 0.7 else rng.choice([90, 180, 270]) + rng.uniform(-5, 5)
            w, _ = warp(img, nrng, size, rot, rng.uniform(0, 0.04))
            photo = to_photo(w, nrng, rng.uniform(20, 60), rng.uniform(170, 230), rng.uniform(0, 0.4))
            name = 'finder-v%d-%s-%s-%d.jpg' % (version, which, kind, idx)
            save(photo, os.path.join(OUT, name), rng.randint(70, 92))
            manifest.append({'file': name, 'text': text}); np.savetxt(os.path.join(OUT, name + '.txt'), m, fmt='%d', delimiter='')
# Glare
for i in range(48):
    version = rng.choice([1, 2, 3, 4, 5, 7])
    text = texts[idx] if version > 1 else 'G%05d' % idx
    idx += 1
    level = rng.choice(['M', 'Q', 'H'])
    m = qr_matrix(text, version, level)
    n = m.shape[0]
    mod = rng.randint(3, 8)
    img = render(m, mod, 4)
    size = int(img.shape[0] * 1.5)
    w, _ = warp(img, nrng, size, rng.uniform(-15, 15), rng.uniform(0, 0.05))
    dark, light = rng.uniform(50, 90), rng.uniform(130, 180)
    photo = to_photo(w, nrng, dark, light, rng.uniform(0.1, 0.5))
    H, W = photo.shape
    # glare ellipse over 10-25% of symbol area
    sym = n * mod
    area = rng.uniform(0.10, 0.25) * sym * sym
    ratio = rng.uniform(0.5, 1.0)
    a = math.sqrt(area / math.pi / ratio); b = a * ratio
    gx = W / 2 + rng.uniform(-0.3, 0.3) * sym; gy = H / 2 + rng.uniform(-0.3, 0.3) * sym
    th = rng.uniform(0, math.pi)
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    X = (xx - gx) * math.cos(th) + (yy - gy) * math.sin(th)
    Y = -(xx - gx) * math.sin(th) + (yy - gy) * math.cos(th)
    rr = np.sqrt((X / a) ** 2 + (Y / b) ** 2)
    edge = rng.uniform(0.3, 0.8)
    wgt = np.clip((1 + edge - rr) / edge, 0, 1)  # 1 inside, soft edge out to (1+edge)
    wgt = wgt ** 1.5
    strength = rng.uniform(0.5, 1.2)
    photo = photo + strength * 255 * wgt
    name = 'glare-v%d-%d.jpg' % (version, idx)
    save(photo, os.path.join(OUT, name), rng.randint(70, 92))
    manifest.append({'file': name, 'text': text}); np.savetxt(os.path.join(OUT, name + '.txt'), m, fmt='%d', delimiter='')
# negatives: photo-like backgrounds with blobs and squares
for i in range(6):
    H = W = 400
    img = np.ones((H, W), np.float32)
    pil = Image.fromarray((img * 255).astype(np.uint8)); d = ImageDraw.Draw(pil)
    for k in range(30):
        x, y = rng.uniform(0, W), rng.uniform(0, H); s = rng.uniform(5, 60)
        d.rectangle([x, y, x + s, y + s], fill=rng.randint(0, 255))
    w = np.asarray(pil).astype(np.float32) / 255
    photo = to_photo(w, nrng, 40, 200, 0.3)
    name = 'neg-%d.jpg' % i
    save(photo, os.path.join(OUT, name), 85)
    manifest.append({'file': name, 'text': None})
json.dump(manifest, open(os.path.join(OUT, 'manifest.json'), 'w'), indent=0)
print(len(manifest))
