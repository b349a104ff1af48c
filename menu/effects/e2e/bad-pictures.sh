#!/bin/sh
# menuapp started with pattern pictures that are missing or damaged prints
# "file open error." and ends with status 1 before it connects; with good
# pictures it prints nothing of the kind.
#
#   bad-pictures.sh MENUAPP GOOD-PICTURES-DIR WORK-DIR
#
# In a cross build menuapp runs through the emulator named by $QV_EMULATOR.
set -u
emulator=${QV_EMULATOR-}
menuapp=$1 good=$2 work=$3
failed=0

# Runs menuapp in DIR (no engine listens on the port) and checks its output.
expect() {
    dir=$1 want_status=$2 want_out=$3 what=$4
    out=$(cd "$dir" && QV_ENGINE_PORT=1 $emulator "$menuapp" 2>&1)
    status=$?
    if [ "$status" -ne "$want_status" ] || [ "$out" != "$want_out" ]; then
        echo "FAIL: $what: status $status, printed: $out"
        failed=1
    fi
}

fresh() {
    rm -rf "$work/$1" && mkdir -p "$work/$1" && cp "$good"/page*.bmp "$work/$1/"
}

expect "$good" 1 "" "good pictures"

rm -rf "$work/none" && mkdir -p "$work/none"
expect "$work/none" 1 "file open error." "no pictures"

fresh missing7 && rm "$work/missing7/page7.bmp"
expect "$work/missing7" 1 "file open error." "page7.bmp missing"

fresh header && head -c 13 "$good/page3.bmp" >"$work/header/page3.bmp"
expect "$work/header" 1 "file open error." "page3.bmp shorter than its header"

# bfOffBits (bytes 10-13) far past the end of what can be read.
fresh offset && printf '\377\377\000\000' | dd of="$work/offset/page5.bmp" bs=1 seek=10 conv=notrunc 2>/dev/null
expect "$work/offset" 1 "file open error." "page5.bmp pixels past its end"

size=$(wc -c <"$good/page2.bmp")
fresh short && head -c $((size - 1)) "$good/page2.bmp" >"$work/short/page2.bmp"
expect "$work/short" 1 "file open error." "page2.bmp one byte short of its pixels"
exit $failed
