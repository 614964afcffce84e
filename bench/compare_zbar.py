#!/usr/bin/env python3
"""Reads the QR Code, Micro QR Code and rMQR Code images of the shared corpus with `symbra read` and with
`zbarimg` and prints both read rates and median times side by side.

An image counts as read when every symbol listed for it in the manifest was found with the expected text.
Times are wall-clock times of one process per image (start-up, image loading and reading), so both tools
pay the same overheads; the symbra column "decode ms" is its own reported time for ReadBarcodes alone.
zbar reads no Micro QR or rMQR symbols; its rate there is shown for completeness.

usage: bench/compare_zbar.py [--symbra PATH] [--corpus DIR] [--formats QRCode,MicroQRCode,rMQRCode]
                             [--repeat N] [--images FILE...] [--bench QRReadBench] [--verbose]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)


def run_timed(cmd, repeat):
    """Runs cmd `repeat` times; returns (stdout of the last run, median wall time in ms)."""
    times = []
    out = b""
    for _ in range(repeat):
        start = time.perf_counter()
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
        out = proc.stdout
    return out, statistics.median(times)


def symbra_read(symbra, path, repeat, extra=()):
    out, ms = run_timed([symbra, "read", "--json", *extra, path], repeat)
    texts, decode_ms = [], None
    for line in out.decode("utf-8", "replace").splitlines():
        line = line.strip()
        if not line:
            continue
        obj = json.loads(line)
        decode_ms = obj.get("ms")
        texts += [(r.get("format"), r.get("text")) for r in obj.get("results", [])]
    return texts, ms, decode_ms


def zbar_read(path, repeat):
    out, ms = run_timed(["zbarimg", "-q", "-Sdisable", "-Sqrcode.enable", path], repeat)
    texts = []
    # One "TYPE:text" line per symbol; a text with line breaks continues on the following lines.
    for line in out.decode("utf-8", "replace").split("\n"):
        if line.startswith("QR-Code:"):
            texts.append(["QRCode", line[len("QR-Code:"):]])
        elif texts:
            texts[-1][1] += "\n" + line
    return [(f, t.rstrip("\n")) for f, t in texts], ms


def all_found(expected, found, check_format=True):
    pool = list(found)
    for fmt, text in expected:
        for i, (f, t) in enumerate(pool):
            if t == text and (not check_format or f == fmt):
                del pool[i]
                break
        else:
            return False
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--symbra", default=os.path.join(REPO, "build", "release", "app", "symbra"))
    ap.add_argument("--corpus", default=os.environ.get("SYMBRA_CORPUS_DIR", os.path.join(REPO, "..", "shared", "corpus")))
    ap.add_argument("--formats", default="QRCode,MicroQRCode,rMQRCode")
    ap.add_argument("--repeat", type=int, default=1, help="runs per image for the time (median)")
    ap.add_argument("--images", nargs="*", help="extra images to time (QR Code only)")
    ap.add_argument("--bench", help="QRReadBench binary: time both tools on the images of the QR benchmark")
    ap.add_argument("--verbose", action="store_true", help="list the images a tool missed")
    args = ap.parse_args()

    if not os.access(args.symbra, os.X_OK):
        sys.exit(f"no symbra binary at {args.symbra} (build the release preset first)")
    manifest = os.path.join(args.corpus, "manifest.jsonl")
    if not os.path.exists(manifest):
        sys.exit(f"no corpus at {args.corpus}")

    formats = args.formats.split(",")
    entries = []
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            e = json.loads(line)
            if e["file"].split("/")[0] in formats:
                entries.append(e)

    rows = {}
    for e in entries:
        folder = e["file"].split("/")[0]
        path = os.path.join(args.corpus, e["file"])
        expected = [(s["format"], s["text"]) for s in e["symbols"]]
        s_found, s_ms, s_dec = symbra_read(args.symbra, path, args.repeat)
        z_found, z_ms = zbar_read(path, args.repeat)
        r = rows.setdefault(folder, {"n": 0, "s": 0, "z": 0, "s_ms": [], "z_ms": [], "s_dec": []})
        r["n"] += 1
        s_ok = all_found(expected, s_found)
        z_ok = all_found(expected, z_found)
        r["s"] += s_ok
        r["z"] += z_ok
        r["s_ms"].append(s_ms)
        r["z_ms"].append(z_ms)
        if s_dec is not None:
            r["s_dec"].append(s_dec)
        if args.verbose and (not s_ok or not z_ok):
            print(f"  {e['file']}: symbra {'ok' if s_ok else 'MISS'}, zbar {'ok' if z_ok else 'MISS'}")

    print(f"{'folder':<12} {'images':>6} | {'symbra':>6} {'rate':>7} {'median ms':>10} {'decode ms':>10} |"
          f" {'zbar':>5} {'rate':>7} {'median ms':>10}")
    tot = {"n": 0, "s": 0, "z": 0}
    for folder in formats:
        r = rows.get(folder)
        if not r:
            continue
        for k in tot:
            tot[k] += r[k]
        dec = statistics.median(r["s_dec"]) if r["s_dec"] else float("nan")
        print(f"{folder:<12} {r['n']:>6} | {r['s']:>6} {100 * r['s'] / r['n']:>6.1f}% {statistics.median(r['s_ms']):>10.1f}"
              f" {dec:>10.2f} | {r['z']:>5} {100 * r['z'] / r['n']:>6.1f}% {statistics.median(r['z_ms']):>10.1f}")
    if tot["n"]:
        print(f"{'all':<12} {tot['n']:>6} | {tot['s']:>6} {100 * tot['s'] / tot['n']:>6.1f}% {'':>10} {'':>10} |"
              f" {tot['z']:>5} {100 * tot['z'] / tot['n']:>6.1f}%")

    images = list(args.images or [])
    tmp = None
    if args.bench:
        tmp = tempfile.mkdtemp(prefix="qrbench-")
        subprocess.run([args.bench, "--benchmark_list_tests"], env=dict(os.environ, SYMBRA_QR_BENCH_IMAGES=tmp),
                       stdout=subprocess.DEVNULL, check=True)
        images += [os.path.join(tmp, f) for f in sorted(os.listdir(tmp))]
    for path in images:
        s_found, s_ms, s_dec = symbra_read(args.symbra, path, max(args.repeat, 5), ("--formats", "QRCode"))
        z_found, z_ms = zbar_read(path, max(args.repeat, 5))
        print(f"{os.path.basename(path)}: symbra {len(s_found)} found, {s_ms:.1f} ms (decode {s_dec} ms);"
              f" zbar {len(z_found)} found, {z_ms:.1f} ms; wall-time ratio zbar/symbra {z_ms / s_ms:.2f}")
    if tmp:
        shutil.rmtree(tmp, ignore_errors=True)

    qr = rows.get("QRCode")
    if qr and qr["s"] < qr["z"]:
        print("symbra reads fewer QR Code images than zbar")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
