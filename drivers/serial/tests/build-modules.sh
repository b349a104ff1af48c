#!/bin/sh
# Builds both serial port modules against the installed Debian kernel
# headers as real modules, warnings as errors, then checks each module's
# name, device name and major number in the built objects.
#   build-modules.sh <driver source dir> <scratch dir>
# The headers are found by name, not by the running kernel: a CI machine
# runs another kernel than the headers it installs.
set -eu

src=$1
out=$2

kdir=
for d in /usr/src/linux-headers-*-amd64; do
	[ -f "$d/Makefile" ] && kdir=$d
done
if [ -z "$kdir" ]; then
	echo "no kernel headers in /usr/src/linux-headers-*-amd64 (package linux-headers-amd64)" >&2
	exit 1
fi
echo "kernel tree: $kdir"

# Kbuild writes beside the sources, so build a copy.
rm -rf "$out"
mkdir -p "$out"
cp "$src/Kbuild" "$src"/*.c "$src"/*.h "$out/"

log=$out/build.log
if ! make -C "$kdir" M="$out" W=1 KCFLAGS=-Werror modules >"$log" 2>&1; then
	cat "$log"
	echo "module build failed" >&2
	exit 1
fi
cat "$log"
if grep -i 'warning' "$log"; then
	echo "module build warned" >&2
	exit 1
fi

# Prints a symbol's bytes as hex, read from the module file.
symbol_bytes() {
	ko=$1
	name=$2
	set -- $(readelf -sW "$ko" | awk -v n="$name" '$8 == n { print $2, $3, $7 }')
	[ $# -eq 3 ] || { echo "no symbol $name in $ko" >&2; return 1; }
	value=$((0x$1))
	size=$2
	section=$3
	offset=$(readelf -SW "$ko" | sed 's/^ *\[ *\([0-9]*\)\]/\1/' |
		awk -v s="$section" '$1 == s { print $5 }')
	od -An -tx1 -v -j $((0x$offset + value)) -N "$size" "$ko" | tr -d ' \n'
}

# name, device name (with its terminating zero), major as a little-endian int
check() {
	module=$1
	devname_hex=$2
	major_hex=$3
	ko=$out/$module.ko
	[ -f "$ko" ] || { echo "$ko not built" >&2; exit 1; }
	readelf -p .modinfo "$ko" | grep -q "name=$module\$" ||
		{ echo "$ko: module name is not $module" >&2; exit 1; }
	[ "$(symbol_bytes "$ko" devname)" = "$devname_hex" ] ||
		{ echo "$ko: devname is not as built" >&2; exit 1; }
	[ "$(symbol_bytes "$ko" devmajor)" = "$major_hex" ] ||
		{ echo "$ko: devmajor is not as built" >&2; exit 1; }
	echo "$module: ok"
}

check serial_qv730_editor 656469746f7200 33000000
check serial_qv730_com 636f6d00 32000000
