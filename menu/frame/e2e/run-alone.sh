#!/bin/sh
# Runs menuapp with its arguments and no engine listening on the port, and
# checks its exit status and everything it printed.
#
#   run-alone.sh MENUAPP PORT STATUS EXPECTED-OUTPUT-FILE|- [ARGS...]
#
# In a cross build menuapp runs through the emulator named by $QV_EMULATOR.
set -u
emulator=${QV_EMULATOR-}
menuapp=$1 port=$2 want=$3 expected=$4
shift 4
out=$(QV_ENGINE_PORT=$port $emulator "$menuapp" "$@" 2>&1)
status=$?
failed=0
[ "$status" -eq "$want" ] || { echo "FAIL: status $status, want $want"; failed=1; }
if [ "$expected" = - ]; then
    [ -z "$out" ] || { echo "FAIL: printed:"; echo "$out"; failed=1; }
else
    printf '%s\n' "$out" | cmp -s - "$expected" || { echo "FAIL: printed:"; echo "$out"; failed=1; }
fi
exit $failed
