/*
 * Test controls of the host kernel stand-in: module loading, the simulated
 * ports, ticks, signals, fault injection and what the stand-in saw.
 *
 * Time is counted in ticks: one tick passes each time a task sleeps. At every
 * tick each port's transmitter sends its drain count of bytes, then the tick
 * hook runs.
 */
#ifndef QV730_SIM_H
#define QV730_SIM_H

#include "kernel_host.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets all state, faults, hooks and records; the modules stay known. */
void qv_sim_reset(void);

int qv_sim_load(const char *module);
void qv_sim_unload(const char *module);

/* The registered character device of a major, or NULL. */
const struct file_operations *qv_sim_chrdev_fops(unsigned int major);
const char *qv_sim_chrdev_name(unsigned int major);
size_t qv_sim_chrdev_count(void);
/* The major that a registration asking for a dynamic one receives. */
#define QV_SIM_DYNAMIC_MAJOR 254u

/* The name a region was claimed under, or NULL when it is not claimed. */
const char *qv_sim_region_name(unsigned long start, unsigned long n);
size_t qv_sim_region_count(void);
bool qv_sim_mapped(unsigned long phys, unsigned long size);
size_t qv_sim_mapping_count(void);

/* Called inside a successful register_chrdev, before it returns. */
typedef void (*qv_sim_register_hook)(unsigned int major, const struct file_operations *fops, void *ctx);
void qv_sim_set_register_hook(qv_sim_register_hook hook, void *ctx);

/* The lifecycle calls in order, e.g. "ioremap" or "ioremap failed". */
size_t qv_sim_log_count(void);
const char *qv_sim_log_entry(size_t i);

size_t qv_sim_violation_count(void);
const char *qv_sim_violation(size_t i);

enum qv_sim_fault {
	QV_SIM_FAULT_KMALLOC,
	QV_SIM_FAULT_REGISTER_CHRDEV,
	QV_SIM_FAULT_REQUEST_MEM_REGION,
	QV_SIM_FAULT_IOREMAP,
	QV_SIM_FAULT_COUNT
};
/* The next call of that kind fails, once. */
void qv_sim_inject_fault(enum qv_sim_fault fault);
/* User copies touching these bytes stop at the first of them. */
void qv_sim_set_bad_user_range(const void *start, size_t len);

size_t qv_sim_live_allocations(void);
size_t qv_sim_largest_allocation(void);
/* All gfp flags that allocations asked for. */
gfp_t qv_sim_allocation_flags(void);

void qv_sim_set_capable(bool capable);

unsigned long qv_sim_ticks(void);
typedef void (*qv_sim_tick_hook)(unsigned long tick, void *ctx);
void qv_sim_set_tick_hook(qv_sim_tick_hook hook, void *ctx);

/* A task is a thread; its signal stays pending until delivered. */
struct qv_sim_task;
struct qv_sim_task *qv_sim_current_task(void);
void qv_sim_send_signal(struct qv_sim_task *task);
/* The signal arrives during the current task's nth sleep from now. */
void qv_sim_signal_after_sleeps(unsigned long n);
/* What returning to user space does: handles the current task's signal. */
void qv_sim_deliver_signal(void);

size_t qv_sim_semaphore_waiters(void);
/* Initialised semaphores that are not back at their initial count. */
size_t qv_sim_semaphores_held(void);

/* Simulated port, found by the physical base of its register window. */
enum {
	QV_SIM_RX_PARITY_ERROR = 1,
	QV_SIM_RX_BREAK = 2
};
void qv_sim_uart_configure(unsigned long base, size_t rx_capacity, size_t tx_capacity, size_t tx_drain_per_tick);
/* A byte arrives; a break carries no byte and is reported by the error register. */
void qv_sim_uart_receive(unsigned long base, u8 byte, int flags);
size_t qv_sim_uart_rx_pending(unsigned long base);
size_t qv_sim_uart_tx_pending(unsigned long base);
/* The bytes the transmit register accepted, oldest first; returns how many. */
size_t qv_sim_uart_sent(unsigned long base, u8 *out, size_t max);
u32 qv_sim_uart_ratio(unsigned long base);
u32 qv_sim_uart_parity(unsigned long base);
/* The last value written to the FIFO reset register. */
u32 qv_sim_uart_fifo_reset(unsigned long base);
/* Register accesses the port served. */
size_t qv_sim_uart_accesses(unsigned long base);

#ifdef __cplusplus
}
#endif

#endif
