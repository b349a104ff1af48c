/*
 * Polled character driver for a serial port of the switcher's board logic.
 *
 * The port has no interrupt: a blocked read or write reads the status
 * register once per scheduler tick. One caller at a time polls the port
 * (qv730_serial_sem); ioctls run beside it, so every register access is
 * made exclusive on its own (register_lock).
 *
 * This file is built once per port. The port file that includes it defines
 * QV730_DEVNAME, QV730_DEVMAJOR and QV730_REGISTER_WINDOW.
 */
#include "qv730_serial_kernel.h"

#if !defined(QV730_DEVNAME) || !defined(QV730_DEVMAJOR) || !defined(QV730_REGISTER_WINDOW)
#error "build the driver through a port file that defines its name, major and window"
#endif

#define QV730_WINDOW_SIZE 64
#define QV730_REGION_NAME "/dev/mem"

#define QV730_REG_RECV_DATA 0x00
#define QV730_REG_SEND_DATA 0x04
#define QV730_REG_STATUS 0x08
#define QV730_REG_FIFO_RESET 0x0c
#define QV730_REG_RATIO 0x10
#define QV730_REG_PARITY 0x14
#define QV730_REG_ERROR 0x20

#define QV730_RECV_VALUE_MASK 0xffu
#define QV730_RECV_PARITY_BIT 8
#define QV730_STATUS_VALID_BIT 0
#define QV730_STATUS_RFULL_BIT 1
#define QV730_STATUS_EMPTY_BIT 2
#define QV730_STATUS_TFULL_BIT 3
#define QV730_ERROR_BRK_BIT 0
#define QV730_ERROR_OVERFLOW_BIT 1
#define QV730_RATIO_MASK 0xffffu
#define QV730_PARITY_MASK 0xffu

#define QV730_IOCTL_RESET_FIFO0 0xAE00
#define QV730_IOCTL_RESET_FIFO1 0xAE01
#define QV730_IOCTL_SET_RATIO 0xAE02
#define QV730_IOCTL_SET_PARITY 0xAE03

#define QV730_READ_BREAK (-1000)
#define QV730_READ_PARITY_ERROR (-1001)

/* Bounds the kernel buffer of a read or write, whatever count the caller passes. */
#define QV730_TRANSFER_CHUNK 256

static const char devname[] = QV730_DEVNAME;
static int devmajor = QV730_DEVMAJOR;

static void __iomem *register_addr;
/* Makes each single register access exclusive; taken with interrupts saved. */
static DEFINE_SPINLOCK(register_lock);
/* Set once the rate or the parity ioctl succeeded; never cleared. */
static char call_ioctrl_ratio;
static char call_ioctrl_parity;
/* Lets one read or write at a time poll the port. */
static struct semaphore qv730_serial_sem;
static wait_queue_head_t sleep_q;

static u32 qv730_serial_reg_read(unsigned int offset)
{
	unsigned long flags;
	u32 value;

	spin_lock_irqsave(&register_lock, flags);
	value = ioread32((u8 __iomem *)register_addr + offset);
	spin_unlock_irqrestore(&register_lock, flags);
	return value;
}

static void qv730_serial_reg_write(unsigned int offset, u32 value)
{
	unsigned long flags;

	spin_lock_irqsave(&register_lock, flags);
	iowrite32(value, (u8 __iomem *)register_addr + offset);
	spin_unlock_irqrestore(&register_lock, flags);
}

static bool qv730_serial_bit(u32 value, unsigned int bit)
{
	return (value >> bit) & 1u;
}

static void qv730_serial_io_recv_data(u8 *value, bool *parity)
{
	u32 data = qv730_serial_reg_read(QV730_REG_RECV_DATA);

	*value = (u8)(data & QV730_RECV_VALUE_MASK);
	*parity = qv730_serial_bit(data, QV730_RECV_PARITY_BIT);
}

static void qv730_serial_io_send_data(u8 value)
{
	qv730_serial_reg_write(QV730_REG_SEND_DATA, value);
}

static void qv730_serial_io_get_status(bool *valid, bool *rfull, bool *empty, bool *tfull)
{
	u32 status = qv730_serial_reg_read(QV730_REG_STATUS);

	*valid = qv730_serial_bit(status, QV730_STATUS_VALID_BIT);
	*rfull = qv730_serial_bit(status, QV730_STATUS_RFULL_BIT);
	*empty = qv730_serial_bit(status, QV730_STATUS_EMPTY_BIT);
	*tfull = qv730_serial_bit(status, QV730_STATUS_TFULL_BIT);
}

static void qv730_serial_io_reset_fifo(unsigned int bit)
{
	qv730_serial_reg_write(QV730_REG_FIFO_RESET, 1u << bit);
}

