#!/usr/bin/env bash
# Regenerates fuzz/seeds: reduced sample images (read), module matrices of QR, Micro QR and rMQR symbols
# (qrdecode; Micro QR and rMQR made with zint), writer settings with texts (qrwrite) and byte strings in
# several ECIs (zueci). Needs the `fuzz` build (or any build dir with SYMBRA_FUZZ on) as $1.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/fuzz}
cmake --build "$build" --target symbra_fuzz_seedgen >/dev/null
rm -rf fuzz/seeds
"$build/fuzz/symbra_fuzz_seedgen" test/samples fuzz/seeds

# zint --dump prints one hex string per module row; pack it as the decoder target expects:
# symbol type byte, version byte, then the modules 8 per byte.
pack() { # type version-byte width name < dump
  python3 -c '
import sys
t, v, w, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
bits = []
for line in sys.stdin.read().split():
    row = bin(int(line, 16))[2:].zfill(len(line) * 4)
    bits += [int(c) for c in row[:w]]
data = bytearray([t, v])
for i in range(0, len(bits), 8):
    chunk = bits[i:i + 8] + [0] * (8 - len(bits[i:i + 8]))
    data.append(int("".join(map(str, chunk)), 2))
open(out, "wb").write(data)' "$@"
}
if command -v zint >/dev/null; then
  # Micro QR M1..M4 (sizes 11..17): version byte v-1
  zint -b 97 --vers=1 -d 12345 --dump | pack 1 0 11 fuzz/seeds/qrdecode/micro-m1
  zint -b 97 --vers=2 -d 'AB12' --dump | pack 1 1 13 fuzz/seeds/qrdecode/micro-m2
  zint -b 97 --vers=4 -d 'micro qr' --dump | pack 1 3 17 fuzz/seeds/qrdecode/micro-m4
  # rMQR R7x43 (version 1) and R11x43 (version 13)
  zint -b 145 --vers=1 -d 'R7X43' --dump | pack 2 0 43 fuzz/seeds/qrdecode/rmqr-r7x43
  zint -b 145 --vers=13 -d 'rMQR 11x43' --dump | pack 2 12 43 fuzz/seeds/qrdecode/rmqr-r11x43
fi
du -sh fuzz/seeds/*
