#!/bin/sh
# Boots Debian's kernel (the one the modules were built for) under
# qemu-system-x86_64 with an initramfs made here: busybox, the serial port
# modules and serial_qv730_probe, run by init.sh. The two register windows
# are reserved memory that the probe plays the ports with through /dev/mem.
#   run-kernel-test.sh <this dir> <built modules dir> <C compiler>
# Exits 77 (skipped) without qemu, a static busybox, cpio or the kernel image.
# Works in a scratch directory of its own, so that runs in parallel and in
# other checkouts do not meet.
set -eu

here=$1
modules=$2
cc=$3

skip() {
	echo "skipped: $*"
	exit 77
}

command -v qemu-system-x86_64 >/dev/null ||
	skip "no qemu-system-x86_64 (package qemu-system-x86)"
busybox=$(command -v busybox || true)
[ -n "$busybox" ] && ! readelf -lW "$busybox" | grep -q INTERP ||
	skip "no static busybox (package busybox-static)"
command -v cpio >/dev/null || skip "no cpio (package cpio)"
for ko in serial_qv730_com serial_qv730_editor; do
	[ -f "$modules/$ko.ko" ] || { echo "$modules/$ko.ko not built" >&2; exit 1; }
done
version=$(modinfo -F vermagic "$modules/serial_qv730_com.ko")
version=${version%% *}
[ -n "$version" ] || { echo "no kernel version in $modules/serial_qv730_com.ko" >&2; exit 1; }
kernel=/boot/vmlinuz-$version
[ -r "$kernel" ] || skip "no kernel image $kernel (package linux-image-$version)"

out=$(mktemp -d "${TMPDIR:-/tmp}/serial-qv730-kernel.XXXXXX")
trap 'rm -rf "$out"' EXIT
root=$out/root
mkdir -p "$root/bin" "$root/modules" "$root/proc" "$root/sys" "$root/dev"
cp "$busybox" "$root/bin/busybox"
cp "$here/init.sh" "$root/init"
chmod 755 "$root/init"
cp "$modules/serial_qv730_com.ko" "$modules/serial_qv730_editor.ko" "$root/modules/"
"$cc" -static -O2 -Wall -Wextra -Werror -o "$root/bin/serial_qv730_probe" "$here/serial_qv730_probe.c"
(cd "$root" && find . | cpio -o -H newc -R 0:0 --quiet) >"$out/initramfs.cpio"

# Software emulation (no KVM), so that it runs the same on any machine; the
# timeout only ends a kernel that hangs.
console=$out/console.log
status=0
timeout 240 qemu-system-x86_64 -machine pc -accel tcg -m 256M -display none -monitor none -no-reboot \
	-serial "file:$console" -kernel "$kernel" -initrd "$out/initramfs.cpio" \
	-append 'console=ttyS0 quiet panic=-1 memmap=64K$0x4000000 iomem=relaxed' </dev/null || status=$?
cat "$console"
[ "$status" -eq 0 ] || { echo "qemu ended with status $status" >&2; exit 1; }
if grep -q '^FAIL' "$console"; then
	echo "checks failed in the test kernel" >&2
	exit 1
fi
grep -q '^serial modules in the kernel: done' "$console" ||
	{ echo "the test kernel did not finish its checks" >&2; exit 1; }
