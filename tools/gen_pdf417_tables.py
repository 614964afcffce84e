#!/usr/bin/env python3
"""Builds the PDF417 codeword pattern table src/pdf417/PDFCodewordTable.h.

Each of the 929 codeword values has one 17-module bar-space pattern in each of the three
clusters (0, 3, 6) used by PDF417 rows. The patterns are taken from symbols rendered by
bwip-js (npm; installed into a temporary directory) from raw codewords: every value is
placed in rows of all three clusters, the symbol is reduced to its modules and each
codeword position is paired with the value it must hold (data, padding, row indicators
and the Reed-Solomon codewords are all computed here). The script checks that every
pattern has 4 bars and 4 spaces of 1..6 modules, belongs to the cluster of its row and
is seen with one value only.

Usage:  tools/gen_pdf417_tables.py [--bwip-dir DIR] [--out FILE]
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_samples import png_read  # noqa: E402

MOD = 929
COLUMNS = 30
EC_LEVEL = 2

SCRIPT = """
const bwipjs = require(process.argv[2]);
const opts = JSON.parse(process.argv[3]);
bwipjs.toBuffer(opts).then(png => require('fs').writeFileSync(process.argv[4], png))
  .catch(e => { console.error(String(e)); process.exit(1); });
"""


def ec_coefficients(k):
    """Coefficients (lowest degree first, leading 1 left out) of prod (x - 3^i), i = 1..k, mod 929."""
    poly = [1]  # lowest degree first
    for i in range(1, k + 1):
        root = pow(3, i, MOD)
        nxt = [0] * (len(poly) + 1)
        for d, c in enumerate(poly):
            nxt[d + 1] = (nxt[d + 1] + c) % MOD
            nxt[d] = (nxt[d] - c * root) % MOD
        poly = nxt
    return poly[:-1]


def ec_codewords(data, k):
    coef = ec_coefficients(k)
    e = [0] * k
    for c in data:
        t = (c + e[k - 1]) % MOD
        for j in range(k - 1, 0, -1):
            e[j] = (e[j - 1] + MOD - (t * coef[j]) % MOD) % MOD
        e[0] = (MOD - (t * coef[0]) % MOD) % MOD
    e = [MOD - v if v else 0 for v in e]
    return e[::-1]


def indicators(row, rows, cols, level):
    c, base = row % 3, (row // 3) * 30
    if c == 0:
        return base + (rows - 1) // 3, base + cols - 1
    if c == 1:
        return base + level * 3 + (rows - 1) % 3, base + (rows - 1) // 3
    return base + cols - 1, base + level * 3 + (rows - 1) % 3


def runs_of(bits):
    runs, n = [], 1
    for a, b in zip(bits, bits[1:]):
        if a == b:
            n += 1
        else:
            runs.append(n)
            n = 1
    runs.append(n)
    return runs


def render(tmp, bwip_dir, data):
    script = os.path.join(tmp, "gen.js")
    with open(script, "w") as f:
        f.write(SCRIPT)
    out = os.path.join(tmp, "pdf.png")
    text = "".join("^%03d" % v for v in data)
    opts = '{"bcid":"pdf417","raw":true,"scale":1,"includetext":false,"columns":%d,"eclevel":%d,"text":"%s"}' % (
        COLUMNS, EC_LEVEL, text)
    subprocess.run(["node", script, os.path.join(bwip_dir, "node_modules", "bwip-js"), opts, out], check=True)
    width, height, pixels = png_read(out)
    dark = [[1 if v < 128 else 0 for v in row] for row in pixels]
    # One symbol row is several pixel rows high; keep one pixel row per symbol row.
    lines = [dark[0]]
    for row in dark[1:]:
        if row != lines[-1]:
            lines.append(row)
    return lines


def collect(lines, data, table):
    rows = len(lines)
    width = len(lines[0])
    cols = (width - 69) // 17
    if cols != COLUMNS or 17 * cols + 69 != width:
        raise RuntimeError("unexpected symbol width %d" % width)
    k = 2 << EC_LEVEL
    n = rows * cols - k
    cws = [n] + data + [900] * (n - 1 - len(data))
    cws += ec_codewords(cws, k)
    for r, line in enumerate(lines):
        cluster = r % 3
        left, right = indicators(r, rows, cols, EC_LEVEL)
        values = [left] + cws[r * cols:(r + 1) * cols] + [right]
        for j, value in enumerate(values):
            bits = line[17 * (j + 1):17 * (j + 2)]
            runs = runs_of(bits)
            if bits[0] != 1 or len(runs) != 8 or max(runs) > 6:
                raise RuntimeError("row %d column %d: not a codeword pattern" % (r, j))
            if (runs[0] - runs[2] + runs[4] - runs[6] + 9) % 9 != 3 * cluster:
                raise RuntimeError("row %d column %d: pattern of the wrong cluster" % (r, j))
            pattern = int("".join(map(str, bits)), 2)
            key = (cluster, value)
            if table.get(key, pattern) != pattern:
                raise RuntimeError("value %d of cluster %d seen with two patterns" % (value, 3 * cluster))
            table[key] = pattern


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bwip-dir", help="directory with node_modules/bwip-js (default: install into a temp dir)")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "src", "pdf417", "PDFCodewordTable.h"))
    args = parser.parse_args()

    table = {}
    with tempfile.TemporaryDirectory() as tmp:
        bwip_dir = args.bwip_dir
        if bwip_dir is None:
            bwip_dir = os.path.join(tmp, "npm")
            os.makedirs(bwip_dir)
            subprocess.run(["npm", "install", "--silent", "--prefix", bwip_dir, "bwip-js"], check=True)
        half = (MOD + 1) // 2
        for part in (list(range(0, half)), list(range(half, MOD))):
            for shift in range(3):
                # The filler moves every value one symbol row down per shift, so each value is seen in all clusters.
                data = [0] * (COLUMNS * shift) + part
                collect(render(tmp, bwip_dir, data), data, table)

    if len(table) != 3 * MOD:
        raise RuntimeError("only %d of %d patterns seen" % (len(table), 3 * MOD))
    by_pattern = {}
    for (cluster, value), pattern in table.items():
        if pattern in by_pattern:
            raise RuntimeError("pattern %05x used twice" % pattern)
        by_pattern[pattern] = cluster * MOD + value + 1
    patterns = sorted(by_pattern)

    def rows_of(values, fmt, per_line):
        out = []
        for i in range(0, len(values), per_line):
            out.append("\t" + " ".join(fmt % v + "," for v in values[i:i + per_line]))
        return "\n".join(out)

    with open(args.out, "w") as f:
        f.write("#pragma once\n\n")
        f.write("// Generated by tools/gen_pdf417_tables.py. Do not edit.\n\n")
        f.write("#include <array>\n#include <cstdint>\n\nnamespace Symbra::Pdf417 {\n\n")
        f.write("/// The 17-module bar-space patterns of all codewords of the three clusters, without their leading bar\n")
        f.write("/// module (bit 16), sorted ascending.\n")
        f.write("inline constexpr std::array<uint16_t, %d> PATTERN_TABLE = {\n" % len(patterns))
        f.write(rows_of([p & 0xFFFF for p in patterns], "0x%04x", 12) + "\n};\n\n")
        f.write("/// For each PATTERN_TABLE entry: cluster index (0, 1, 2) * 929 + codeword + 1, so that the codeword is\n")
        f.write("/// (entry - 1) mod 929.\n")
        f.write("inline constexpr std::array<uint16_t, %d> PATTERN_CODEWORDS = {\n" % len(patterns))
        f.write(rows_of([by_pattern[p] for p in patterns], "%4d", 16) + "\n};\n\n")
        f.write("} // namespace Symbra::Pdf417\n")
    print("wrote %d patterns to %s" % (len(patterns), os.path.normpath(args.out)))


if __name__ == "__main__":
    main()
