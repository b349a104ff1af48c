/*
 * The simulated port: a receive FIFO of bytes with parity and break flags, a
 * transmit FIFO that sends a set number of bytes per tick, and the register
 * window as the board logic presents it.
 */
#include <string.h>

#include "sim.h"
#include "sim_internal.h"

/* Models up to four serial ports, each found by the physical base of its register window and
   created with default settings when first addressed. Driver accesses enter through qv_uart_read
   and qv_uart_write, which act on the FIFOs by register offset, while tests feed bytes in and
   inspect results through the qv_sim_uart functions. Received bytes wait in a ring with their
   flags; transmitted bytes are only a count that ticks lower, plus a separate record of what was
   sent. The qv_uart functions need the simulator lock held, whereas the qv_sim_uart functions take
   it themselves. */
enum {
	UART_REG_RECV_DATA = 0x00,
	UART_REG_SEND_DATA = 0x04,
	UART_REG_STATUS = 0x08,
	UART_REG_FIFO_RESET = 0x0c,
	UART_REG_RATIO = 0x10,
	UART_REG_PARITY = 0x14,
	UART_REG_ERROR = 0x20
};

/* Masks for four different registers, so values repeat: bit 0 is VALID in status, BRK in error and
   RESET_RX in FIFO reset. */
enum {
	UART_STATUS_VALID = 1u << 0,
	UART_STATUS_RFULL = 1u << 1,
	UART_STATUS_EMPTY = 1u << 2,
	UART_STATUS_TFULL = 1u << 3,
	UART_ERROR_BRK = 1u << 0,
	UART_ERROR_OVERFLOW = 1u << 1,
	UART_RECV_PARITY = 1u << 8,
	UART_RESET_RX = 1u << 0,
	UART_RESET_TX = 1u << 1
};

#define UART_PORTS 4
#define UART_FIFO_MAX 64
#define UART_SENT_MAX 8192
#define UART_DEFAULT_FIFO 16
#define UART_DEFAULT_DRAIN 1

struct uart_entry {
	u8 byte;
	int flags;
};

struct uart {
	bool used;
	unsigned long base;
	/* A ring whose indices wrap at UART_FIFO_MAX, while rx_capacity limits how many entries may
	   wait. */
	struct uart_entry rx[UART_FIFO_MAX];
	size_t rx_head;
	size_t rx_count;
	size_t rx_capacity;
	bool overflow;
	/* Bytes still to be transmitted, as a number only; their values go to sent when written. */
	size_t tx_count;
	size_t tx_capacity;
	size_t tx_drain;
	u8 sent[UART_SENT_MAX];
	size_t sent_count;
	u32 ratio;
	u32 parity;
	u32 fifo_reset;
	size_t accesses;
};

static struct uart uarts[UART_PORTS];

/* Keeps capacities within 1 to 64, so 0 becomes 1 and 100 becomes 64. With 0, an empty FIFO would
   also count as full. */
static size_t clamp_fifo(size_t capacity)
{
	if (capacity == 0)
		return 1;
	return capacity > UART_FIFO_MAX ? UART_FIFO_MAX : capacity;
}

static struct uart *uart_at(unsigned long base)
{
	size_t i;

	for (i = 0; i < UART_PORTS; i++)
		if (uarts[i].used && uarts[i].base == base)
			return &uarts[i];
	for (i = 0; i < UART_PORTS; i++) {
		struct uart *u = &uarts[i];

		if (u->used)
			continue;
		memset(u, 0, sizeof(*u));
		u->used = true;
		u->base = base;
		u->rx_capacity = UART_DEFAULT_FIFO;
		u->tx_capacity = UART_DEFAULT_FIFO;
		u->tx_drain = UART_DEFAULT_DRAIN;
		return u;
	}
	qv_sim_violate("more simulated ports than the stand-in holds");
	/* Falls back to the first port so that callers never have to handle NULL. */
	return &uarts[0];
}

void qv_uart_reset_all(void)
{
	memset(uarts, 0, sizeof(uarts));
}

static const struct uart_entry *rx_front(const struct uart *u)
{
	return u->rx_count ? &u->rx[u->rx_head] : NULL;
}

/* The FIFO must not be empty, or the unsigned rx_count would wrap. */
static void rx_pop(struct uart *u)
{
	u->rx_head = (u->rx_head + 1) % UART_FIFO_MAX;
	u->rx_count--;
}

static u32 read_recv_data(struct uart *u)
{
	const struct uart_entry *e = rx_front(u);
	u32 value;

	if (!e) {
		qv_sim_violate("receive register read with no byte waiting");
		return 0;
	}
	/* A break at the front comes out here as byte 0 and is removed, so the error register no
	   longer reports it. */
	value = e->byte;
	if (e->flags & QV_SIM_RX_PARITY_ERROR)
		value |= UART_RECV_PARITY;
	rx_pop(u);
	return value;
}

static u32 read_status(const struct uart *u)
{
	u32 status = 0;

	if (u->rx_count > 0)
		status |= UART_STATUS_VALID;
	if (u->rx_count == u->rx_capacity)
		status |= UART_STATUS_RFULL;
	if (u->tx_count == 0)
		status |= UART_STATUS_EMPTY;
	if (u->tx_count == u->tx_capacity)
		status |= UART_STATUS_TFULL;
	return status;
}

