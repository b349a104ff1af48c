// One picture-in-picture layer: shape, density, preview, border, position
// and size, trimming and symmetry. A channel record: the layer index is
// field 0 and travels in every request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"

struct QvifPinP {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::PinP);
    static constexpr uint16_t kLayerCount = 2;  // PinP1, PinP2

    uint32_t maskA = 0;
    uint8_t index = 0;
    uint8_t shape = 0;  // 0 Square, 1 Circle, 2 Heart, 3 Flower, 4 Star
    uint16_t spareA2 = 0;
    int16_t density = 0;
    uint8_t pvw = 0;
    uint8_t borderMode = 0;  // 0 Fix, 1 Variable
    QvifColorHSV borderColor;
    QvifVector2D position;
    int16_t size = 0;           // hundredths, 0..10000
    uint8_t trim = 0;           // 0 Off, 1 4:3, 2 Manual
    uint8_t trimManual = 0;     // 0 Free, 1 Pair
    QvifTrimming trimAdjust;    // edges 0 and 2 the negative sides, 1 and 3 the positive
    uint8_t symmetry = 0;       // 0 Off, 1 X, 2 Y, 3 Center
    uint8_t padA = 0;

    uint32_t maskB = 0;
    uint8_t border = 0;
    uint8_t padB = 0;
    int16_t borderWidth = 0;
    int16_t borderSoft = 0;
    uint8_t padB2[2] = {};
};

inline constexpr uint16_t kQvifPinPMasks[] = {0x00, 0x24};
inline constexpr qvif::Field kQvifPinPFields[] = {
    QVIF_FIELD(QvifPinP, index, 0x04, 0x00, 0),
    QVIF_FIELD(QvifPinP, shape, 0x05, 0x00, 1),
    QVIF_FIELD(QvifPinP, spareA2, 0x06, 0x00, 2),
    QVIF_FIELD(QvifPinP, density, 0x08, 0x00, 3),
    QVIF_FIELD(QvifPinP, pvw, 0x0a, 0x00, 4),
    QVIF_FIELD(QvifPinP, borderMode, 0x0b, 0x00, 5),
    QVIF_FIELD(QvifPinP, borderColor, 0x0c, 0x00, 6),
    QVIF_FIELD(QvifPinP, position, 0x12, 0x00, 7),
    QVIF_FIELD(QvifPinP, size, 0x16, 0x00, 8),
    QVIF_FIELD(QvifPinP, trim, 0x18, 0x00, 9),
    QVIF_FIELD(QvifPinP, trimManual, 0x19, 0x00, 10),
    QVIF_FIELD(QvifPinP, trimAdjust, 0x1a, 0x00, 11),
    QVIF_FIELD(QvifPinP, symmetry, 0x22, 0x00, 12),
    QVIF_FIELD(QvifPinP, border, 0x28, 0x24, 0),
    QVIF_FIELD(QvifPinP, borderWidth, 0x2a, 0x24, 1),
    QVIF_FIELD(QvifPinP, borderSoft, 0x2c, 0x24, 2),
};
static_assert(sizeof(QvifPinP) == 48);
static_assert(offsetof(QvifPinP, padA) == 0x23 && offsetof(QvifPinP, maskB) == 0x24 && offsetof(QvifPinP, padB2) == 0x2e);
static_assert(std::has_unique_object_representations_v<QvifPinP>);
static_assert(qvif::checkLayout(sizeof(QvifPinP), kQvifPinPMasks, kQvifPinPFields));

// Every default of the layer record (index 0 included), both masks with all
// their bits.
inline void setPinPDefaults(QvifPinP& record) {
    record = QvifPinP{};
    record.maskA = 0x1fff;
    record.density = 1000;
    record.borderColor = {0, 0, 1000};
    record.size = 2500;
    record.trimAdjust = {{-4000, 4000, -4000, 4000}};
    record.maskB = 0x7;
    record.borderWidth = 50;
}
QVIF_RECORD_INFO(QvifPinP, kQvifPinPMasks, kQvifPinPFields, 4, QvifPinP::kLayerCount, setPinPDefaults);
