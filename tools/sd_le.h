// Little-endian fields of the on-card structures.
#pragma once

#include <cstdint>

namespace sd {

// Stores and loads 16- and 32-bit integers one byte at a time, lowest byte first, so neither host
// byte order nor field alignment matters. Storing 0x1234 with put_le16 gives 34 12; higher bits of
// its argument are dropped.
inline void put_le16(uint8_t* field, unsigned value)
{
    field[0] = static_cast<uint8_t>(value);
    field[1] = static_cast<uint8_t>(value >> 8);
}

inline void put_le32(uint8_t* field, uint32_t value)
{
    field[0] = static_cast<uint8_t>(value);
    field[1] = static_cast<uint8_t>(value >> 8);
    field[2] = static_cast<uint8_t>(value >> 16);
    field[3] = static_cast<uint8_t>(value >> 24);
}

inline unsigned get_le16(const uint8_t* field) { return field[0] | static_cast<unsigned>(field[1]) << 8; }

inline uint32_t get_le32(const uint8_t* field)
{
    return static_cast<uint32_t>(field[0]) | static_cast<uint32_t>(field[1]) << 8 |
           static_cast<uint32_t>(field[2]) << 16 | static_cast<uint32_t>(field[3]) << 24;
}

}  // namespace sd