static void qv730_serial_io_set_ratio(u16 ratio)
{
	qv730_serial_reg_write(QV730_REG_RATIO, ratio);
}

static void qv730_serial_io_set_parity(u8 parity)
{
	qv730_serial_reg_write(QV730_REG_PARITY, parity);
}

static void qv730_serial_io_get_error(bool *brk, bool *overflow)
{
	u32 error = qv730_serial_reg_read(QV730_REG_ERROR);

	*brk = qv730_serial_bit(error, QV730_ERROR_BRK_BIT);
	*overflow = qv730_serial_bit(error, QV730_ERROR_OVERFLOW_BIT);
}

static bool qv730_serial_configured(void)
{
	return call_ioctrl_ratio && call_ioctrl_parity;
}

/* 0 once a received byte waits; -ERESTARTSYS when a signal came first. */
static int qv730_serial_wait_received(void)
{
	bool valid, rfull, empty, tfull;

	qv730_serial_io_get_status(&valid, &rfull, &empty, &tfull);
	while (!valid) {
		if (qv730_sleep_one_tick(sleep_q) < 0)
			return -ERESTARTSYS;
		qv730_serial_io_get_status(&valid, &rfull, &empty, &tfull);
	}
	return 0;
}

/* 0 once the transmit FIFO has room; -ERESTARTSYS when a signal came first. */
static int qv730_serial_wait_room(void)
{
	bool valid, rfull, empty, tfull;

	qv730_serial_io_get_status(&valid, &rfull, &empty, &tfull);
	while (tfull) {
		if (qv730_sleep_one_tick(sleep_q) < 0)
			return -ERESTARTSYS;
		qv730_serial_io_get_status(&valid, &rfull, &empty, &tfull);
	}
	return 0;
}

/*
 * Collects up to count bytes into data, counting them in *got. Returns 0,
 * -ERESTARTSYS, or the break or parity result; the overflow bit is ignored.
 */
static int qv730_serial_collect(u8 *data, size_t count, size_t *got)
{
	while (*got < count) {
		bool brk, overflow, parity;
		int err = qv730_serial_wait_received();

		if (err)
			return err;
		qv730_serial_io_get_error(&brk, &overflow);
		if (brk)
			return QV730_READ_BREAK;
		qv730_serial_io_recv_data(&data[*got], &parity);
		if (parity)
			return QV730_READ_PARITY_ERROR;
		(*got)++;
	}
	return 0;
}

/*
 * Collects the caller's bytes one bounded chunk at a time, copying each out
 * as it fills. A bad user buffer does not stop the collecting: the port gives
 * up the same bytes, and the break, parity and signal results win over
 * -EFAULT, as when the whole count is collected before it is copied out.
 */
static ssize_t qv730_serial_recv_user(u8 *chunk, char __user *buf, size_t count)
{
	size_t done = 0;
	bool faulted = false;

	while (done < count) {
		size_t n = min_t(size_t, count - done, QV730_TRANSFER_CHUNK);
		size_t got = 0;
		int err = qv730_serial_collect(chunk, n, &got);

		/* A signal after some bytes ends the read with those bytes. */
		if (err == -ERESTARTSYS && done + got > 0)
			err = 0;
		if (err)
			return err;
		if (!faulted && copy_to_user(buf + done, chunk, got))
			faulted = true;
		done += got;
		if (got < n)
			break;
	}
	return faulted ? -EFAULT : (ssize_t)done;
}

/*
 * Takes the port for a transfer of count bytes: 0 with the semaphore held and
 * *chunk the transfer buffer (NULL for a zero count), else the error to return
 * with nothing held.
 */
static int qv730_serial_begin_transfer(size_t count, u8 **chunk)
{
	*chunk = NULL;
	if (!qv730_serial_configured())
		return -EAGAIN;
	if (down_interruptible(&qv730_serial_sem))
		return -ERESTARTSYS;
	if (count == 0)
		return 0;
	*chunk = kmalloc(min_t(size_t, count, QV730_TRANSFER_CHUNK), GFP_KERNEL);
	if (!*chunk) {
		up(&qv730_serial_sem);
		return -ENOMEM;
	}
	return 0;
}

static void qv730_serial_end_transfer(u8 *chunk)
{
	kfree(chunk);
	up(&qv730_serial_sem);
}

static ssize_t qv730_serial_read(struct file *file, char __user *buf, size_t count, loff_t *ppos)
{
	ssize_t result = 0;
	u8 *chunk;
	int err = qv730_serial_begin_transfer(count, &chunk);

	if (err)
		return err;
	if (count > 0)
		result = qv730_serial_recv_user(chunk, buf, count);
	qv730_serial_end_transfer(chunk);
	return result;
}

