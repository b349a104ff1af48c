#!/bin/sh
# The background page under a flood of system reports from a script, none
# waited for: a session that opens the page, shows it, sets QvifSystem.mode3D
# COUNT times in turn (0, 1, ...; COUNT even ends in 3D mode) and shows the
# page again, run by run-in-order.sh with the lines to look for.
#
#   flood.sh COUNT RUN-IN-ORDER RUN-SESSION QVENGINE MENUAPP OUTDIR [LINE...]
set -u
count=$1 order=$2 runner=$3 qvengine=$4 menuapp=$5 outdir=$6
shift 6
session=$outdir.session
{
    printf '%s\n' "autoshow off" "wait" "open BKGD" "expect-page BKGD" \
        "set QvifBkgd.patternGroup 2" "set QvifBkgd.pattern 4" "echo -- before the flood" "show"
    seq 0 $((count - 1)) | awk '{ print "set QvifSystem.mode3D " ($1 % 2) }'
    printf '%s\n' "wait" "expect-page BKGD" "expect-field QvifSystem.mode3D 1" "echo -- after the flood" "show" "quit"
} >"$session" || exit 1
exec "$order" "$runner" "$qvengine" "$menuapp" "$session" "$outdir" "$@"
