// The board's real-time clock: two registers in the window of chip select 1
// of the general-purpose memory controller, read through the memory device.
#pragma once

#include <cstdint>

namespace rtc {

inline constexpr unsigned kSecondsRegister = 0x06007114;
inline constexpr unsigned kMillisecondsRegister = 0x06007118;

// Copy length / 4 words of physical memory from (or to) `address` through the
// memory device `memory`; 0, or 1 after printing an error.
int physRead(const char* memory, unsigned address, uint32_t* words, unsigned length);
int physWrite(const char* memory, unsigned address, const uint32_t* words, unsigned length);

// Stores `value` in the register at byte `offset` of a mapped register block.
using RegisterStore = void (*)(volatile uint32_t* registers, unsigned offset, uint32_t value);
void storeRegister(volatile uint32_t* registers, unsigned offset, uint32_t value);

// Configures chip select 1 for the clock's bus timing, each register through
// `store`.
int setupChipSelect(const char* memory, RegisterStore store = storeRegister);

int rtcpeek_main(int argc, char** argv, const char* memory);

}  // namespace rtc
