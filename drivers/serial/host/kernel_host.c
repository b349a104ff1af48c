/*
 * The kernel services of host/kernel_host.h and the test controls of
 * host/sim.h, apart from the port itself (uart_sim.c).
 */
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "sim.h"
#include "sim_internal.h"

/* Plays the kernel for a driver running as an ordinary process: calls that claim a resource fill a
   slot in a fixed table, and the matching release calls empty it. Most entry points take
   sim_mutex, check the caller's context, update the tables and record misuse instead of stopping
   the program. The calling thread is the task, and current_task carries the lock depths and signal
   state that the sleep and semaphore calls consult. Register accesses are looked up in the ioremap
   table and handed to the simulated port by physical base and offset. Tests set faults, hooks and
   signals, then read back counts, logs and violations. */
#define SIM_MODULES 8
#define SIM_CHRDEVS 8
#define SIM_REGIONS 8
#define SIM_MAPPINGS 8
#define SIM_ALLOCATIONS 64
#define SIM_SEMAPHORES 8
#define SIM_OBJECTS 16
#define SIM_LOG 64
#define SIM_LOG_TEXT 48
#define SIM_VIOLATIONS 32
#define SIM_VIOLATION_TEXT 96
/* Like the kernel's kmalloc, larger requests fail. */
#define SIM_KMALLOC_MAX (4ul << 20)
#define SIM_MAGIC 0x51730730u
/* A task that sleeps this often waits for something that never comes. */
#define SIM_SLEEP_LIMIT 5000000ul

struct qv_sim_task {
	bool signal_pending;
	unsigned long sleeps;
	/* Value of sleeps at which a signal becomes pending; 0 means none is scheduled. */
	unsigned long signal_at;
	/* Spinlocks the thread holds now; a call that may sleep is a violation while this is above 0. */
	unsigned long spin_depth;
	/* Nesting depth of irqsave, which also supplies the flags value handed to the caller. */
	unsigned long irq_depth;
};

struct sim_module {
	const char *name;
	int (*init)(void);
	void (*exit)(void);
};

struct sim_chrdev {
	bool used;
	unsigned int major;
	const char *name;
	const struct file_operations *fops;
};

struct sim_region {
	bool used;
	struct resource res;
};

struct sim_mapping {
	/* NULL marks a free slot. The memory only provides addresses to look up; register values come
	   from the port. */
	u8 *window;
	unsigned long phys;
	unsigned long size;
};

/* Not recursive: code holding it must not call a function that locks it again, so hooks run after
   it is released. */
static pthread_mutex_t sim_mutex = PTHREAD_MUTEX_INITIALIZER;
/* Shared by all semaphores and by signals, so wakes are broadcasts and each waiter rechecks its
   own condition. */
static pthread_cond_t sim_wake = PTHREAD_COND_INITIALIZER;
/* One copy per thread, so its address also identifies the holder of a semaphore. */
static _Thread_local struct qv_sim_task current_task;

/* Kept outside sim because qv_sim_reset clears that struct, while modules register only once, at
   program start. */
static struct sim_module modules[SIM_MODULES];
/* Addresses of magic fields inside the driver's own objects. They stay listed across resets so
   that each reset can zero them again. */
static unsigned int *sim_objects[SIM_OBJECTS];

static struct {
	struct sim_chrdev chrdevs[SIM_CHRDEVS];
	struct sim_region regions[SIM_REGIONS];
	struct sim_mapping mappings[SIM_MAPPINGS];
	void *allocations[SIM_ALLOCATIONS];
	size_t live_allocations;
	size_t largest_allocation;
	gfp_t allocation_flags;
	struct semaphore *semaphores[SIM_SEMAPHORES];
	size_t semaphore_waiters;
	char log[SIM_LOG][SIM_LOG_TEXT];
	size_t log_count;
	char violations[SIM_VIOLATIONS][SIM_VIOLATION_TEXT];
	size_t violation_count;
	bool faults[QV_SIM_FAULT_COUNT];
	uintptr_t bad_user_start;
	size_t bad_user_len;
	bool capable;
	unsigned long ticks;
	qv_sim_tick_hook tick_hook;
	void *tick_ctx;
	qv_sim_register_hook register_hook;
	void *register_ctx;
} sim = { .capable = true };

