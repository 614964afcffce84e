#!/usr/bin/env python3
"""Reads every image in a folder, first one after the other, then with a thread pool, and shows the speed-up.

usage: read_folder.py FOLDER [--threads N]

symbra releases the interpreter lock while it reads, so a ThreadPoolExecutor reads several images at once.
The images are decoded before timing, so that the times are those of reading barcodes.
"""

import argparse
import concurrent.futures
import os
import pathlib
import time

import numpy as np
from PIL import Image

import symbra

EXTENSIONS = {".png", ".jpg", ".jpeg", ".pgm", ".ppm", ".pbm", ".bmp", ".gif", ".tif", ".tiff", ".webp"}


def load(path):
    with Image.open(path) as img:
        return np.asarray(img.convert("L"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", type=pathlib.Path)
    parser.add_argument("--threads", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()

    paths = sorted(p for p in args.folder.iterdir() if p.suffix.lower() in EXTENSIONS)
    images = [load(p) for p in paths]

    start = time.perf_counter()
    serial = [symbra.read_barcodes(a) for a in images]
    serial_time = time.perf_counter() - start

    start = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.threads) as pool:
        parallel = list(pool.map(symbra.read_barcodes, images))
    parallel_time = time.perf_counter() - start

    for path, barcodes in zip(paths, parallel):
        for b in barcodes:
            print(f"{path.name}: {b.format}: {b.text}")
    same = [[(b.format, b.text) for b in r] for r in serial] == [[(b.format, b.text) for b in r] for r in parallel]
    print(f"{len(images)} images, {sum(map(len, parallel))} barcodes; one thread {serial_time:.3f} s, "
          f"{args.threads} threads {parallel_time:.3f} s: {serial_time / parallel_time:.2f} x faster"
          f"{'' if same else ' (RESULTS DIFFER)'}")


if __name__ == "__main__":
    main()
