#!/usr/bin/env python3
"""Read rates of Symbra and zbar on the linear-code images of an image corpus, per format.

Both tools read the same images: `symbra read --json` (default options, all formats) and `zbarimg --xml`
(default configuration). An image counts as read by Symbra when every symbol listed in the manifest is found
with exactly the expected format and text; every further result is counted as an extra (a partial, duplicate
or wrong result). zbar's texts are compared after mapping its conventions onto the manifest's: UPC-A comes
as EAN-13 with a leading 0, DataBar as "01" + GTIN, DataBar Expanded without parentheses, Code 39 full-ASCII
as the raw characters, add-on digits (shown by zbar after the main number when enabled) are ignored.
zbar reads no DataBar Limited (shown as "-").

The negative images (no symbol) are read by Symbra too: any result there is an extra, and the time per image
is shown.

usage: bench/read_rates.py [--symbra PATH] [--corpus DIR] [--formats EAN-13,ITF,...] [--no-zbar]
                           [--misses] [--symbra-args "--fast ..."]
"""

import argparse
import json
import os
import re
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)

LINEAR = ["EAN-13", "EAN-8", "UPC-A", "UPC-E", "Code128", "Code39", "Code93", "Codabar", "ITF", "DataBar",
          "DataBarExpanded", "DataBarLimited"]

ZBAR_TYPES = {"EAN-13": "EAN-13", "EAN-8": "EAN-8", "UPC-A": "UPC-A", "UPC-E": "UPC-E", "CODE-128": "Code128",
              "CODE-39": "Code39", "CODE-93": "Code93", "CODABAR": "Codabar", "I2/5": "ITF", "DATABAR": "DataBar",
              "DATABAR-EXP": "DataBarExpanded", "ISBN-13": "EAN-13", "ISBN-10": "EAN-13"}


