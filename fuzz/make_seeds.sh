#!/usr/bin/env bash
# Regenerates fuzz/seeds: reduced sample images (read), module matrices of QR, Micro QR and rMQR symbols
# (qrdecode; Micro QR and rMQR made with zint), writer settings with texts (qrwrite and the other *write
# directories), byte strings in several ECIs (zueci), module matrices and codewords of Data Matrix, Aztec and
# PDF417 symbols, run-length rows of the linear samples, contents with ECI marks (content), MaxiCode grids
# (mcdecode, made with zint) and small PNG, JPEG and PNM files (imageload). Needs the `fuzz` build (or any
# build dir with SYMBRA_FUZZ on) as $1.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/fuzz}
cmake --build "$build" --target symbra_fuzz_seedgen >/dev/null
# Inputs the campaigns found faults with (found-*) are kept: the regression test replays them.
find fuzz/seeds -type f ! -name "found-*" -delete 2>/dev/null || true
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

# MaxiCode: zint --dump prints 33 rows of four bytes, the layout the mcdecode target reads.
if command -v zint >/dev/null; then
  mkdir -p fuzz/seeds/mcdecode
  zint -b 57 --mode=4 -d 'MaxiCode mode 4 seed' --dump | xxd -r -p >fuzz/seeds/mcdecode/mode4
  zint -b 57 --mode=5 -d 'Mode 5 enhanced EC' --dump | xxd -r -p >fuzz/seeds/mcdecode/mode5
  zint -b 57 --mode=6 -d 'READER PROGRAM' --dump | xxd -r -p >fuzz/seeds/mcdecode/mode6
  zint -b 57 --mode=2 --primary='152382802840001' -d 'US postal code' --dump | xxd -r -p >fuzz/seeds/mcdecode/mode2
  zint -b 57 --mode=3 --primary='B1050056999' -d 'UK postal code' --dump | xxd -r -p >fuzz/seeds/mcdecode/mode3
  zint -b 57 --mode=4 --eci=26 -d 'Gr\u00FC\u00DFe' --esc --dump | xxd -r -p >fuzz/seeds/mcdecode/mode4-eci
fi

# Image files (the JPEGs come from the seed generator): the smallest PNG samples and PNM files of every kind.
for f in aztec-rune code128-setc microqr-m1 upce; do cp test/samples/$f.png fuzz/seeds/imageload/; done
printf 'P5\n# comment\n4 2\n255\n\x00\x40\x80\xff\xff\x80\x40\x00' >fuzz/seeds/imageload/gray.pgm
printf 'P6\n2 1\n65535\n\x00\x00\x10\x00\xff\xff\x00\x01\x02\x03\x04\x05' >fuzz/seeds/imageload/rgb16.ppm
printf 'P4\n10 2\n\xa5\x40\x5a\x80' >fuzz/seeds/imageload/bits.pbm
printf 'P2\n3 1\n15\n0 7 15\n' >fuzz/seeds/imageload/ascii.pgm
printf 'P3\n1 1\n255\n255 0 128\n' >fuzz/seeds/imageload/ascii.ppm
du -sh fuzz/seeds/*
