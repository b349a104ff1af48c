#!/bin/sh
# Counts what pictures of a session show, with a real XML parser: each
# check is a file, an XPath step below the root and the number of elements
# it must match.
#
#   svg-texts.sh OUTDIR [FILE STEP COUNT]...
#
# A STEP such as "text[.='take5']" or "rect[@width='800.00']" matches SVG
# elements by their local name, whatever their namespace.
set -u
outdir=$1
shift
failed=0
while [ "$#" -ge 3 ]; do
    file=$1 step=$2 want=$3
    shift 3
    name=${step%%\[*} rest=${step#"$name"}
    got=$(xmllint --xpath "count(//*[local-name()='$name']$rest)" "$outdir/$file") || { failed=1; continue; }
    if [ "$got" != "$want" ]; then
        echo "FAIL: $file has $got of $step, not $want"
        failed=1
    fi
done
[ "$#" -eq 0 ] || { echo "FAIL: a check needs a file, a step and a count"; failed=1; }
exit $failed
