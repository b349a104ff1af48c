/*
 * Drives a loaded serial port module through its device file inside the test
 * kernel, and plays the port itself: the register window is plain reserved
 * memory, reached here through /dev/mem, so this program sets the status,
 * receive and error registers and reads back what the driver wrote into the
 * send, ratio, parity and FIFO reset registers.
 *   serial_qv730_probe <device file> <register window address>
 * Needs a freshly loaded module (rate and parity not yet set) and root. Prints
 * one "ok" or "FAIL" line per check and exits 1 when a check failed.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#define REG_RECV_DATA 0x00
#define REG_SEND_DATA 0x04
#define REG_STATUS 0x08
#define REG_FIFO_RESET 0x0c
#define REG_RATIO 0x10
#define REG_PARITY 0x14
#define REG_ERROR 0x20

#define STATUS_VALID 0x1u
#define STATUS_TFULL 0x8u
#define RECV_PARITY_ERROR 0x100u
#define ERROR_BREAK 0x1u
/* Every other bit of a register set, so that only the named bit decides. */
#define ALL_BUT(bits) (~(uint32_t)(bits))

#define IOCTL_RESET_FIFO0 0xAE00
#define IOCTL_RESET_FIFO1 0xAE01
#define IOCTL_SET_RATIO 0xAE02
#define IOCTL_SET_PARITY 0xAE03

#define RESULT_BREAK 1000
#define RESULT_PARITY_ERROR 1001
#define RESULT_NOT_SUPPORTED 524

/* The driver never writes this: a register still holding it was not written. */
#define UNWRITTEN 0xffffffffu
/* Ends a call that should have returned, so that a hang fails a check instead of the run. */
#define CALL_LIMIT_SECONDS 10
#define NOBODY 65534
#define MAX_TRANSFER 8

static const char *device;
static volatile uint32_t *window;
static int failures;

static void report(int passed, const char *format, ...)
{
	va_list args;

	printf("%s %s: ", passed ? "ok" : "FAIL", device);
	va_start(args, format);
	vprintf(format, args);
	va_end(args);
	putchar('\n');
	fflush(stdout);
	if (!passed)
		failures++;
}

static void give_up(const char *what)
{
	report(0, "%s: %s", what, strerror(errno));
	exit(1);
}

static uint32_t reg(unsigned int offset)
{
	return window[offset / 4];
}

static void set_reg(unsigned int offset, uint32_t value)
{
	window[offset / 4] = value;
}

static void expect_reg(unsigned int offset, uint32_t want, const char *what)
{
	uint32_t got = reg(offset);

	report(got == want, "%s: register 0x%02x holds 0x%08x, expected 0x%08x", what, offset, got, want);
}

/* want_err is the errno expected with a result of -1. */
static void expect_result(long got, int err, long want, int want_err, const char *what)
{
	int got_err = got == -1 ? err : 0;

	report(got == want && got_err == want_err, "%s: %ld (errno %d), expected %ld (errno %d)",
	       what, got, got_err, want, want_err);
}

static int open_device(int flags)
{
	int fd = open(device, flags);

	if (fd < 0)
		give_up("open");
	return fd;
}

static void expect_ioctl(int fd, unsigned int cmd, unsigned long arg, int want_err, const char *what)
{
	long result = ioctl(fd, cmd, arg);

	expect_result(result, errno, want_err ? -1 : 0, want_err, what);
}

/*
 * A read or write made in a child process, which may block in the driver;
 * in memory shared with the child, which fills in the result.
 */
struct transfer {
	pid_t pid;
	int write;
	size_t count;
	char data[MAX_TRANSFER];
	long result;
	int err;
};

static struct transfer *transfers;

static void on_signal(int sig)
{
	(void)sig;
}

/* A signal ends a waiting call with EINTR instead of restarting it. */
static void interrupt_on_signals(void)
{
	struct sigaction action;

	memset(&action, 0, sizeof action);
	action.sa_handler = on_signal;
	if (sigaction(SIGUSR1, &action, NULL) || sigaction(SIGALRM, &action, NULL))
		give_up("sigaction");
}

/* The child's side: one call, its result left in t. */
static void run_transfer(struct transfer *t, int fd)
{
	ssize_t n;

	alarm(CALL_LIMIT_SECONDS);
	n = t->write ? write(fd, t->data, t->count) : read(fd, t->data, t->count);
	t->result = n;
	t->err = errno;
	_exit(0);
}

