#!/bin/busybox sh
# The test kernel's init: loads both serial port modules, checks what they
# registered, drives each port with serial_qv730_probe, unloads them and
# checks that they let go, twice; then checks the kernel log and powers off.
# Prints "ok" or "FAIL" per check and the end marker the host waits for.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev

# module:device name:major:register window
ports="serial_qv730_com:com:50:04000140 serial_qv730_editor:editor:51:04000180"

check() {
	what=$1
	shift
	if "$@"; then echo "ok $what"; else echo "FAIL $what"; fi
}

# The 64-byte window in /proc/iomem, e.g. "04000140-0400017f : /dev/mem".
region() {
	printf '%s-%08x : /dev/mem' "$1" $((0x$1 + 63))
}

registered() {
	grep -q "^ *$2 $1\$" /proc/devices
}

claimed() {
	grep -q "$(region "$1")" /proc/iomem
}

# Sets module, name, major and addr from one entry of $ports.
split_port() {
	IFS=: read -r module name major addr <<END
$1
END
}

run_round() {
	round=$1
	for port in $ports; do
		split_port "$port"
		check "$round: insmod $module" insmod "/modules/$module.ko"
		check "$round: $name has major $major in /proc/devices" registered "$name" "$major"
		check "$round: $name claims $(region "$addr")" claimed "$addr"
		rm -f "/dev/$name"
		mknod -m 666 "/dev/$name" c "$major" 0
		check "$round: $name serves" /bin/serial_qv730_probe "/dev/$name" "0x$addr"
	done
	for port in $ports; do
		split_port "$port"
		check "$round: rmmod $module" rmmod "$module"
		check "$round: $name is gone from /proc/devices" eval '! registered "$name" "$major"'
		check "$round: $name released its region" eval '! claimed "$addr"'
	done
}

dmesg -c >/dev/null
run_round "first load"
run_round "second load"

log=$(dmesg)
echo "$log"
check "the kernel log has no warning, oops or bug" eval \
	'! echo "$log" | grep -Eq "WARNING|Oops|BUG|sleeping function called from invalid context|Call Trace|general protection"'
echo "serial modules in the kernel: done"
poweroff -f