def symbra_read(symbra, files, extra_args):
    out = subprocess.run([symbra, "read", "--json", "--threads", "2", *extra_args, *files], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout
    res = {}
    for line in out.decode("utf-8", "replace").splitlines():
        if not line.strip():
            continue
        obj = json.loads(line)
        res[os.path.realpath(obj["file"])] = ([(r.get("format"), r.get("text")) for r in obj.get("results", [])],
                                              obj.get("ms"))
    return res


def zbar_read(files, cwd):
    out = subprocess.run(["zbarimg", "--xml", "-q", *files], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         cwd=cwd).stdout
    res = {}
    root = ET.fromstring(out.decode("utf-8", "replace") or "<barcodes/>")
    for src in root:
        if not src.tag.endswith("source"):
            continue
        found = []
        for sym in src.iter():
            if sym.tag.endswith("symbol"):
                data = next((d.text or "" for d in sym if d.tag.endswith("data")), "")
                found.append((ZBAR_TYPES.get(sym.get("type").upper(), sym.get("type")), data))
        res[os.path.realpath(os.path.join(cwd, src.get("href")))] = found
    return res


def zbar_matches(sym, rec, fmt, text):
    """Whether the zbar result (fmt, text) is the manifest symbol `sym` under zbar's conventions."""
    want_fmt, want = sym["format"], sym["text"]
    text = text.split(" ")[0] if want_fmt in ("EAN-13", "UPC-A", "UPC-E", "EAN-8") else text
    if want_fmt == "UPC-A":
        return fmt in ("UPC-A", "EAN-13") and text in (want, "0" + want)
    if want_fmt == "UPC-E":
        return fmt == "UPC-E" and text == want
    if want_fmt == "DataBar":
        return fmt == "DataBar" and text in (want, "01" + want)
    if want_fmt == "DataBarExpanded":
        return fmt == "DataBarExpanded" and text == re.sub(r"[()]", "", want)
    if want_fmt == "Code39":
        return fmt == "Code39" and text in (want, *rec.get("raw", []))
    return fmt == want_fmt and text == want


def match(expected, found, same):
    """Returns (all expected found, number of unmatched found results)."""
    pool = list(found)
    ok = True
    for sym in expected:
        for i, f in enumerate(pool):
            if same(sym, f):
                del pool[i]
                break
        else:
            ok = False
    return ok, len(pool)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--symbra", default=os.path.join(REPO, "build", "release", "app", "symbra"))
    ap.add_argument("--corpus", default=os.path.join(REPO, "..", "shared", "corpus-hard"))
    ap.add_argument("--formats", default=",".join(LINEAR))
    ap.add_argument("--no-zbar", action="store_true")
    ap.add_argument("--misses", action="store_true", help="list the images Symbra misses or over-reads")
    ap.add_argument("--symbra-args", default="")
    args = ap.parse_args()

    corpus = os.path.realpath(args.corpus)
    formats = args.formats.split(",")
    records = [json.loads(line) for line in open(os.path.join(corpus, "manifest.jsonl"))]
    records = [r for r in records if r["file"].split("/")[0] in formats or r["file"].startswith("negative/")]
    if not any(r["file"].startswith("negative/") for r in records) and os.path.isdir(os.path.join(corpus, "negative")):
        records += [{"file": "negative/" + f, "symbols": []} for f in sorted(os.listdir(os.path.join(corpus, "negative")))]
    files = [os.path.realpath(os.path.join(corpus, r["file"])) for r in records]

    start = time.perf_counter()
    sres = symbra_read(args.symbra, files, args.symbra_args.split())
    symbra_s = time.perf_counter() - start
    zres = {} if args.no_zbar else zbar_read([r["file"] for r in records], corpus)

    rows = {}
    misses = []
    neg_ms = []
    fmt_ms = {}
    for rec, path in zip(records, files):
        folder = rec["file"].split("/")[0]
        found, ms = sres.get(path, ([], None))
        if folder == "negative":
            neg_ms.append(ms or 0)
            row = rows.setdefault(folder, [0, 0, 0, 0, 0])
            row[0] += 1
            row[1] += not found
            row[2] += len(found)
            row[3] += not zres.get(path)
            if found:
                misses.append(f"  {rec['file']}: extra {found}")
            continue
        row = rows.setdefault(folder, [0, 0, 0, 0, 0])
        fmt_ms.setdefault(folder, []).append(ms or 0)
        ok, extra = match(rec["symbols"], found, lambda s, f: f == (s["format"], s["text"]))
        zok, _ = match(rec["symbols"], zres.get(path, []), lambda s, f: zbar_matches(s, rec, *f))
        row[0] += 1
        row[1] += ok
        row[2] += extra
        row[3] += zok
        row[4] += 1 if extra else 0
        if not ok or extra:
            want = [s["text"] for s in rec["symbols"]]
            misses.append(f"  {rec['file']}: {'miss' if not ok else 'ok'} want {want} got {found}"
                          f"{'  (zbar ok)' if zok else ''}")

    print(f"{'format':<16} {'images':>6} {'symbra':>8} {'extras':>6} {'zbar':>8} {'median ms':>10}")
    total = [0, 0, 0, 0]
    for folder in formats + ["negative"]:
        if folder not in rows:
            continue
        n, ok, extra, zok, _ = rows[folder]
        if folder == "negative":
            print(f"{'negative':<16} {n:>6} {'-':>8} {extra:>6} {'-':>8}   "
                  f"(Symbra median {sorted(neg_ms)[len(neg_ms) // 2]:.1f} ms, max {max(neg_ms):.1f} ms per image)")
            continue
        zcol = "-" if args.no_zbar or folder == "DataBarLimited" else f"{100 * zok / n:.1f}%"
        med = sorted(fmt_ms[folder])[len(fmt_ms[folder]) // 2]
        print(f"{folder:<16} {n:>6} {100 * ok / n:>7.1f}% {extra:>6} {zcol:>8} {med:>10.2f}")
        total = [total[0] + n, total[1] + ok, total[2] + extra, total[3] + zok]
    if total[0]:
        print(f"{'all linear':<16} {total[0]:>6} {100 * total[1] / total[0]:>7.1f}% {total[2]:>6} "
              f"{'-' if args.no_zbar else f'{100 * total[3] / total[0]:.1f}%':>8}")
    print(f"(Symbra wall time for all images: {symbra_s:.1f} s with 2 threads)")
    if args.misses:
        print("\n".join(misses))


if __name__ == "__main__":
    sys.exit(main())