/* The break at the front of the FIFO and the overflow latch clear on read. */
static u32 read_error(struct uart *u)
{
	const struct uart_entry *e = rx_front(u);
	u32 error = 0;

	/* A break behind other bytes stays unreported until those have been read. */
	if (e && (e->flags & QV_SIM_RX_BREAK)) {
		error |= UART_ERROR_BRK;
		rx_pop(u);
	}
	if (u->overflow)
		error |= UART_ERROR_OVERFLOW;
	u->overflow = false;
	return error;
}

u32 qv_uart_read(unsigned long base, unsigned int offset)
{
	struct uart *u = uart_at(base);

	/* Accesses to unknown offsets count too. */
	u->accesses++;
	switch (offset) {
	case UART_REG_RECV_DATA:
		return read_recv_data(u);
	case UART_REG_STATUS:
		return read_status(u);
	case UART_REG_ERROR:
		return read_error(u);
	default:
		qv_sim_violate("read of a register that cannot be read");
		return 0;
	}
}

static void write_send_data(struct uart *u, u32 value)
{
	if (u->tx_count == u->tx_capacity) {
		qv_sim_violate("byte written to a full transmit FIFO");
		return;
	}
	u->tx_count++;
	/* Once the record is full, bytes still pass through the FIFO but are no longer kept. */
	if (u->sent_count < UART_SENT_MAX)
		u->sent[u->sent_count++] = (u8)value;
}

/* Empties the chosen FIFOs; the record of sent bytes and the overflow latch stay. */
static void write_fifo_reset(struct uart *u, u32 value)
{
	u->fifo_reset = value;
	if (value & UART_RESET_RX) {
		u->rx_head = 0;
		u->rx_count = 0;
	}
	if (value & UART_RESET_TX)
		u->tx_count = 0;
}

void qv_uart_write(unsigned long base, unsigned int offset, u32 value)
{
	struct uart *u = uart_at(base);

	u->accesses++;
	switch (offset) {
	case UART_REG_SEND_DATA:
		write_send_data(u, value);
		return;
	case UART_REG_FIFO_RESET:
		write_fifo_reset(u, value);
		return;
	case UART_REG_RATIO:
		u->ratio = value;
		return;
	case UART_REG_PARITY:
		u->parity = value;
		return;
	default:
		qv_sim_violate("write of a register that cannot be written");
	}
}

void qv_uart_tick_all(void)
{
	size_t i;

	for (i = 0; i < UART_PORTS; i++) {
		struct uart *u = &uarts[i];
		/* Never drains more than is waiting: 5 bytes at 2 per tick leave 3, 1 and then 0. */
		size_t n = u->tx_drain < u->tx_count ? u->tx_drain : u->tx_count;

		u->tx_count -= n;
	}
}

void qv_sim_uart_configure(unsigned long base, size_t rx_capacity, size_t tx_capacity, size_t tx_drain_per_tick)
{
	struct uart *u;

	qv_sim_lock();
	u = uart_at(base);
	u->rx_capacity = clamp_fifo(rx_capacity);
	u->tx_capacity = clamp_fifo(tx_capacity);
	/* 0 is allowed and stalls the transmitter, so a full FIFO stays full. */
	u->tx_drain = tx_drain_per_tick;
	qv_sim_unlock();
}

void qv_sim_uart_receive(unsigned long base, u8 byte, int flags)
{
	struct uart *u;

	qv_sim_lock();
	u = uart_at(base);
	if (u->rx_count == u->rx_capacity) {
		/* The new byte is lost and the waiting ones are kept. */
		u->overflow = true;
	} else {
		/* The first free place after the waiting entries: head 62 with 3 waiting gives 65 % 64 =
		   1. */
		struct uart_entry *e = &u->rx[(u->rx_head + u->rx_count) % UART_FIFO_MAX];

		e->byte = (flags & QV_SIM_RX_BREAK) ? 0 : byte;
		e->flags = flags;
		u->rx_count++;
	}
	qv_sim_unlock();
}

/* Querying a base not seen before creates that port with its defaults. */
#define UART_QUERY(type, name, field) QV_SIM_QUERY(type, name, uart_at(base)->field, unsigned long base)

UART_QUERY(size_t, qv_sim_uart_rx_pending, rx_count)
UART_QUERY(size_t, qv_sim_uart_tx_pending, tx_count)
UART_QUERY(u32, qv_sim_uart_ratio, ratio)
UART_QUERY(u32, qv_sim_uart_parity, parity)
UART_QUERY(u32, qv_sim_uart_fifo_reset, fifo_reset)
UART_QUERY(size_t, qv_sim_uart_accesses, accesses)

size_t qv_sim_uart_sent(unsigned long base, u8 *out, size_t max)
{
	const struct uart *u;
	size_t n;

	qv_sim_lock();
	u = uart_at(base);
	n = u->sent_count < max ? u->sent_count : max;
	memcpy(out, u->sent, n);
	/* Reports the total recorded, not the number copied, so a result above max means out holds
	   only the oldest bytes. */
	n = u->sent_count;
	qv_sim_unlock();
	return n;
}
