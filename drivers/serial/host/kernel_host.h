/*
 * Host stand-in for the kernel services the serial driver uses.
 *
 * Names and calling conventions follow the kernel's, so the driver source
 * builds unchanged. Behind them sit a simulated port (uart_sim.c), simulated
 * ticks and signals, and fault injection, controlled by the tests through
 * host/sim.h. Misuse that a kernel would punish (a register access outside
 * the register lock, sleeping with a spinlock held, an unbalanced semaphore)
 * is recorded as a violation instead.
 */
#ifndef QV730_KERNEL_HOST_H
#define QV730_KERNEL_HOST_H

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define __user
#define __iomem
#define __init
#define __exit

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef unsigned int gfp_t;

/* Kernel-internal error numbers that user space never sees by name. */
#define ERESTARTSYS 512
#define ENOTSUPP 524

#define CAP_SYS_ADMIN 21

#define GFP_KERNEL 0x1u
#define GFP_ATOMIC 0x2u

#define min_t(type, a, b) ((type)(a) < (type)(b) ? (type)(a) : (type)(b))

struct module;
#define THIS_MODULE ((struct module *)0)

struct inode {
	int unused;
};

struct file {
	unsigned int f_flags;
};

struct file_operations {
	struct module *owner;
	ssize_t (*read)(struct file *, char __user *, size_t, loff_t *);
	ssize_t (*write)(struct file *, const char __user *, size_t, loff_t *);
	long (*unlocked_ioctl)(struct file *, unsigned int, unsigned long);
	int (*open)(struct inode *, struct file *);
	int (*release)(struct inode *, struct file *);
};

struct semaphore {
	unsigned int magic;
	int count;
	int initial;
	const void *holder;
};

typedef struct {
	unsigned int magic;
} wait_queue_head_t;

typedef struct {
	pthread_mutex_t mutex;
} spinlock_t;

#define DEFINE_SPINLOCK(name) spinlock_t name = { PTHREAD_MUTEX_INITIALIZER }

struct resource {
	unsigned long start;
	unsigned long n;
	const char *name;
};

void *kmalloc(size_t size, gfp_t flags);
void kfree(const void *p);

unsigned long copy_to_user(void __user *to, const void *from, unsigned long n);
unsigned long copy_from_user(void *to, const void __user *from, unsigned long n);

bool capable(int cap);

int register_chrdev(unsigned int major, const char *name, const struct file_operations *fops);
void unregister_chrdev(unsigned int major, const char *name);

struct resource *request_mem_region(unsigned long start, unsigned long n, const char *name);
void release_mem_region(unsigned long start, unsigned long n);
void __iomem *ioremap(unsigned long phys, unsigned long size);
void iounmap(volatile void __iomem *addr);
unsigned int ioread32(const void __iomem *addr);
void iowrite32(u32 value, void __iomem *addr);

void sema_init(struct semaphore *sem, int val);
int down_interruptible(struct semaphore *sem);
void up(struct semaphore *sem);

void init_waitqueue_head(wait_queue_head_t *q);
/* One tick's sleep: 0 when the tick passed, -ERESTARTSYS on a signal. */
long qv_host_sleep_one_tick(wait_queue_head_t *q);

unsigned long qv_host_spin_lock_irqsave(spinlock_t *lock);
void spin_unlock_irqrestore(spinlock_t *lock, unsigned long flags);
#define spin_lock_irqsave(lock, flags) ((flags) = qv_host_spin_lock_irqsave(lock))

/*
 * A module's entry points are collected at program start, by module name
 * (KBUILD_MODNAME, set per port file as Kbuild does); the tests load and
 * unload modules by that name. The trailing declarations take the semicolon.
 */
void qv_host_add_module_init(const char *name, int (*init)(void));
void qv_host_add_module_exit(const char *name, void (*exit)(void));

#define module_init(fn)                                                     \
	__attribute__((constructor)) static void qv_host_module_init_##fn(void) \
	{                                                                       \
		qv_host_add_module_init(KBUILD_MODNAME, fn);                    \
	}                                                                       \
	extern int qv_host_module_decl
#define module_exit(fn)                                                     \
	__attribute__((constructor)) static void qv_host_module_exit_##fn(void) \
	{                                                                       \
		qv_host_add_module_exit(KBUILD_MODNAME, fn);                    \
	}                                                                       \
	extern int qv_host_module_decl
#define MODULE_LICENSE(text) extern int qv_host_module_decl
#define MODULE_DESCRIPTION(text) extern int qv_host_module_decl

#ifdef __cplusplus
}
#endif

#endif
