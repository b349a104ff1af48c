#!/bin/sh
# The toolkit's width table is what its generator makes of the installed
# font; without the font or python3 the check is skipped (exit 77).
set -e
toolkit=$1
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
if [ ! -r "$font" ] || ! command -v python3 >/dev/null; then
  echo "DejaVu Sans or python3 is not installed"
  exit 77
fi
python3 "$toolkit/font_widths.py" "$font" | diff -u "$toolkit/QvtkFontWidths.h" -
