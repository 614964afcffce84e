#!/usr/bin/env python3
"""Read rates of the matrix formats on a corpus folder (default ../shared/corpus-hard), per format and
per rendering variant, next to the rates of the independent peers (zbar for QR Code, libdmtx for Data Matrix).

An image counts as read when every symbol listed for it in the manifest was found with the expected text.
"wrong" counts results of the folder's format whose text matches no expected symbol, "extra" every other
result beyond the expected ones (any format). Negative images are read with all formats and must yield
nothing. Times are symbra's own "ms" (ReadBarcodes alone, image loading excluded).

usage: bench/matrix_read_rates.py [--symbra PATH] [--corpus DIR] [--formats A,B] [--no-peers]
                                  [--variants] [--verbose]
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
MATRIX = ["QRCode", "MicroQRCode", "rMQRCode", "Aztec", "DataMatrix", "PDF417", "MaxiCode"]


def variant_of(path):
    """Rendering variant from a file name d_<format>_<nnn>_<variant>.<ext>, with the free parameter of
    angles and quarter turns folded (angle, rot-jpeg) and fractional module sizes kept (clean-m1.5)."""
    stem = os.path.splitext(os.path.basename(path))[0]
    parts = stem.split("_", 3)
    v = parts[3] if len(parts) > 3 else stem
    v = re.sub(r"^angle\d+$", "angle", v)
    v = re.sub(r"^rot\d+-jpeg$", "rot-jpeg", v)
    return v.replace("p", ".") if re.match(r"^(clean|small)-m", v) else v


def symbra_read(symbra, paths, formats=None):
    """Runs one symbra process over all paths; returns {path: (results [(format, text)], ms)}."""
    out = {}
    for i in range(0, len(paths), 64):
        cmd = [symbra, "read", "--json"] + (["--formats", formats] if formats else []) + paths[i:i + 64]
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        for line in proc.stdout.decode("utf-8", "replace").splitlines():
            line = line.strip()
            if not line:
                continue
            obj = json.loads(line)
            out[obj["file"]] = ([(r.get("format"), r.get("text")) for r in obj.get("results", [])], obj.get("ms"))
    return out


def zbar_read(path, binary=False):
    cmd = ["zbarimg", "-q", "-Sdisable", "-Sqrcode.enable"] + (["-Sbinary"] if binary else []) + [path]
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if binary:
        # Raw symbol bytes without prefix: zbar guesses a character set for bytes without ECI (often
        # wrongly); the raw bytes read as UTF-8, else ISO-8859-1, are what the symbol holds.
        raw = proc.stdout
        try:
            return [("QRCode", raw.decode("utf-8"))]
        except UnicodeDecodeError:
            return [("QRCode", raw.decode("latin-1"))]
    texts = []
    # One "TYPE:text" line per symbol; a text with line breaks continues on the following lines.
    for line in proc.stdout.decode("utf-8", "replace").split("\n"):
        if line.startswith("QR-Code:"):
            texts.append(["QRCode", line[len("QR-Code:"):]])
        elif texts:
            texts[-1][1] += "\n" + line
    return [(f, t.rstrip("\n")) for f, t in texts]


def dmtx_read(path, ms):
    try:
        proc = subprocess.run(["dmtxread", "-n", "-m", str(ms), path], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=ms / 1000 + 10)
    except subprocess.TimeoutExpired:
        return []
    return [("DataMatrix", t) for t in proc.stdout.decode("utf-8", "replace").splitlines()]


def gs1_plain(text):
    """'(01)123(10)AB' -> '01123<GS>10AB'-like comparison key: AIs without parentheses, fields unseparated."""
    return re.sub(r"[()\x1d]", "", text)


def match(expected, found, loose=False):
    """Returns (all expected found, unmatched results)."""
    pool = list(found)
    ok = True
    for fmt, text in expected:
        for i, (f, t) in enumerate(pool):
            if f == fmt and (t == text or (loose and gs1_plain(t) == gs1_plain(text))):
                del pool[i]
                break
        else:
            ok = False
    return ok, pool


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--symbra", default=os.path.join(REPO, "build", "release", "app", "symbra"))
    ap.add_argument("--corpus", default=os.path.join(REPO, "..", "shared", "corpus-hard"))
    ap.add_argument("--formats", default=",".join(MATRIX))
    ap.add_argument("--no-peers", action="store_true", help="do not run zbarimg / dmtxread")
    ap.add_argument("--dmtx-ms", type=int, default=2000, help="dmtxread time limit per image")
    ap.add_argument("--variants", action="store_true", help="print the per-variant breakdown")
    ap.add_argument("--verbose", action="store_true", help="list missed images and unexpected results")
    args = ap.parse_args()

    if not os.access(args.symbra, os.X_OK):
        sys.exit(f"no symbra binary at {args.symbra} (build the release preset first)")
    manifest = os.path.join(args.corpus, "manifest.jsonl")
    formats = args.formats.split(",")
    entries = {}
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            e = json.loads(line)
            folder = e["file"].split("/")[0]
            if folder in formats or folder == "negative":
                entries.setdefault(folder, []).append(e)

    rows, variants, all_ms = {}, {}, []
    for folder, es in entries.items():
        paths = [os.path.join(args.corpus, e["file"]) for e in es]
        res = symbra_read(args.symbra, paths)
        r = rows.setdefault(folder, {"n": 0, "ok": 0, "wrong": 0, "extra": 0, "peer": None, "ms": []})
        for e, path in zip(es, paths):
            found, ms = res.get(path, ([], None))
            expected = [(s["format"], s["text"]) for s in e["symbols"]]
            ok, rest = match(expected, found)
            wrong = sum(1 for f, _ in rest if f == folder)
            r["n"] += 1
            r["ok"] += ok
            r["wrong"] += wrong
            r["extra"] += len(rest) - wrong
            if ms is not None:
                r["ms"].append(ms)
                all_ms.append(ms)
            if folder == "negative":
                continue
            v = variants.setdefault(variant_of(e["file"]), {})
            cell = v.setdefault(folder, [0, 0])
            cell[0] += ok
            cell[1] += 1
            if args.verbose and (not ok or rest):
                print(f"  {e['file']}: {'ok' if ok else 'MISS'}" + (f", unexpected {rest}" if rest else ""))
            if not args.no_peers and folder in ("QRCode", "DataMatrix"):
                if folder == "QRCode":
                    peer_ok = match(expected, zbar_read(path))[0]
                    if not peer_ok and len(expected) == 1:
                        peer_ok = match(expected, zbar_read(path, binary=True))[0]
                else:
                    peer_ok = match(expected, dmtx_read(path, args.dmtx_ms), loose=True)[0]
                r["peer"] = (r["peer"] or 0) + peer_ok

    print(f"{'format':<12} {'images':>6} {'read':>5} {'rate':>7} {'wrong':>6} {'extra':>6} {'median ms':>10}"
          f" {'peer':>6} {'peer rate':>9}")
    for folder in formats + ["negative"]:
        r = rows.get(folder)
        if not r:
            continue
        med = statistics.median(r["ms"]) if r["ms"] else float("nan")
        peer = "" if r["peer"] is None else f"{r['peer']:>6} {100 * r['peer'] / r['n']:>8.1f}%"
        print(f"{folder:<12} {r['n']:>6} {r['ok']:>5} {100 * r['ok'] / r['n']:>6.1f}% {r['wrong']:>6} {r['extra']:>6}"
              f" {med:>10.2f} {peer}")
    if all_ms:
        print(f"median ms over all images read: {statistics.median(all_ms):.2f}")

    if args.variants:
        short = [f[:7] for f in formats]
        print(f"\n{'variant':<20}" + "".join(f"{s:>9}" for s in short))
        for v in sorted(variants):
            cells = variants[v]
            line = f"{v:<20}"
            for f in formats:
                c = cells.get(f)
                line += f"{(str(c[0]) + '/' + str(c[1])) if c else '':>9}"
            print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