/* Sends n bytes, counting them in *sent; 0 or -ERESTARTSYS. */
static int qv730_serial_send(const u8 *data, size_t n, size_t *sent)
{
	size_t i;

	for (i = 0; i < n; i++) {
		int err = qv730_serial_wait_room();

		if (err)
			return err;
		qv730_serial_io_send_data(data[i]);
		(*sent)++;
	}
	return 0;
}

/* Copies in and sends the caller's bytes one bounded chunk at a time. */
static int qv730_serial_send_user(u8 *chunk, const char __user *buf, size_t count, size_t *sent)
{
	while (*sent < count) {
		size_t n = min_t(size_t, count - *sent, QV730_TRANSFER_CHUNK);
		int err;

		if (copy_from_user(chunk, buf + *sent, n))
			return -EFAULT;
		err = qv730_serial_send(chunk, n, sent);
		if (err)
			return err;
	}
	return 0;
}

static ssize_t qv730_serial_write(struct file *file, const char __user *buf, size_t count, loff_t *ppos)
{
	size_t sent = 0;
	u8 *chunk;
	int err = qv730_serial_begin_transfer(count, &chunk);

	if (err)
		return err;
	if (count > 0)
		err = qv730_serial_send_user(chunk, buf, count, &sent);
	qv730_serial_end_transfer(chunk);
	/* Bytes already handed to the port are reported, whatever stopped the rest. */
	if (sent > 0)
		return (ssize_t)sent;
	return err;
}

static long qv730_serial_ioctl(struct file *file, unsigned int cmd, unsigned long arg)
{
	switch (cmd) {
	case QV730_IOCTL_RESET_FIFO0:
		qv730_serial_io_reset_fifo(0);
		return 0;
	case QV730_IOCTL_RESET_FIFO1:
		qv730_serial_io_reset_fifo(1);
		return 0;
	case QV730_IOCTL_SET_RATIO:
		if (!capable(CAP_SYS_ADMIN))
			return -EPERM;
		qv730_serial_io_set_ratio((u16)(arg & QV730_RATIO_MASK));
		call_ioctrl_ratio = 1;
		return 0;
	case QV730_IOCTL_SET_PARITY:
		if (!capable(CAP_SYS_ADMIN))
			return -EPERM;
		qv730_serial_io_set_parity((u8)(arg & QV730_PARITY_MASK));
		call_ioctrl_parity = 1;
		return 0;
	default:
		return -EINVAL;
	}
}

static int qv730_serial_open(struct inode *inode, struct file *file)
{
	/* Reads and writes always block; a caller that cannot wait is refused here. */
	if (file->f_flags & O_NONBLOCK)
		return -ENOTSUPP;
	return 0;
}

static int qv730_serial_release(struct inode *inode, struct file *file)
{
	return 0;
}

static const struct file_operations qv730_serial_fops = {
	.owner = THIS_MODULE,
	.read = qv730_serial_read,
	.write = qv730_serial_write,
	.unlocked_ioctl = qv730_serial_ioctl,
	.open = qv730_serial_open,
	.release = qv730_serial_release,
};

/*
 * Everything the file operations use exists before the device is
 * registered, because an open may come as soon as it is.
 */
static int __init qv730_serial_init(void)
{
	int major;

	call_ioctrl_ratio = 0;
	call_ioctrl_parity = 0;
	sema_init(&qv730_serial_sem, 1);
	init_waitqueue_head(&sleep_q);

	if (!request_mem_region(QV730_REGISTER_WINDOW, QV730_WINDOW_SIZE, QV730_REGION_NAME))
		return -EBUSY;
	register_addr = ioremap(QV730_REGISTER_WINDOW, QV730_WINDOW_SIZE);
	if (!register_addr)
		goto fail_map;
	major = register_chrdev(devmajor, devname, &qv730_serial_fops);
	if (major < 0)
		goto fail_register;
	if (devmajor == 0)
		devmajor = major;
	return 0;

fail_register:
	iounmap(register_addr);
	register_addr = NULL;
fail_map:
	release_mem_region(QV730_REGISTER_WINDOW, QV730_WINDOW_SIZE);
	return -EBUSY;
}

static void __exit qv730_serial_cleanup(void)
{
	unregister_chrdev(devmajor, devname);
	iounmap(register_addr);
	register_addr = NULL;
	release_mem_region(QV730_REGISTER_WINDOW, QV730_WINDOW_SIZE);
}

module_init(qv730_serial_init);
module_exit(qv730_serial_cleanup);

MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("QV-730 " QV730_DEVNAME " serial port");
