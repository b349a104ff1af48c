// GPI output port record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "gpi_aux.h"
#include "qvif/fields.h"
#include "qvif/kinds.h"

// Built like the GPI input record, but with 19 ports, which moves the two settings up to bits 19
// and 20.
struct QvifGpiOut {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::GpiOut);
    static constexpr size_t kPorts = 19;
    // Bit n flags portFunction[n].
    static constexpr uint32_t portBit(size_t port) { return 1u << port; }
    // Equals portBit(19), so a port number must stay below kPorts. Changing kPorts means moving
    // this bit, kEnable and the table offsets together.
    static constexpr uint32_t kAuxTallySelect = 1u << 19;
    static constexpr uint32_t kEnable = 1u << 20;

    uint32_t mask = 0;
    uint8_t portFunction[kPorts] = {};  // ids of the GPI-Out function list
    uint8_t auxTallySelect = 0;
    uint8_t enable = 0;
    uint8_t pad[3] = {};
};

inline constexpr uint16_t kQvifGpiOutMasks[] = {0};
// The last port, 18, is byte 22 and bit 18, which puts auxTallySelect at byte 23.
inline constexpr qvif::Field kQvifGpiOutFields[] = {
    QVIF_EACH(QvifGpiOut, portFunction, 4, 0, 0),
    QVIF_FIELD(QvifGpiOut, auxTallySelect, 23, 0, 19),
    QVIF_FIELD(QvifGpiOut, enable, 24, 0, 20),
};
static_assert(sizeof(QvifGpiOut) == 28);
static_assert(std::has_unique_object_representations_v<QvifGpiOut>);
// Three pad bytes take the record from 25 to 28.
static_assert(offsetof(QvifGpiOut, pad) == 25);
static_assert(qvif::checkLayout(sizeof(QvifGpiOut), kQvifGpiOutMasks, kQvifGpiOutFields));
QVIF_RECORD_INFO(QvifGpiOut, kQvifGpiOutMasks, kQvifGpiOutFields, -1, 1);
