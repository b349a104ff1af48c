// The background transition: wipe pattern and group, border, wipe and SQ
// positions, trim, 3D modify.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"

struct QvifBkgd {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::Bkgd);
    enum PatternGroup : uint8_t { kWipe1 = 0, kWipe2 = 1, kSq1 = 2, kSq2 = 3, kSl = 4, k3D1 = 5, k3D2 = 6 };

    uint32_t maskA = 0;
    uint8_t pattern = 0;  // within its group, 0-based
    uint8_t patternGroup = 0;
    QvifColorHSV borderColor;
    QvifVector2D wipePosition;
    QvifVector2D sqPosition;
    uint8_t trim = 0;  // HD: Off, 16:9, 4:3, 4:3Smth; SD: Off, On
    uint8_t autoAspect = 0;
    uint8_t spareA6 = 0;
    uint8_t padA = 0;

    uint32_t maskB = 0;
    uint8_t border = 0;
    uint8_t padB = 0;
    int16_t borderWidth = 0;
    int16_t borderSoft = 0;
    uint8_t padB2[2] = {};

    uint32_t maskC = 0;
    uint8_t light3D = 0;
    uint8_t padC = 0;
    int16_t size3D = 0;
    int16_t radius3D = 0;
    int16_t angle3D = 0;

    // Same shape as the key record's last block; nothing but zeroes it.
    uint32_t maskD = 0;
    uint8_t spareD0 = 0;
    uint8_t padD = 0;
    int16_t spareD1 = 0;
    int16_t spareD2 = 0;
    int16_t spareD3 = 0;
};

inline constexpr uint16_t kQvifBkgdMasks[] = {0, 24, 36, 48};
inline constexpr qvif::Field kQvifBkgdFields[] = {
    QVIF_FIELD(QvifBkgd, pattern, 4, 0, 0),
    QVIF_FIELD(QvifBkgd, patternGroup, 5, 0, 0),
    QVIF_FIELD(QvifBkgd, borderColor, 6, 0, 1),
    QVIF_FIELD(QvifBkgd, wipePosition, 12, 0, 2),
    QVIF_FIELD(QvifBkgd, sqPosition, 16, 0, 3),
    QVIF_FIELD(QvifBkgd, trim, 20, 0, 4),
    QVIF_FIELD(QvifBkgd, autoAspect, 21, 0, 5),
    QVIF_FIELD(QvifBkgd, spareA6, 22, 0, 6),
    QVIF_FIELD(QvifBkgd, border, 28, 24, 0),
    QVIF_FIELD(QvifBkgd, borderWidth, 30, 24, 1),
    QVIF_FIELD(QvifBkgd, borderSoft, 32, 24, 2),
    QVIF_FIELD(QvifBkgd, light3D, 40, 36, 0),
    QVIF_FIELD(QvifBkgd, size3D, 42, 36, 1),
    QVIF_FIELD(QvifBkgd, radius3D, 44, 36, 2),
    QVIF_FIELD(QvifBkgd, angle3D, 46, 36, 3),
    QVIF_FIELD(QvifBkgd, spareD0, 52, 48, 0),
    QVIF_FIELD(QvifBkgd, spareD1, 54, 48, 1),
    QVIF_FIELD(QvifBkgd, spareD2, 56, 48, 2),
    QVIF_FIELD(QvifBkgd, spareD3, 58, 48, 3),
};
static_assert(sizeof(QvifBkgd) == 60);
static_assert(offsetof(QvifBkgd, maskB) == 24 && offsetof(QvifBkgd, maskC) == 36 && offsetof(QvifBkgd, maskD) == 48);
static_assert(std::has_unique_object_representations_v<QvifBkgd>);
static_assert(qvif::checkLayout(sizeof(QvifBkgd), kQvifBkgdMasks, kQvifBkgdFields));

// The default background record, masks included (every bit of every block,
// the unused A6 and block D too).
inline void setBkgdDefaults(QvifBkgd& record) {
    record = QvifBkgd{};
    record.maskA = 0x7f;
    record.borderColor = {0, 0, 1000};
    record.maskB = 0x7;
    record.borderWidth = 50;
    record.maskC = 0xf;
    record.size3D = 1000;
    record.radius3D = 500;
    record.maskD = 0xf;
}
QVIF_RECORD_INFO(QvifBkgd, kQvifBkgdMasks, kQvifBkgdFields, -1, 1, setBkgdDefaults);
