/* What the parts of the host stand-in share with each other. */
#ifndef QV730_SIM_INTERNAL_H
#define QV730_SIM_INTERNAL_H

#include "kernel_host.h"

/* One lock guards all simulated state; the port calls below expect it held. */
void qv_sim_lock(void);
void qv_sim_unlock(void);
void qv_sim_violate(const char *what);

/* Defines a test query that reads one value under the lock. */
#define QV_SIM_QUERY(type, name, expr, ...) \
	type name(__VA_ARGS__)               \
	{                                    \
		type value;                  \
		qv_sim_lock();               \
		value = (expr);              \
		qv_sim_unlock();             \
		return value;                \
	}

u32 qv_uart_read(unsigned long base, unsigned int offset);
void qv_uart_write(unsigned long base, unsigned int offset, u32 value);
void qv_uart_tick_all(void);
void qv_uart_reset_all(void);

#endif
