#!/usr/bin/python3
# Reads the pictures made by make_damaged_samples.py with the command-line tool and prints the read rate per kind
# of picture (lost finder pattern by version, glare, no symbol) and every wrong text:
#
#   score_damaged_samples.py SYMBRA DIR [-v]     (-v also lists the pictures not read)
import json
import os
import subprocess
import sys

symbra, folder = sys.argv[1], sys.argv[2]
manifest = json.load(open(os.path.join(folder, "manifest.json")))
files = [os.path.join(folder, e["file"]) for e in manifest]
out = subprocess.run([symbra, "read", "--json", "--formats", "QRCode"] + files, capture_output=True, text=True).stdout
found = {}
for line in out.splitlines():
    o = json.loads(line)
    found[os.path.basename(o.get("file", ""))] = [r.get("text") for r in o.get("results", [])]
kinds, wrong = {}, 0
for e in manifest:
    texts = found.get(e["file"], [])
    parts = e["file"].split("-")
    kind = parts[0] + ("-" + parts[1] if parts[0] == "finder" else "")
    ok = texts == ([e["text"]] if e["text"] else [])
    bad = [t for t in texts if t != e["text"]]
    wrong += len(bad)
    if bad:
        print("WRONG", e["file"], bad)
    if not ok and "-v" in sys.argv:
        print("missed", e["file"])
    k = kinds.setdefault(kind, [0, 0])
    k[0] += ok
    k[1] += 1
for k, (ok, n) in sorted(kinds.items()):
    print(f"{k:12} {ok}/{n}")
print("total", sum(v[0] for v in kinds.values()), "/", sum(v[1] for v in kinds.values()), "wrong", wrong)
