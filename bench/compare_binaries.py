#!/usr/bin/env python3
"""Read rate and median read time per format of two `symbra` binaries on the same corpus, run alternately.

For each format folder the two binaries read the folder's images one after the other (one thread each), so
that both see the same machine load; an image counts as read when every symbol of the manifest is found with
the expected format and text. Times are the `ms` of `symbra read --json` (the read call alone, without loading
the file). bench/read_rates.py and bench/matrix_read_rates.py add the peers and the extra-result counts.

usage: bench/compare_binaries.py BEFORE AFTER [--corpus DIR] [--rounds N]
"""

import argparse
import json
import os
import statistics
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


def read(symbra, paths):
    out = {}
    for i in range(0, len(paths), 64):
        proc = subprocess.run([symbra, "read", "--json", *paths[i:i + 64]], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
        for line in proc.stdout.decode("utf-8", "replace").splitlines():
            if line.strip():
                obj = json.loads(line)
                out[obj["file"]] = ({(r.get("format"), r.get("text")) for r in obj.get("results", [])}, obj.get("ms"))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--corpus", default=os.path.join(HERE, "..", "..", "shared", "corpus-hard"))
    ap.add_argument("--rounds", type=int, default=1, help="alternating runs per folder; times are the minimum")
    args = ap.parse_args()

    folders = {}
    with open(os.path.join(args.corpus, "manifest.jsonl"), encoding="utf-8") as f:
        for line in f:
            e = json.loads(line)
            folders.setdefault(e["file"].split("/")[0], []).append(e)

    print(f"{'format':<16} {'images':>6} {'before':>8} {'after':>8} {'ms before':>10} {'ms after':>9}")
    for folder, entries in sorted(folders.items()):
        paths = [os.path.join(args.corpus, e["file"]) for e in entries]
        best = [{}, {}]
        for _ in range(args.rounds):
            for k, binary in enumerate((args.before, args.after)):
                for path, (found, ms) in read(binary, paths).items():
                    old = best[k].get(path)
                    best[k][path] = (found, ms if old is None else min(ms, old[1]))
        cols = []
        for k in range(2):
            ok = sum(1 for e, p in zip(entries, paths)
                     if {(s["format"], s["text"]) for s in e["symbols"]} <= best[k].get(p, (set(), 0))[0])
            ms = [v[1] for v in best[k].values() if v[1] is not None]
            cols.append((100 * ok / len(entries), statistics.median(ms) if ms else float("nan")))
        rate = "-" if folder == "negative" else None
        print(f"{folder:<16} {len(entries):>6} {rate or f'{cols[0][0]:.1f}%':>8} {rate or f'{cols[1][0]:.1f}%':>8}"
              f" {cols[0][1]:>10.2f} {cols[1][1]:>9.2f}")


if __name__ == "__main__":
    main()
