#!/bin/sh
# Formats a 32 GiB sparse card image with cardprep's sequence (through the
# image stand-in cardprep_image) and the same size with mkfs.fat, and prints
# the ratios of their times. mkfs.fat runs twice: with its own reserved area
# (32 sectors) and with the 8198 sectors that our layout reserves on this
# size, which it then writes too. Not a test: run it by hand.
#
#   tools/bench_format.sh [build-dir] [runs]
set -e
build=${1:-build/default}
runs=${2:-5}
ours="$build/tools/cardprep_image"
[ -x "$ours" ] || { echo "no $ours: build the cardprep_image target first" >&2; exit 1; }
command -v mkfs.fat >/dev/null || { echo "mkfs.fat missing (dosfstools)" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM
size=34359738368  # 32 GiB

# Best of the runs, in nanoseconds, of "$@" on a fresh sparse image.
best() {
    low=
    i=0
    while [ "$i" -lt "$runs" ]; do
        rm -f "$dir/card.img"
        truncate -s "$size" "$dir/card.img"
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
        end=$(date +%s%N)
        took=$((end - start))
        if [ -z "$low" ] || [ "$took" -lt "$low" ]; then low=$took; fi
        i=$((i + 1))
    done
    echo "$low"
}

ours_ns=$(best "$ours" "$dir/card.img")
mkfs_ns=$(best mkfs.fat -F 32 -s 64 "$dir/card.img")
same_ns=$(best mkfs.fat -F 32 -s 64 -R 8198 "$dir/card.img")
awk -v o="$ours_ns" -v m="$mkfs_ns" -v s="$same_ns" 'BEGIN {
    printf "cardprep sequence:             %.1f ms\n", o / 1e6
    printf "mkfs.fat, 32 reserved:         %.1f ms\n", m / 1e6
    printf "mkfs.fat, 8198 reserved:       %.1f ms\n", s / 1e6
    printf "ratio ours / mkfs.fat:         %.2f\n", o / m
    printf "ratio ours / mkfs.fat, same reserved area: %.2f\n", o / s }'