void qv_sim_lock(void)
{
	pthread_mutex_lock(&sim_mutex);
}

void qv_sim_unlock(void)
{
	pthread_mutex_unlock(&sim_mutex);
}

/* Counts every violation but keeps the text of the first 32 only. The caller holds the lock. */
void qv_sim_violate(const char *what)
{
	if (sim.violation_count < SIM_VIOLATIONS)
		snprintf(sim.violations[sim.violation_count], SIM_VIOLATION_TEXT, "%s", what);
	sim.violation_count++;
}

/* Stops at 64 entries; unlike violations, calls beyond that are not counted either. The caller
   holds the lock. */
static void sim_log(const char *call, bool failed)
{
	if (sim.log_count >= SIM_LOG)
		return;
	snprintf(sim.log[sim.log_count++], SIM_LOG_TEXT, "%s%s", call, failed ? " failed" : "");
}

/* Consumes an injected fault of that kind. */
static bool sim_take_fault(enum qv_sim_fault fault)
{
	bool failed = sim.faults[fault];

	sim.faults[fault] = false;
	return failed;
}

/* Objects a driver initialises; a reset makes them uninitialised again. */
static void sim_remember_object(unsigned int *magic)
{
	size_t i;

	/* An object initialised again after a reload keeps its slot, so repeated loads do not fill the
	   table. */
	for (i = 0; i < SIM_OBJECTS; i++)
		if (sim_objects[i] == magic)
			return;
	for (i = 0; i < SIM_OBJECTS; i++) {
		if (sim_objects[i])
			continue;
		sim_objects[i] = magic;
		return;
	}
	qv_sim_violate("more kernel objects than the stand-in tracks");
}

static void sim_check_may_sleep(const char *what)
{
	if (current_task.spin_depth > 0)
		qv_sim_violate(what);
}

/* ---- memory ---- */

static bool sim_track(void *p)
{
	size_t i;

	for (i = 0; i < SIM_ALLOCATIONS; i++) {
		if (sim.allocations[i])
			continue;
		sim.allocations[i] = p;
		sim.live_allocations++;
		return true;
	}
	/* The false result makes kmalloc free the block and return NULL, so the driver never gets
	   memory that kfree would not recognise. */
	qv_sim_violate("more live allocations than the stand-in tracks");
	return false;
}

/* Returns false when p was never handed out or is already freed, which keeps kfree from freeing it
   twice. p must not be NULL: an empty slot would match and live_allocations would drop wrongly. */
static bool sim_untrack(const void *p)
{
	size_t i;

	for (i = 0; i < SIM_ALLOCATIONS; i++) {
		if (sim.allocations[i] != p)
			continue;
		sim.allocations[i] = NULL;
		sim.live_allocations--;
		return true;
	}
	return false;
}

/* Flags and size are recorded before success is decided, so the test queries cover refused
   requests too. */
void *kmalloc(size_t size, gfp_t flags)
{
	void *p = NULL;

	qv_sim_lock();
	if (flags & GFP_KERNEL)
		sim_check_may_sleep("GFP_KERNEL allocation with a spinlock held");
	sim.allocation_flags |= flags;
	if (size > sim.largest_allocation)
		sim.largest_allocation = size;
	/* A request of exactly 4194304 bytes still passes and one byte more fails. An oversized
	   request also uses up a pending injected fault. */
	if (sim.faults[QV_SIM_FAULT_KMALLOC] || size > SIM_KMALLOC_MAX) {
		sim.faults[QV_SIM_FAULT_KMALLOC] = false;
		qv_sim_unlock();
		return NULL;
	}
	/* A zero-sized request still gives a distinct pointer, as in the kernel. */
	p = malloc(size ? size : 1);
	if (p && !sim_track(p)) {
		free(p);
		p = NULL;
	}
	qv_sim_unlock();
	return p;
}

void kfree(const void *p)
{
	if (!p)
		return;
	qv_sim_lock();
	if (sim_untrack(p))
		free((void *)p);
	else
		qv_sim_violate("kfree of memory kmalloc did not give");
	qv_sim_unlock();
}

