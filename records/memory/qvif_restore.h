// Restore request of the restore service; the record has no mask: the
// engine takes it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"

struct QvifRestore {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::Restore);

    int32_t command = 0;
    uint32_t parts = 0;
    uint8_t flag = 0;
    uint8_t pad[3] = {};
};
static_assert(sizeof(QvifRestore) == 12);
static_assert(std::has_unique_object_representations_v<QvifRestore>);
static_assert(offsetof(QvifRestore, parts) == 4 && offsetof(QvifRestore, flag) == 8 && offsetof(QvifRestore, pad) == 9);

// The two requests there are: restore everything at start, and abort a
// memory operation.
inline constexpr QvifRestore kRestoreAtStart{3, 15, 0};
inline constexpr QvifRestore kRestoreAbort{2, 0, 1};

QVIF_RECORD_INFO(QvifRestore, {}, {}, -1, 1);
