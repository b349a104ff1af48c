/*
 * The kernel interfaces the serial driver uses, in one place.
 *
 * In a kernel build they are the kernel's own. Everywhere else they come
 * from host/kernel_host.h, which simulates the port and the few kernel
 * services the driver needs, so that the same driver source runs in the
 * host tests.
 *
 * Every interface used here exists unchanged from 2.6.32 to current
 * kernels: file_operations.unlocked_ioctl, register_chrdev with 256 minors,
 * request_mem_region, ioremap, ioread32/iowrite32, semaphores, wait queues
 * with wait_event_interruptible_timeout, spinlocks, kmalloc, the user copies
 * and capable(). Add a LINUX_VERSION_CODE check here when one is not.
 */
#ifndef QV730_SERIAL_KERNEL_H
#define QV730_SERIAL_KERNEL_H

#ifdef __KERNEL__

#include <linux/capability.h>
#include <linux/errno.h>
#include <linux/fs.h>
#include <linux/io.h>
#include <linux/ioport.h>
#include <linux/kernel.h>
#include <linux/module.h>
#include <linux/sched.h>
#include <linux/semaphore.h>
#include <linux/slab.h>
#include <linux/spinlock.h>
#include <linux/types.h>
#include <linux/uaccess.h>
#include <linux/version.h>
#include <linux/wait.h>

/* Nobody wakes the queue: every wait ends after one tick or on a signal. */
#define qv730_sleep_one_tick(wq) wait_event_interruptible_timeout(wq, 0, 1)

#else

#include "host/kernel_host.h"

#define qv730_sleep_one_tick(wq) qv_host_sleep_one_tick(&(wq))

#endif

#endif
