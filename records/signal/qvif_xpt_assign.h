// The signals on the 24 crosspoint buttons of the panel, the crosspoint
// shift and the switching timing. Every button has a mask bit of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"

struct QvifXptAssign {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::XptAssign);
    static constexpr size_t kButtons = 24;

    uint32_t mask = 0;
    uint8_t xpt[kButtons] = {};  // signal id on XPT1 .. XPT24; bit k flags xpt[k]
    uint8_t shift = 0;           // 0 Off, 1 Right, 2 Left
    uint8_t shiftLock = 0;
    uint8_t timing = 0;  // 0 Any, 1 Field1, 2 Field2
    uint8_t pad = 0;
};

inline constexpr uint16_t kQvifXptAssignMasks[] = {0};
inline constexpr qvif::Field kQvifXptAssignFields[] = {
    QVIF_EACH(QvifXptAssign, xpt, 0x04, 0, 0),
    QVIF_FIELD(QvifXptAssign, shift, 0x1c, 0, 24),
    QVIF_FIELD(QvifXptAssign, shiftLock, 0x1d, 0, 25),
    QVIF_FIELD(QvifXptAssign, timing, 0x1e, 0, 26),
};
static_assert(sizeof(QvifXptAssign) == 32);
static_assert(offsetof(QvifXptAssign, pad) == 0x1f);
static_assert(std::has_unique_object_representations_v<QvifXptAssign>);
static_assert(qvif::checkLayout(sizeof(QvifXptAssign), kQvifXptAssignMasks, kQvifXptAssignFields));
QVIF_RECORD_INFO(QvifXptAssign, kQvifXptAssignMasks, kQvifXptAssignFields, -1, 1);