/* ---- user copies ---- */

/* How many of n user bytes from addr can be touched before the bad range. */
static unsigned long sim_user_reach(uintptr_t addr, unsigned long n)
{
	/* One past the last bad byte. */
	uintptr_t bad_end = sim.bad_user_start + sim.bad_user_len;

	if (addr == 0)
		return 0;
	/* Ranges clear of the bad bytes are copied in full. With bad bytes from 0x1000 to 0x100f, 16
	   bytes from 0xff8 reach 8, and 16 bytes from 0x1004 reach 0. */
	if (sim.bad_user_len == 0 || addr + n <= sim.bad_user_start || addr >= bad_end)
		return n;
	return addr < sim.bad_user_start ? (unsigned long)(sim.bad_user_start - addr) : 0;
}

/* Copies the reachable prefix and returns how many bytes were not copied, so 0 means full success.
   user repeats whichever of to and from is the user side, the only address that is checked. */
static unsigned long sim_user_copy(void *to, const void *from, unsigned long n, uintptr_t user)
{
	unsigned long reach;

	qv_sim_lock();
	sim_check_may_sleep("user copy with a spinlock held");
	reach = sim_user_reach(user, n);
	qv_sim_unlock();
	if (reach > 0)
		memcpy(to, from, reach);
	return n - reach;
}

unsigned long copy_to_user(void __user *to, const void *from, unsigned long n)
{
	return sim_user_copy(to, from, n, (uintptr_t)to);
}

unsigned long copy_from_user(void *to, const void __user *from, unsigned long n)
{
	return sim_user_copy(to, from, n, (uintptr_t)from);
}

/* Grants CAP_SYS_ADMIN alone; other capabilities are refused whatever the test has set. */
bool capable(int cap)
{
	bool result;

	qv_sim_lock();
	result = cap == CAP_SYS_ADMIN && sim.capable;
	qv_sim_unlock();
	return result;
}

/* ---- character devices ---- */

static struct sim_chrdev *sim_find_chrdev(unsigned int major)
{
	size_t i;

	for (i = 0; i < SIM_CHRDEVS; i++)
		if (sim.chrdevs[i].used && sim.chrdevs[i].major == major)
			return &sim.chrdevs[i];
	return NULL;
}

static struct sim_chrdev *sim_free_chrdev(void)
{
	size_t i;

	for (i = 0; i < SIM_CHRDEVS; i++)
		if (!sim.chrdevs[i].used)
			return &sim.chrdevs[i];
	return NULL;
}

/* Searches downwards from 254, so with 254 taken the next caller gets 253. 0 means no major is
   left, which register_chrdev turns into a failure. */
static unsigned int sim_dynamic_major(void)
{
	unsigned int major;

	for (major = QV_SIM_DYNAMIC_MAJOR; major > 0; major--)
		if (!sim_find_chrdev(major))
			return major;
	return 0;
}

/* Major 0 asks for a dynamic number, which becomes the return value; a fixed major returns 0 on
   success. */
int register_chrdev(unsigned int major, const char *name, const struct file_operations *fops)
{
	struct sim_chrdev *dev;
	unsigned int given;
	qv_sim_register_hook hook;
	void *ctx;

	qv_sim_lock();
	given = major ? major : sim_dynamic_major();
	dev = sim_free_chrdev();
	/* The fault is tested first, so this call consumes it even if it would have failed for another
	   reason. */
	if (sim_take_fault(QV_SIM_FAULT_REGISTER_CHRDEV) || given == 0 || sim_find_chrdev(given) || !dev) {
		sim_log("register_chrdev", true);
		qv_sim_unlock();
		return -EBUSY;
	}
	dev->used = true;
	dev->major = given;
	/* Both name and fops are kept as pointers and must stay valid while the device is registered. */
	dev->name = name;
	dev->fops = fops;
	sim_log("register_chrdev", false);
	/* Hook and context are copied together under the lock, then used after it is released, so the
	   hook may itself call services that lock. */
	hook = sim.register_hook;
	ctx = sim.register_ctx;
	qv_sim_unlock();

	if (hook)
		hook(given, fops, ctx);
	return major ? 0 : (int)given;
}

