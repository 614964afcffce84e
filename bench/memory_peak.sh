#!/usr/bin/env bash
# Peak memory that one read with default options adds on top of the caller's image buffer, for a
# 20-megapixel RGB and a 20-megapixel Lum image. Each figure is the maximum resident set size (from
# /usr/bin/time -v) of a run that creates and reads the image, minus that of a run that only creates it.
# The read must add less than the buffer's size for RGB and less than twice the buffer's size for Lum.
#
# Usage: bench/memory_peak.sh [BUILD_DIR] [MEGAPIXELS]   (default build/release, 20)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
mp=${2:-20}
[ -x /usr/bin/time ] || { echo "memory_peak: /usr/bin/time is missing (apt-get install time)" >&2; exit 2; }
cmake --build "$build" --target symbra_memory_peak >/dev/null
prog="$build/bench/symbra_memory_peak"

peak_kib() { # mode format
  /usr/bin/time -v "$prog" "$1" "$2" "$mp" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}'
}

status=0
for format in rgb lum; do
  channels=1; [ "$format" = rgb ] && channels=3
  line=$("$prog" create "$format" "$mp")
  buffer=$(sed -E 's/.* buffer ([0-9]+) bytes.*/\1/' <<<"$line")
  base=$(peak_kib create "$format")
  with=$(peak_kib read "$format")
  added=$(( (with - base) * 1024 ))
  limit=$buffer; [ "$format" = lum ] && limit=$(( 2 * buffer ))
  verdict=ok; [ "$added" -lt "$limit" ] || { verdict="TOO MUCH"; status=1; }
  symbols=$("$prog" read "$format" "$mp" | sed -E 's/.*, ([0-9]+) symbols/\1/')
  awk -v f="$format" -v s="$symbols" -v buf="$buffer" -v base="$base" -v with="$with" -v add="$added" \
      -v lim="$limit" -v v="$verdict" 'BEGIN {
    printf "%-3s (%s symbols found): buffer %.1f MB, peak without read %.1f MB, with read %.1f MB, " \
           "read adds %.1f MB = %.2f x buffer (limit %.1f MB) %s\n", f, s, buf / 1e6, base * 1024 / 1e6,
           with * 1024 / 1e6, add / 1e6, add / buf, lim / 1e6, v }'
done
exit $status
