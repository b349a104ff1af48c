// Key signal coupling record. Its second block is the engine's: the
// system sends it empty and reads nothing of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"

struct QvifKeyMemory {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::KeyMemory);
    enum Bit : uint32_t { kTarget = 1u << 0, kCoupling = 1u << 1 };
    enum Target : uint8_t { kKey = 0, kDsk = 1 };
    enum Coupling : uint8_t { kIndependent = 0, kSourceToFill = 1, kFillToSource = 2 };

    uint32_t mask = 0;
    uint8_t target = 0;    // which keyer's coupling the record carries
    uint8_t coupling = 0;
    uint8_t pad[2] = {};
    uint32_t mask2 = 0;    // always 0 in requests
};

inline constexpr uint16_t kQvifKeyMemoryMasks[] = {0, 8};
inline constexpr qvif::Field kQvifKeyMemoryFields[] = {
    QVIF_FIELD(QvifKeyMemory, target, 4, 0, 0),
    QVIF_FIELD(QvifKeyMemory, coupling, 5, 0, 1),
};
static_assert(sizeof(QvifKeyMemory) == 12);
static_assert(std::has_unique_object_representations_v<QvifKeyMemory>);
static_assert(offsetof(QvifKeyMemory, pad) == 6 && offsetof(QvifKeyMemory, mask2) == 8);
static_assert(qvif::checkLayout(sizeof(QvifKeyMemory), kQvifKeyMemoryMasks, kQvifKeyMemoryFields));
QVIF_RECORD_INFO(QvifKeyMemory, kQvifKeyMemoryMasks, kQvifKeyMemoryFields, -1, 1);