void unregister_chrdev(unsigned int major, const char *name)
{
	struct sim_chrdev *dev;

	qv_sim_lock();
	sim_log("unregister_chrdev", false);
	dev = sim_find_chrdev(major);
	/* Major and name must both match; otherwise the entry stays registered. */
	if (dev && strcmp(dev->name, name) == 0)
		dev->used = false;
	else
		qv_sim_violate("unregister_chrdev of a device that is not registered");
	qv_sim_unlock();
}

/* ---- memory regions and mappings ---- */

static struct sim_region *sim_overlapping_region(unsigned long start, unsigned long n)
{
	size_t i;

	for (i = 0; i < SIM_REGIONS; i++) {
		struct sim_region *r = &sim.regions[i];

		/* Ranges are half open. A claim of 0x20 bytes at 0x100 clashes with a one-byte request at
		   0x11f but not with one at 0x120. */
		if (r->used && start < r->res.start + r->res.n && r->res.start < start + n)
			return r;
	}
	return NULL;
}

static struct sim_region *sim_free_region(void)
{
	size_t i;

	for (i = 0; i < SIM_REGIONS; i++)
		if (!sim.regions[i].used)
			return &sim.regions[i];
	return NULL;
}

struct resource *request_mem_region(unsigned long start, unsigned long n, const char *name)
{
	struct sim_region *r;

	qv_sim_lock();
	r = sim_free_region();
	if (sim_take_fault(QV_SIM_FAULT_REQUEST_MEM_REGION) || sim_overlapping_region(start, n) || !r) {
		sim_log("request_mem_region", true);
		qv_sim_unlock();
		return NULL;
	}
	r->used = true;
	r->res.start = start;
	r->res.n = n;
	r->res.name = name;
	sim_log("request_mem_region", false);
	qv_sim_unlock();
	/* Points into the static table, so the caller must not free it, and the slot may describe
	   another claim after release. */
	return &r->res;
}

void release_mem_region(unsigned long start, unsigned long n)
{
	struct sim_region *r;

	qv_sim_lock();
	sim_log("release_mem_region", false);
	r = sim_overlapping_region(start, n);
	/* The release must name the same start and length as the claim; releasing part of a region is
	   a violation and leaves the claim in place. */
	if (r && r->res.start == start && r->res.n == n)
		r->used = false;
	else
		qv_sim_violate("release_mem_region of a region that is not claimed");
	qv_sim_unlock();
}

static struct sim_mapping *sim_free_mapping(void)
{
	size_t i;

	for (i = 0; i < SIM_MAPPINGS; i++)
		if (!sim.mappings[i].window)
			return &sim.mappings[i];
	return NULL;
}

void __iomem *ioremap(unsigned long phys, unsigned long size)
{
	struct sim_mapping *m;
	struct sim_region *r;

	qv_sim_lock();
	m = sim_free_mapping();
	if (sim_take_fault(QV_SIM_FAULT_IOREMAP) || !m || size == 0) {
		sim_log("ioremap", true);
		qv_sim_unlock();
		return NULL;
	}
	r = sim_overlapping_region(phys, size);
	/* Overlap is not enough: the whole window must lie inside one claimed region. A miss is only
	   recorded, and the mapping is still made. */
	if (!r || phys < r->res.start || phys + size > r->res.start + r->res.n)
		qv_sim_violate("ioremap of a window outside any claimed region");
	m->window = calloc(1, size);
	m->phys = phys;
	m->size = size;
	sim_log("ioremap", false);
	qv_sim_unlock();
	return m->window;
}

void iounmap(volatile void __iomem *addr)
{
	size_t i;

	qv_sim_lock();
	sim_log("iounmap", false);
	for (i = 0; i < SIM_MAPPINGS; i++) {
		struct sim_mapping *m = &sim.mappings[i];

		/* Only the start address of a window matches; a pointer into its middle ends as a
		   violation. */
		if (!m->window || (volatile void *)m->window != addr)
			continue;
		free(m->window);
		m->window = NULL;
		qv_sim_unlock();
		return;
	}
	qv_sim_violate("iounmap of an address ioremap did not give");
	qv_sim_unlock();
}

