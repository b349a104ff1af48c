#!/bin/sh
# Runs a console session of qvengine with menuapp started by it, then checks
# the console output and the files the session wrote.
#
#   run-session.sh QVENGINE MENUAPP SESSION OUTDIR [CHECK...]
#
# The engine listens on a port the system gives it and tells menuapp which
# (QV_ENGINE_PORT), so that any number of sessions, of any checkout, can run
# at once.
#
# A CHECK is "out:TEXT" (the console output has a line containing TEXT),
# "file:NAME:TEXT" (the file NAME that the session wrote contains TEXT) or
# "nofile:NAME:TEXT" (it exists and does not).
#
# In a cross build both programs run through the emulator named by
# $QV_EMULATOR (a command prefix, split into words).
set -u
emulator=${QV_EMULATOR-}
qvengine=$1 menuapp=$2 session=$3 outdir=$4
shift 4
rm -rf "$outdir" && mkdir -p "$outdir" || exit 1
log=$outdir/console.log
$emulator "$qvengine" --port 0 --script "$session" --out "$outdir" --start $emulator "$menuapp" >"$log" 2>&1
status=$?
cat "$log"
if [ "$status" -ne 0 ]; then
    echo "FAIL: the session ended with status $status"
    exit 1
fi
failed=0
for check in "$@"; do
    case $check in
    out:*)
        grep -qF -- "${check#out:}" "$log" || { echo "FAIL: no line with: ${check#out:}"; failed=1; } ;;
    file:*)
        rest=${check#file:} name=${rest%%:*} text=${rest#*:}
        grep -qF -- "$text" "$outdir/$name" 2>/dev/null || { echo "FAIL: $name lacks: $text"; failed=1; } ;;
    nofile:*)
        rest=${check#nofile:} name=${rest%%:*} text=${rest#*:}
        if [ ! -f "$outdir/$name" ] || grep -qF -- "$text" "$outdir/$name"; then
            echo "FAIL: $name missing or has: $text"; failed=1
        fi ;;
    *)
        echo "FAIL: unknown check $check"; failed=1 ;;
    esac
done
exit $failed