static void start_transfer(struct transfer *t, int fd, int write_it, const char *data, size_t count)
{
	pid_t pid;

	memset(t, 0, sizeof *t);
	t->write = write_it;
	t->count = count;
	memset(t->data, '#', sizeof t->data);
	if (write_it)
		memcpy(t->data, data, count);
	fflush(stdout);
	pid = fork();
	if (pid < 0)
		give_up("fork");
	if (pid == 0)
		run_transfer(t, fd);
	t->pid = pid;
}

static void finish_transfer(struct transfer *t)
{
	if (waitpid(t->pid, NULL, 0) != t->pid)
		give_up("waitpid");
}

static long proc_field(pid_t pid, const char *file, char *text, size_t size)
{
	char path[64];
	FILE *f;
	size_t n;

	snprintf(path, sizeof path, "/proc/%d/%s", (int)pid, file);
	f = fopen(path, "r");
	if (!f)
		return -1;
	n = fread(text, 1, size - 1, f);
	fclose(f);
	text[n] = '\0';
	return (long)n;
}

/* Whether the child sleeps interruptibly inside the system call nr. */
static int sleeps_in(pid_t pid, long nr)
{
	char text[512];
	const char *state;

	if (proc_field(pid, "syscall", text, sizeof text) <= 0 || strtol(text, NULL, 10) != nr)
		return 0;
	if (proc_field(pid, "stat", text, sizeof text) <= 0)
		return 0;
	state = strrchr(text, ')');
	return state && state[1] == ' ' && state[2] == 'S';
}

/*
 * Waits until the transfer's child sleeps in its read or write; 0 when the
 * call returned instead, or did not start to wait within the limit.
 */
