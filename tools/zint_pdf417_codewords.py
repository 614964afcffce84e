#!/usr/bin/env python3
"""Prints the codewords of a PDF417 symbol made by zint, row by row with both row indicators.

Runs `zint --dump` with the given options, cuts every row of the dump into 17-module patterns and looks
each one up in src/pdf417/PDFCodewordTable.h, checking that it belongs to the cluster of its row. The
start and stop patterns are checked and left out; for compact symbols (--barcode=56) there is no right
indicator. The output is one line of comma-separated values per row, for test fixtures.

Usage:  tools/zint_pdf417_codewords.py --barcode=55 --cols=3 --secure=1 -d "HELLO WORLD"
"""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "src", "pdf417", "PDFCodewordTable.h")


def load_table():
    text = open(TABLE).read()
    arrays = re.findall(r"= \{(.*?)\};", text, re.S)
    patterns = [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", arrays[0])]
    entries = [int(v) for v in re.findall(r"\d+", arrays[1])]
    return {p | 0x10000: e - 1 for p, e in zip(patterns, entries)}


def main(args):
    table = load_table()
    compact = "--barcode=56" in args
    dump = subprocess.run(["zint", "--dump"] + args, check=True, capture_output=True, text=True).stdout
    rows = []
    for line in dump.splitlines():
        bits = "".join(format(int(b, 16), "0%db" % (4 * len(b))) for b in line.split())
        rows.append(bits)
    for r, bits in enumerate(rows):
        if int(bits[:17], 2) != 0x1FEA8:
            sys.exit(f"row {r}: no start pattern")
        # A row is 17 modules per pattern plus the final bar; the dump pads it to whole bytes.
        width = 17 * ((len(bits) - 1) // 17) + 1
        end = width - 1 if compact else width - 18
        if not compact and int(bits[end:end + 18], 2) != 0x3FA29:
            sys.exit(f"row {r}: no stop pattern")
        values = []
        for x in range(17, end, 17):
            entry = table.get(int(bits[x:x + 17], 2))
            if entry is None or entry // 929 != r % 3:
                sys.exit(f"row {r}: unknown pattern at module {x}")
            values.append(entry % 929)
        print(", ".join(map(str, values)) + ",")


if __name__ == "__main__":
    main(sys.argv[1:])