/* The mapping holding a 32-bit register at addr; NULL when there is none. */
static const struct sim_mapping *sim_register(const volatile void *addr, unsigned int *offset)
{
	uintptr_t a = (uintptr_t)addr;
	size_t i;

	/* Both depths are above 0 only between spin_lock_irqsave and its restore. The access is still
	   served after a violation. */
	if (current_task.spin_depth == 0 || current_task.irq_depth == 0)
		qv_sim_violate("register access outside the register lock");
	for (i = 0; i < SIM_MAPPINGS; i++) {
		const struct sim_mapping *m = &sim.mappings[i];
		uintptr_t start = (uintptr_t)m->window;

		/* All four bytes must fit: in a 0x20-byte window offset 0x1c is the last one accepted. */
		if (!m->window || a < start || a + sizeof(u32) > start + m->size)
			continue;
		/* A misaligned address belongs to this window, so the search ends and reports it like an
		   unmapped one. */
		if ((a - start) % sizeof(u32) != 0)
			break;
		*offset = (unsigned int)(a - start);
		return m;
	}
	qv_sim_violate("register access outside a mapped window");
	return NULL;
}

unsigned int ioread32(const void __iomem *addr)
{
	const struct sim_mapping *m;
	unsigned int offset = 0;
	u32 value = 0;

	qv_sim_lock();
	m = sim_register(addr, &offset);
	/* The physical address given to ioremap selects the port, so the window must be mapped at the
	   port's base. Without a mapping the read yields 0. */
	if (m)
		value = qv_uart_read(m->phys, offset);
	qv_sim_unlock();
	return value;
}

void iowrite32(u32 value, void __iomem *addr)
{
	const struct sim_mapping *m;
	unsigned int offset = 0;

	qv_sim_lock();
	m = sim_register(addr, &offset);
	/* A write that matches no mapping is dropped after the violation is recorded. */
	if (m)
		qv_uart_write(m->phys, offset, value);
	qv_sim_unlock();
}

/* ---- locks, semaphores, waits ---- */

unsigned long qv_host_spin_lock_irqsave(spinlock_t *lock)
{
	/* The flags are the depth before this call: two nested locks receive 0 and 1, and must be
	   restored with 1 and then 0. */
	unsigned long flags = current_task.irq_depth;

	current_task.irq_depth++;
	pthread_mutex_lock(&lock->mutex);
	current_task.spin_depth++;
	return flags;
}

void spin_unlock_irqrestore(spinlock_t *lock, unsigned long flags)
{
	current_task.spin_depth--;
	pthread_mutex_unlock(&lock->mutex);
	/* Catches locks released in the wrong order. At depth 2 only flags 1 fits; restoring 0 is a
	   violation, yet the depth still becomes 0. */
	if (flags + 1 != current_task.irq_depth) {
		qv_sim_lock();
		qv_sim_violate("interrupt state restored out of order");
		qv_sim_unlock();
	}
	current_task.irq_depth = flags;
}

/* Lists semaphores for qv_sim_semaphores_held. Unlike sim_objects, this list is emptied by a reset
   and refilled by sema_init. */
static void sim_remember_semaphore(struct semaphore *sem)
{
	size_t i;

	for (i = 0; i < SIM_SEMAPHORES; i++)
		if (sim.semaphores[i] == sem)
			return;
	for (i = 0; i < SIM_SEMAPHORES; i++) {
		if (sim.semaphores[i])
			continue;
		sim.semaphores[i] = sem;
		return;
	}
	qv_sim_violate("more semaphores than the stand-in tracks");
}

void sema_init(struct semaphore *sem, int val)
{
	qv_sim_lock();
	sim_log("sema_init", false);
	/* Marks the semaphore as initialised. A reset zeroes it through sim_objects, so a driver that
	   skips sema_init on the next load is caught. */
	sem->magic = SIM_MAGIC;
	sem->count = val;
	/* Kept so that up can detect more releases than takes. */
	sem->initial = val;
	sem->holder = NULL;
	sim_remember_semaphore(sem);
	sim_remember_object(&sem->magic);
	qv_sim_unlock();
}