static int transfer_waits(const struct transfer *t)
{
	long nr = t->write ? SYS_write : SYS_read;
	int polls;

	for (polls = 0; polls < CALL_LIMIT_SECONDS * 1000; polls++) {
		siginfo_t info;

		memset(&info, 0, sizeof info);
		if (waitid(P_PID, (id_t)t->pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == t->pid)
			return 0;
		if (sleeps_in(t->pid, nr))
			return 1;
		usleep(1000);
	}
	return 0;
}

static void expect_transfer(const struct transfer *t, long want, int want_err, const char *want_data, const char *what)
{
	expect_result(t->result, t->err, want, want_err, what);
	if (!t->write && want_data)
		report(memcmp(t->data, want_data, strlen(want_data)) == 0, "%s: read \"%.*s\", expected \"%s\"",
		       what, (int)strlen(want_data), t->data, want_data);
}

/* One read or write that is not expected to wait for the port. */
static void transfer(int fd, int write_it, const char *data, size_t count, long want, int want_err,
		     const char *want_data, const char *what)
{
	start_transfer(&transfers[0], fd, write_it, data, count);
	finish_transfer(&transfers[0]);
	expect_transfer(&transfers[0], want, want_err, want_data, what);
}

static void expect_refused(int fd, const char *when)
{
	char what[96];

	snprintf(what, sizeof what, "a read %s", when);
	transfer(fd, 0, NULL, 1, -1, EAGAIN, NULL, what);
	snprintf(what, sizeof what, "a write %s", when);
	transfer(fd, 1, "x", 1, -1, EAGAIN, NULL, what);
}

static void reset_port(void)
{
	static const unsigned int written[] = {REG_SEND_DATA, REG_FIFO_RESET, REG_RATIO, REG_PARITY};
	size_t i;

	set_reg(REG_STATUS, 0);
	set_reg(REG_ERROR, 0);
	set_reg(REG_RECV_DATA, 0);
	for (i = 0; i < sizeof written / sizeof written[0]; i++)
		set_reg(written[i], UNWRITTEN);
}

static void check_open(void)
{
	int fd = open(device, O_RDWR | O_NONBLOCK);

	expect_result(fd, errno, -1, RESULT_NOT_SUPPORTED, "open with O_NONBLOCK");
	if (fd >= 0)
		close(fd);
}

static void check_without_capability(void)
{
	pid_t pid;
	int status;

	fflush(stdout);
	pid = fork();
	if (pid < 0)
		give_up("fork");
	if (pid == 0) {
		int fd;

		failures = 0;
		if (setgroups(0, NULL) || setgid(NOBODY) || setuid(NOBODY))
			give_up("dropping root");
		fd = open_device(O_RDWR);
		expect_ioctl(fd, IOCTL_SET_RATIO, 0x1234, EPERM, "the ratio ioctl without CAP_SYS_ADMIN");
		expect_ioctl(fd, IOCTL_SET_PARITY, 0x12, EPERM, "the parity ioctl without CAP_SYS_ADMIN");
		expect_refused(fd, "after both ioctls were refused");
		_exit(failures ? 1 : 0);
	}
	if (waitpid(pid, &status, 0) != pid)
		give_up("waitpid");
	report(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the checks without CAP_SYS_ADMIN ran");
	expect_reg(REG_RATIO, UNWRITTEN, "a refused ratio ioctl");
	expect_reg(REG_PARITY, UNWRITTEN, "a refused parity ioctl");
}

struct masked_case {
	unsigned int cmd;
	unsigned int reg;
	unsigned long arg;
	uint32_t want;
};

static const struct masked_case masked_cases[] = {
	{IOCTL_SET_RATIO, REG_RATIO, 0x5a5af00ful, 0xf00f},
	{IOCTL_SET_RATIO, REG_RATIO, 0x18000ul, 0x8000},
	{IOCTL_SET_RATIO, REG_RATIO, 0x0ul, 0x0},
	{IOCTL_SET_PARITY, REG_PARITY, 0x1c3ul, 0xc3},
	{IOCTL_SET_PARITY, REG_PARITY, 0x80ul, 0x80},
	{IOCTL_SET_PARITY, REG_PARITY, 0x7f00ul, 0x0},
};

static void check_configuration(int fd)
{
	static const unsigned int unknown[] = {0xAE04, 0xAEFF, 0xAF02, 0x0};
	size_t i;

	expect_ioctl(fd, IOCTL_SET_RATIO, 0x2580, 0, "the ratio ioctl");
	expect_refused(fd, "with only the ratio set");
	for (i = 0; i < sizeof unknown / sizeof unknown[0]; i++) {
		char what[48];

		snprintf(what, sizeof what, "ioctl 0x%x", unknown[i]);
		expect_ioctl(fd, unknown[i], 0, EINVAL, what);
	}
	expect_ioctl(fd, IOCTL_SET_PARITY, 0x3, 0, "the parity ioctl");
	for (i = 0; i < sizeof masked_cases / sizeof masked_cases[0]; i++) {
		const struct masked_case *c = &masked_cases[i];
		char what[64];

		snprintf(what, sizeof what, "ioctl 0x%x with 0x%lx", c->cmd, c->arg);
		set_reg(c->reg, UNWRITTEN);
		expect_ioctl(fd, c->cmd, c->arg, 0, what);
		expect_reg(c->reg, c->want, what);
	}
}

static void expect_fifo_reset(int fd, unsigned int cmd, uint32_t want)
{
	char what[48];

	snprintf(what, sizeof what, "ioctl 0x%x", cmd);
	set_reg(REG_FIFO_RESET, UNWRITTEN);
	expect_ioctl(fd, cmd, 0, 0, what);
	expect_reg(REG_FIFO_RESET, want, what);
}

static void check_writes(int fd)
{
	set_reg(REG_STATUS, ALL_BUT(STATUS_TFULL));
	transfer(fd, 1, "", 0, 0, 0, NULL, "a write of 0 bytes");
	expect_reg(REG_SEND_DATA, UNWRITTEN, "a write of 0 bytes");
	transfer(fd, 1, "Z", 1, 1, 0, NULL, "a write of 1 byte");
	expect_reg(REG_SEND_DATA, 'Z', "a write of 1 byte");
	transfer(fd, 1, "abc", 3, 3, 0, NULL, "a write of 3 bytes");
	expect_reg(REG_SEND_DATA, 'c', "a write of 3 bytes");
}

/* A write waits while the transmit FIFO is full; an ioctl runs beside it. */
static void check_write_waits(int fd)
{
	struct transfer *t = &transfers[0];

	set_reg(REG_STATUS, UNWRITTEN);
	set_reg(REG_SEND_DATA, UNWRITTEN);
	start_transfer(t, fd, 1, "Q", 1);
	report(transfer_waits(t), "a write waits while tfull is set");
	expect_reg(REG_SEND_DATA, UNWRITTEN, "a write waiting for tfull");
	expect_fifo_reset(fd, IOCTL_RESET_FIFO0, 1);
	set_reg(REG_STATUS, ALL_BUT(STATUS_TFULL));
	finish_transfer(t);
	expect_transfer(t, 1, 0, NULL, "a write once tfull is clear");
	expect_reg(REG_SEND_DATA, 'Q', "a write once tfull is clear");
}

/* Reads and writes of all callers run one at a time. */
static void check_one_at_a_time(int fd)
{
	struct transfer *reader = &transfers[0];
	struct transfer *writer = &transfers[1];

	set_reg(REG_STATUS, ALL_BUT(STATUS_VALID | STATUS_TFULL));
	set_reg(REG_SEND_DATA, UNWRITTEN);
	start_transfer(reader, fd, 0, NULL, 1);
	report(transfer_waits(reader), "a read waits while valid is clear");
	start_transfer(writer, fd, 1, "W", 1);
	report(transfer_waits(writer), "a write waits for the waiting read");
	expect_reg(REG_SEND_DATA, UNWRITTEN, "a write waiting for a read");
	set_reg(REG_RECV_DATA, ALL_BUT(RECV_PARITY_ERROR | 0xff) | 'w');
	set_reg(REG_STATUS, ALL_BUT(STATUS_TFULL));
	finish_transfer(reader);
	finish_transfer(writer);
	expect_transfer(reader, 1, 0, "w", "the read once valid is set");
	expect_transfer(writer, 1, 0, NULL, "the write after the read");
	expect_reg(REG_SEND_DATA, 'W', "the write after the read");
}

/*
 * A signal ends a read or write that waits for the port (waiting: the status
 * it waits on), and the next caller is served.
 */
static void check_signal(int fd, int write_it, uint32_t waiting, char next)
{
	struct transfer *t = &transfers[0];
	const char *what = write_it ? "a waiting write, signalled" : "a waiting read, signalled";
	char want[2] = {next, '\0'};

	set_reg(REG_STATUS, waiting);
	set_reg(REG_SEND_DATA, UNWRITTEN);
	start_transfer(t, fd, write_it, "S", 1);
	report(transfer_waits(t), "%s, waits", what);
	kill(t->pid, SIGUSR1);
	finish_transfer(t);
	expect_transfer(t, -1, EINTR, NULL, what);
	expect_reg(REG_SEND_DATA, UNWRITTEN, what);
	set_reg(REG_RECV_DATA, ALL_BUT(RECV_PARITY_ERROR | 0xff) | (uint8_t)next);
	set_reg(REG_STATUS, ALL_BUT(STATUS_TFULL));
	transfer(fd, write_it, want, 1, 1, 0, want, "the next caller after a signal");
	if (write_it)
		expect_reg(REG_SEND_DATA, (uint8_t)next, "the next caller after a signal");
}

static void check_reads(int fd)
{
	set_reg(REG_STATUS, UNWRITTEN);
	set_reg(REG_ERROR, ALL_BUT(ERROR_BREAK));
	set_reg(REG_RECV_DATA, ALL_BUT(RECV_PARITY_ERROR | 0xff) | 'r');
	transfer(fd, 0, NULL, 0, 0, 0, NULL, "a read of 0 bytes");
	transfer(fd, 0, NULL, 1, 1, 0, "r", "a read of 1 byte");
	transfer(fd, 0, NULL, 3, 3, 0, "rrr", "a read of 3 bytes");

	set_reg(REG_RECV_DATA, RECV_PARITY_ERROR | 'p');
	transfer(fd, 0, NULL, 4, -1, RESULT_PARITY_ERROR, "####", "a read of a byte with a parity error");
	set_reg(REG_RECV_DATA, 'b');
	set_reg(REG_ERROR, ERROR_BREAK);
	transfer(fd, 0, NULL, 4, -1, RESULT_BREAK, "####", "a read of a break");
	set_reg(REG_ERROR, 0);
}

static void map_window(unsigned long address)
{
	long page = sysconf(_SC_PAGESIZE);
	unsigned long base = address & ~((unsigned long)page - 1);
	int fd = open("/dev/mem", O_RDWR | O_SYNC);
	void *map;

	if (fd < 0)
		give_up("/dev/mem");
	map = mmap(NULL, (size_t)page, PROT_READ | PROT_WRITE, MAP_SHARED, fd, (off_t)base);
	if (map == MAP_FAILED)
		give_up("mapping the register window");
	close(fd);
	window = (volatile uint32_t *)((char *)map + (address - base));
}

int main(int argc, char **argv)
{
	int fd;

	if (argc != 3) {
		fprintf(stderr, "usage: serial_qv730_probe <device file> <register window address>\n");
		return 2;
	}
	device = argv[1];
	map_window(strtoul(argv[2], NULL, 0));
	transfers = mmap(NULL, 2 * sizeof *transfers, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
	if (transfers == MAP_FAILED)
		give_up("shared memory");
	interrupt_on_signals();
	reset_port();

	check_open();
	fd = open_device(O_RDWR);
	expect_refused(fd, "before the ioctls");
	check_without_capability();
	check_configuration(fd);
	expect_fifo_reset(fd, IOCTL_RESET_FIFO0, 1);
	expect_fifo_reset(fd, IOCTL_RESET_FIFO1, 2);
	check_writes(fd);
	check_write_waits(fd);
	check_reads(fd);
	check_one_at_a_time(fd);
	check_signal(fd, 1, UNWRITTEN, 'T');
	check_signal(fd, 0, ALL_BUT(STATUS_VALID), 'n');
	close(fd);
	return failures ? 1 : 0;
}
