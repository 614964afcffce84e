#!/usr/bin/env python3
"""Compares symbra.read_barcodes on a NumPy array with the C++ read alone on the same image and options.

usage: bench_read.py [IMAGE] [--calls N]

Without IMAGE it reads an 800 x 600 grey scene with a QR Code, a Data Matrix and a Code 128 symbol on shaded
paper. The two kinds of call alternate, so that both see the same machine load; the medians per call are
reported, and the median of the differences between neighbouring calls.
"""

import argparse
import statistics
import time

import numpy as np

import symbra


def scene():
    # Paper with a soft shading from left to right.
    image = np.tile(np.linspace(255, 205, 800).astype(np.uint8), (600, 1))
    for (y, x), symbol in (((60, 80), symbra.write_barcode("https://example.com/symbra", "QRCode", scale=5)),
                           ((80, 500), symbra.write_barcode("Data Matrix 0042", "DataMatrix", scale=6)),
                           ((400, 80), symbra.write_barcode("CODE128-BENCH-42", "Code128", scale=3))):
        h, w = symbol.shape
        image[y:y + h, x:x + w] = symbol
    return image


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("image", nargs="?", help="image file (default: a generated scene)")
    parser.add_argument("--calls", type=int, default=40, help="calls of each kind (default 40)")
    args = parser.parse_args()

    image = scene() if args.image is None else np.asarray(symbra._load_image_file(args.image))
    found = symbra.read_barcodes(image)
    cpp, python = [], []
    for _ in range(args.calls):
        cpp.append(symbra._read_seconds(image, 1))
        start = time.perf_counter()
        symbra.read_barcodes(image)
        python.append(time.perf_counter() - start)
    cpp_median, python_median = statistics.median(cpp), statistics.median(python)
    difference = statistics.median(p - c for p, c in zip(python, cpp))

    print(f"image {image.shape[1]} x {image.shape[0]}, {len(found)} symbols: "
          + ", ".join(f"{b.format} {b.text!r}" for b in found))
    print(f"C++ ReadBarcodes:      {cpp_median * 1e3:8.3f} ms per call (median of {args.calls})")
    print(f"symbra.read_barcodes:  {python_median * 1e3:8.3f} ms per call")
    print(f"Python overhead:       {difference * 1e6:+8.1f} us per call, {difference / cpp_median * 100:+.2f} %")


if __name__ == "__main__":
    main()