/* Returns 0 with the semaphore taken, or -EINTR without it; after -EINTR the caller must not call
   up. */
int down_interruptible(struct semaphore *sem)
{
	int result = 0;

	qv_sim_lock();
	sim_check_may_sleep("down_interruptible with a spinlock held");
	if (sem->magic != SIM_MAGIC) {
		qv_sim_violate("semaphore taken before sema_init");
		qv_sim_unlock();
		return -EINTR;
	}
	/* A task waiting for a semaphore it holds itself would block its own release, so it is refused
	   at once rather than hanging the test. */
	if (sem->count <= 0 && sem->holder == &current_task) {
		qv_sim_violate("semaphore taken twice by one task");
		qv_sim_unlock();
		return -EINTR;
	}
	/* Raised even when no wait follows, but the lock is only given up inside pthread_cond_wait, so
	   other threads see only tasks that really block. */
	sim.semaphore_waiters++;
	while (sem->count <= 0 && !current_task.signal_pending)
		pthread_cond_wait(&sim_wake, &sim_mutex);
	sim.semaphore_waiters--;
	/* When the semaphore is free and a signal is pending, the semaphore is taken and the signal
	   stays pending for a later call. */
	if (sem->count > 0) {
		sem->count--;
		sem->holder = &current_task;
	} else {
		result = -EINTR;
	}
	qv_sim_unlock();
	return result;
}

void up(struct semaphore *sem)
{
	qv_sim_lock();
	if (sem->magic != SIM_MAGIC)
		qv_sim_violate("semaphore released before sema_init");
	/* Misuse is recorded, but the count still rises and waiters are still woken. */
	if (sem->count >= sem->initial)
		qv_sim_violate("semaphore released more often than taken");
	sem->count++;
	sem->holder = NULL;
	pthread_cond_broadcast(&sim_wake);
	qv_sim_unlock();
}

void init_waitqueue_head(wait_queue_head_t *q)
{
	qv_sim_lock();
	sim_log("init_waitqueue_head", false);
	q->magic = SIM_MAGIC;
	sim_remember_object(&q->magic);
	qv_sim_unlock();
}

/* Makes simulated time pass instead of waiting: it counts a tick, drains the transmitters, runs
   the tick hook and yields. Nothing wakes a sleeper, so callers loop and recheck their condition. */
long qv_host_sleep_one_tick(wait_queue_head_t *q)
{
	qv_sim_tick_hook hook;
	unsigned long tick;
	void *ctx;
	bool signalled;

	qv_sim_lock();
	sim_check_may_sleep("sleep with a spinlock held");
	if (q->magic != SIM_MAGIC)
		qv_sim_violate("sleep on a wait queue before init_waitqueue_head");
	/* A signal that is already pending ends the sleep before any tick passes. */
	if (current_task.signal_pending) {
		qv_sim_unlock();
		return -ERESTARTSYS;
	}
	tick = ++sim.ticks;
	current_task.sleeps++;
	/* Equality reports this once per task; the pending signal then ends any loop that stops on
	   -ERESTARTSYS. */
	if (current_task.sleeps == SIM_SLEEP_LIMIT) {
		qv_sim_violate("task kept sleeping past the tick limit; ended by a signal");
		current_task.signal_pending = true;
	}
	if (current_task.signal_at && current_task.sleeps >= current_task.signal_at) {
		current_task.signal_pending = true;
		/* Cleared so that the scheduled signal arrives only once. */
		current_task.signal_at = 0;
	}
	qv_uart_tick_all();
	hook = sim.tick_hook;
	ctx = sim.tick_ctx;
	qv_sim_unlock();

	if (hook)
		hook(tick, ctx);
	sched_yield();

	/* Read again because the hook or another thread may have sent a signal while the lock was
	   free. */
	qv_sim_lock();
	signalled = current_task.signal_pending;
	qv_sim_unlock();
	return signalled ? -ERESTARTSYS : 0;
}

/* ---- modules ---- */

static struct sim_module *sim_module(const char *name, bool add)
{
	size_t i;

