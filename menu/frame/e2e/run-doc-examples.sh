#!/bin/sh
# Runs every console example of an operator guide (each ``` block) as a
# script against a fresh engine and menuapp; the first one that fails stops
# the check. Usage: run-doc-examples.sh <qvengine> <menuapp> <guide.md> <work dir>
# In a cross build both programs run through the emulator named by
# $QV_EMULATOR (a command prefix, split into words).
set -e
emulator=${QV_EMULATOR-}
engine=$1 menuapp=$2 guide=$3 work=$4
rm -rf "$work" && mkdir -p "$work/card"
awk -v dir="$work" '
  /^```/ { if (open) { close(file); open = 0 } else { n++; file = dir "/example" n ".qvs"; print "autoshow off" > file; open = 1 } next }
  open { print >> file }
' "$guide"
count=0
for script in "$work"/example*.qvs; do
  [ -e "$script" ] || continue
  count=$((count + 1))
  if ! QV_SD_CARD="$work/card" $emulator "$engine" --port 0 --script "$script" --start $emulator "$menuapp" >"$script.log" 2>&1; then
    echo "example failed: $script"
    cat "$script.log"
    exit 1
  fi
done
[ "$count" -gt 0 ] || { echo "no examples in $guide"; exit 1; }
echo "$count examples ran"
