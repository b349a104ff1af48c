// GPI input port record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "gpi_aux.h"
#include "qvif/fields.h"
#include "qvif/kinds.h"

// One mask word covers both the eight ports and the two settings. A new record flags nothing until
// its bits are set.
struct QvifGpiIn {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::GpiIn);
    static constexpr size_t kPorts = 8;
    // Bit n flags portFunction[n].
    static constexpr uint32_t portBit(size_t port) { return 1u << port; }
    // Follows the port bits 0..7, so portBit(8) would give this bit; ports must stay below kPorts.
    static constexpr uint32_t kAuxSelect = 1u << 8;
    static constexpr uint32_t kEnable = 1u << 9;

    uint32_t mask = 0;
    uint8_t portFunction[kPorts] = {};  // ids of the GPI-In function list
    uint8_t auxSelect = 0;
    uint8_t enable = 0;
    uint8_t pad[2] = {};
};

inline constexpr uint16_t kQvifGpiInMasks[] = {0};
// Port 3, for example, is byte 7 and bit 3.
inline constexpr qvif::Field kQvifGpiInFields[] = {
    QVIF_EACH(QvifGpiIn, portFunction, 4, 0, 0),
    QVIF_FIELD(QvifGpiIn, auxSelect, 12, 0, 8),
    QVIF_FIELD(QvifGpiIn, enable, 13, 0, 9),
};
// The two pad bytes round 14 bytes up to a multiple of the mask's 4-byte alignment.
static_assert(sizeof(QvifGpiIn) == 16);
static_assert(std::has_unique_object_representations_v<QvifGpiIn>);
static_assert(offsetof(QvifGpiIn, pad) == 14);
static_assert(qvif::checkLayout(sizeof(QvifGpiIn), kQvifGpiInMasks, kQvifGpiInFields));
QVIF_RECORD_INFO(QvifGpiIn, kQvifGpiInMasks, kQvifGpiInFields, -1, 1);