	for (i = 0; i < SIM_MODULES; i++)
		if (modules[i].name && strcmp(modules[i].name, name) == 0)
			return &modules[i];
	if (!add)
		return NULL;
	for (i = 0; i < SIM_MODULES; i++) {
		if (modules[i].name)
			continue;
		modules[i].name = name;
		return &modules[i];
	}
	return NULL;
}

/* The init and exit functions arrive separately, in either order, and meet in one slot through the
   name. With all slots taken the registration is dropped, and loading that module gives -ENOENT. */
void qv_host_add_module_init(const char *name, int (*init)(void))
{
	struct sim_module *m = sim_module(name, true);

	if (m)
		m->init = init;
}

void qv_host_add_module_exit(const char *name, void (*exit)(void))
{
	struct sim_module *m = sim_module(name, true);

	if (m)
		m->exit = exit;
}

int qv_sim_load(const char *module)
{
	struct sim_module *m = sim_module(module, false);

	if (!m || !m->init)
		return -ENOENT;
	/* Called without the lock, since the module's init uses services that take it. */
	return m->init();
}

void qv_sim_unload(const char *module)
{
	struct sim_module *m = sim_module(module, false);

	if (m && m->exit)
		m->exit();
}

/* ---- test controls ---- */

void qv_sim_reset(void)
{
	size_t i;

	qv_sim_lock();
	/* Free slots hold NULL, which free ignores. */
	for (i = 0; i < SIM_MAPPINGS; i++)
		free(sim.mappings[i].window);
	for (i = 0; i < SIM_ALLOCATIONS; i++)
		free(sim.allocations[i]);
	/* Writes into driver objects, so everything once passed to sema_init or init_waitqueue_head
	   must still exist at this point. */
	for (i = 0; i < SIM_OBJECTS; i++)
		if (sim_objects[i])
			*sim_objects[i] = 0;
	/* Must follow the loops above, because it erases the pointers they free. */
	memset(&sim, 0, sizeof(sim));
	sim.capable = true;
	qv_uart_reset_all();
	/* Clears the calling thread only; other threads keep their signals and depths. */
	memset(&current_task, 0, sizeof(current_task));
	qv_sim_unlock();
}

const struct file_operations *qv_sim_chrdev_fops(unsigned int major)
{
	const struct sim_chrdev *dev;
	const struct file_operations *fops;

	qv_sim_lock();
	dev = sim_find_chrdev(major);
	fops = dev ? dev->fops : NULL;
	qv_sim_unlock();
	return fops;
}

const char *qv_sim_chrdev_name(unsigned int major)
{
	const struct sim_chrdev *dev;
	const char *name;

	qv_sim_lock();
	dev = sim_find_chrdev(major);
	name = dev ? dev->name : NULL;
	qv_sim_unlock();
	return name;
}

/* Counts the used slots of a table under the lock. */
#define SIM_COUNT(fn, table, slots, in_use)        \
	size_t fn(void)                            \
	{                                          \
		size_t i, n = 0;                   \
		qv_sim_lock();                     \
		for (i = 0; i < (slots); i++)      \
			if (sim.table[i] in_use)   \
				n++;               \
		qv_sim_unlock();                   \
		return n;                          \
	}

/* The last argument is pasted after the slot, giving tests such as sim.chrdevs[i].used or
   sim.mappings[i].window != NULL. */
SIM_COUNT(qv_sim_chrdev_count, chrdevs, SIM_CHRDEVS, .used)
SIM_COUNT(qv_sim_region_count, regions, SIM_REGIONS, .used)
SIM_COUNT(qv_sim_mapping_count, mappings, SIM_MAPPINGS, .window != NULL)

const char *qv_sim_region_name(unsigned long start, unsigned long n)
{
	const struct sim_region *r;
	const char *name = NULL;

	qv_sim_lock();
	/* Claims never overlap each other, so for a claimed, non-empty range this search cannot stop
	   at a different region. */
	r = sim_overlapping_region(start, n);
	if (r && r->res.start == start && r->res.n == n)
		name = r->res.name;
	qv_sim_unlock();
	return name;
}

