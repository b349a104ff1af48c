#!/bin/sh
# Runs a console session (qvengine starting menuapp), then checks that the
# console output has lines equal to the given texts, in this order; leading
# blanks of a line do not count. Every SVG the session wrote must be
# well-formed XML.
#
#   run-in-order.sh RUN-SESSION QVENGINE MENUAPP SESSION OUTDIR [LINE...]
set -u
runner=$1
shift
"$runner" "$1" "$2" "$3" "$4" >/dev/null || { cat "$4/console.log"; exit 1; }
log=$4/console.log
outdir=$4
shift 4
failed=0
from=1
for want in "$@"; do
    at=$(awk -v want="$want" -v from="$from" \
        'NR >= from { line = $0; sub(/^[ \t]+/, "", line); if (line == want) { print NR; exit } }' "$log")
    if [ -z "$at" ]; then
        echo "FAIL: no line \"$want\" after line $from"
        failed=1
        break
    fi
    from=$((at + 1))
done
for svg in "$outdir"/*.svg; do
    [ -e "$svg" ] || continue
    xmllint --noout "$svg" || { echo "FAIL: $svg is not well-formed"; failed=1; }
done
[ "$failed" -eq 0 ] || cat "$log"
exit $failed