/* Base and size must both equal those given to ioremap; part of a mapped window does not count. */
bool qv_sim_mapped(unsigned long phys, unsigned long size)
{
	bool found = false;
	size_t i;

	qv_sim_lock();
	for (i = 0; i < SIM_MAPPINGS; i++)
		if (sim.mappings[i].window && sim.mappings[i].phys == phys && sim.mappings[i].size == size)
			found = true;
	qv_sim_unlock();
	return found;
}

void qv_sim_set_register_hook(qv_sim_register_hook hook, void *ctx)
{
	qv_sim_lock();
	sim.register_hook = hook;
	sim.register_ctx = ctx;
	qv_sim_unlock();
}

QV_SIM_QUERY(size_t, qv_sim_log_count, sim.log_count, void)

const char *qv_sim_log_entry(size_t i)
{
	return i < SIM_LOG ? sim.log[i] : "";
}

QV_SIM_QUERY(size_t, qv_sim_violation_count, sim.violation_count, void)

const char *qv_sim_violation(size_t i)
{
	/* The violation count can exceed the stored texts, so a loop up to it gets this for index 32
	   and above. */
	return i < SIM_VIOLATIONS ? sim.violations[i] : "(not kept)";
}

void qv_sim_inject_fault(enum qv_sim_fault fault)
{
	qv_sim_lock();
	/* A fault is a flag, not a counter: injecting it twice before the call still fails only one
	   call. */
	if (fault < QV_SIM_FAULT_COUNT)
		sim.faults[fault] = true;
	qv_sim_unlock();
}

/* A length of 0 switches the bad range off. */
void qv_sim_set_bad_user_range(const void *start, size_t len)
{
	qv_sim_lock();
	sim.bad_user_start = (uintptr_t)start;
	sim.bad_user_len = len;
	qv_sim_unlock();
}

QV_SIM_QUERY(size_t, qv_sim_live_allocations, sim.live_allocations, void)

QV_SIM_QUERY(size_t, qv_sim_largest_allocation, sim.largest_allocation, void)

QV_SIM_QUERY(gfp_t, qv_sim_allocation_flags, sim.allocation_flags, void)

void qv_sim_set_capable(bool capable)
{
	qv_sim_lock();
	sim.capable = capable;
	qv_sim_unlock();
}

QV_SIM_QUERY(unsigned long, qv_sim_ticks, sim.ticks, void)

void qv_sim_set_tick_hook(qv_sim_tick_hook hook, void *ctx)
{
	qv_sim_lock();
	sim.tick_hook = hook;
	sim.tick_ctx = ctx;
	qv_sim_unlock();
}

/* The result lets another thread signal this one, and is valid only while this thread lives. */
struct qv_sim_task *qv_sim_current_task(void)
{
	return &current_task;
}

void qv_sim_send_signal(struct qv_sim_task *task)
{
	qv_sim_lock();
	task->signal_pending = true;
	/* Wakes a task blocked in down_interruptible; a task that sleeps by ticks notices the flag by
	   itself. */
	pthread_cond_broadcast(&sim_wake);
	qv_sim_unlock();
}

/* Counted from the sleeps so far: after 10 sleeps, n = 3 sets signal_at to 13, and that sleep
   returns -ERESTARTSYS. With 0 the signal is pending at once. */
void qv_sim_signal_after_sleeps(unsigned long n)
{
	qv_sim_lock();
	if (n == 0)
		current_task.signal_pending = true;
	else
		current_task.signal_at = current_task.sleeps + n;
	qv_sim_unlock();
}

/* Also cancels a signal that is scheduled but has not arrived. */
void qv_sim_deliver_signal(void)
{
	qv_sim_lock();
	current_task.signal_pending = false;
	current_task.signal_at = 0;
	qv_sim_unlock();
}

QV_SIM_QUERY(size_t, qv_sim_semaphore_waiters, sim.semaphore_waiters, void)

size_t qv_sim_semaphores_held(void)
{
	size_t i, n = 0;

	qv_sim_lock();
	for (i = 0; i < SIM_SEMAPHORES; i++) {
		const struct semaphore *s = sim.semaphores[i];

		/* A semaphore counts once, however many units are taken. */
		if (s && s->magic == SIM_MAGIC && s->count < s->initial)
			n++;
	}
	qv_sim_unlock();
	return n;
}
