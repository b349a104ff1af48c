// Every setting of the key layer: key type and adjustment, fill, edges,
// mask, wipe pattern and positions, flying key, 3D modify and the priorities
// of the three overlay layers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"

// Block A is split: its mask word leads the record, its first three fields
// follow it, the rest lie after block E.
struct QvifKey {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::Key);
    enum KeyType : uint8_t { kLum = 0, kLinear = 1, kChroma = 2, kFull = 3 };
    enum Pvw : uint8_t { kPvwOff = 0, kPvwOn = 1, kPvwAuto = 2 };
    enum Layer : uint8_t { kLayerKey = 0, kLayerPinP1 = 1, kLayerPinP2 = 2 };

    // Serves two stretches of the record: bits 0 to 2 are for the three fields that follow, bits 3
    // to 10 for those from offset 0x40 on.
    uint32_t maskA = 0;
    QvifColorHSV fillMatte;
    QvifColorHSV edgeColor;
    QvifTrimming maskAdjust;

    uint32_t maskB = 0;
    uint8_t keyType = 0;
    uint8_t lumKeyChroma = 0;  // 1 Chroma On, 0 Chroma Off
    uint8_t fill = 0;          // 0 Bus, 1 Matte
    uint8_t pvw = 0;

    uint32_t maskC = 0;
    int16_t clip = 0;
    int16_t gain = 0;
    int16_t density = 0;
    uint8_t invert = 0;
    uint8_t padC = 0;

    uint32_t maskD = 0;
    uint8_t edgeType = 0;
    uint8_t edgeWidth = 0;
    uint8_t edgeDirection = 0;
    uint8_t edgeDensity = 0;
    uint8_t edgeFill = 0;
    uint8_t padD[3] = {};

    uint32_t maskE = 0;
    uint8_t maskMode = 0;
    uint8_t maskInvert = 0;
    // Fills the record up to offset 0x40, where the part laid out like QvifDsk ends.
    uint8_t padE[2] = {};

    // Block A resumes here, far from its mask word: the bits of these fields are in maskA, not in
    // maskE just above.
    uint8_t keyPattern = 0;
    uint8_t keyPatternGroup = 0;  // as QvifBkgd::patternGroup
    uint8_t keyoutPattern = 0;    // 0 Normal, 1 Reverse
    uint8_t padA1 = 0;
    QvifVector2D wipePosition;
    QvifVector2D sqPosition;
    QvifVector2D flyingPosition;
    int16_t flyingSize = 0;
    // The array position is the priority and the value is the layer, so by default the key is
    // lowest and PinP2 highest. The three entries share bit 9 of maskA and cannot be marked one by
    // one.
    uint8_t priority[3] = {kLayerKey, kLayerPinP1, kLayerPinP2};  // layer at low, middle, high priority
    uint8_t spareA10 = 0;
    uint8_t padA2[2] = {};

    uint32_t maskF = 0;
    uint8_t light3D = 0;
    uint8_t padF = 0;
    int16_t size3D = 0;
    int16_t radius3D = 0;
    int16_t angle3D = 0;

    // Same shape as block F. The default setter fills this mask but leaves the block's fields at
    // zero.
    uint32_t maskG = 0;
    uint8_t spareG0 = 0;
    uint8_t padG = 0;
    int16_t spareG1 = 0;
    int16_t spareG2 = 0;
    int16_t spareG3 = 0;
};

// Seven words for the seven blocks; the second stretch of block A adds no entry, as it uses the
// word at 0x00 again.
inline constexpr uint16_t kQvifKeyMasks[] = {0x00, 0x18, 0x20, 0x2c, 0x38, 0x58, 0x64};
// A row gives the field's offset, the offset of its mask word and its bit there: size3D lies at
// 0x5e and has bit 1 of the word at 0x58. keyPattern and keyPatternGroup share bit 3, so block A
// has twelve fields but only eleven bits.
inline constexpr qvif::Field kQvifKeyFields[] = {
    QVIF_FIELD(QvifKey, fillMatte, 0x04, 0x00, 0),
    QVIF_FIELD(QvifKey, edgeColor, 0x0a, 0x00, 1),
    QVIF_FIELD(QvifKey, maskAdjust, 0x10, 0x00, 2),
    QVIF_FIELD(QvifKey, keyType, 0x1c, 0x18, 0),
    QVIF_FIELD(QvifKey, lumKeyChroma, 0x1d, 0x18, 1),
    QVIF_FIELD(QvifKey, fill, 0x1e, 0x18, 2),
    QVIF_FIELD(QvifKey, pvw, 0x1f, 0x18, 3),
    QVIF_FIELD(QvifKey, clip, 0x24, 0x20, 0),
    QVIF_FIELD(QvifKey, gain, 0x26, 0x20, 1),
    QVIF_FIELD(QvifKey, density, 0x28, 0x20, 2),
    QVIF_FIELD(QvifKey, invert, 0x2a, 0x20, 3),
    QVIF_FIELD(QvifKey, edgeType, 0x30, 0x2c, 0),
    QVIF_FIELD(QvifKey, edgeWidth, 0x31, 0x2c, 1),
    QVIF_FIELD(QvifKey, edgeDirection, 0x32, 0x2c, 2),
    QVIF_FIELD(QvifKey, edgeDensity, 0x33, 0x2c, 3),
    QVIF_FIELD(QvifKey, edgeFill, 0x34, 0x2c, 4),
    QVIF_FIELD(QvifKey, maskMode, 0x3c, 0x38, 0),
    QVIF_FIELD(QvifKey, maskInvert, 0x3d, 0x38, 1),
    QVIF_FIELD(QvifKey, keyPattern, 0x40, 0x00, 3),
    QVIF_FIELD(QvifKey, keyPatternGroup, 0x41, 0x00, 3),
    QVIF_FIELD(QvifKey, keyoutPattern, 0x42, 0x00, 4),
    QVIF_FIELD(QvifKey, wipePosition, 0x44, 0x00, 5),
    QVIF_FIELD(QvifKey, sqPosition, 0x48, 0x00, 6),
    QVIF_FIELD(QvifKey, flyingPosition, 0x4c, 0x00, 7),
    QVIF_FIELD(QvifKey, flyingSize, 0x50, 0x00, 8),
    QVIF_FIELD(QvifKey, priority, 0x52, 0x00, 9),
    QVIF_FIELD(QvifKey, spareA10, 0x55, 0x00, 10),
    QVIF_FIELD(QvifKey, light3D, 0x5c, 0x58, 0),
    QVIF_FIELD(QvifKey, size3D, 0x5e, 0x58, 1),
    QVIF_FIELD(QvifKey, radius3D, 0x60, 0x58, 2),
    QVIF_FIELD(QvifKey, angle3D, 0x62, 0x58, 3),
    QVIF_FIELD(QvifKey, spareG0, 0x68, 0x64, 0),
    QVIF_FIELD(QvifKey, spareG1, 0x6a, 0x64, 1),
    QVIF_FIELD(QvifKey, spareG2, 0x6c, 0x64, 2),
    QVIF_FIELD(QvifKey, spareG3, 0x6e, 0x64, 3),
};
static_assert(sizeof(QvifKey) == 112);
// Widening a field in one block can shift the mask words after it, so these offsets, the literals
// in both tables and the total size have to change together.
static_assert(offsetof(QvifKey, maskB) == 0x18 && offsetof(QvifKey, maskC) == 0x20 && offsetof(QvifKey, maskD) == 0x2c &&
              offsetof(QvifKey, maskE) == 0x38 && offsetof(QvifKey, maskF) == 0x58 && offsetof(QvifKey, maskG) == 0x64);
// Holds only while the struct has no hidden padding, so a new gap needs a named pad member.
static_assert(std::has_unique_object_representations_v<QvifKey>);
static_assert(qvif::checkLayout(sizeof(QvifKey), kQvifKeyMasks, kQvifKeyFields));

// Every default of the key record, every mask word with all its bits.
inline void setKeyDefaults(QvifKey& record) {
    // Must come first, as it replaces the whole record; unlike setChromaKeyDefaults, it drops mask
    // bits already set. Fields not assigned below keep the struct's initial values, such as zero
    // for edgeColor and the layer order in priority.
    record = QvifKey{};
    // Bits 0 to 10, the spare field's bit 10 included.
    record.maskA = 0x7ff;
    record.fillMatte = {0, 0, 1000};
    record.maskAdjust = {{-2500, 2500, -2500, 2500}};
    record.maskB = 0xf;
    record.keyType = QvifKey::kLinear;
    record.pvw = QvifKey::kPvwAuto;
    record.maskC = 0xf;
    record.gain = 1000;
    record.density = 1000;
    record.maskD = 0x1f;
    record.edgeWidth = 2;
    record.edgeDensity = 3;
    record.maskE = 0x3;
    record.flyingSize = 1000;
    record.maskF = 0xf;
    record.size3D = 1000;
    record.radius3D = 500;
    record.maskG = 0xf;
}
QVIF_RECORD_INFO(QvifKey, kQvifKeyMasks, kQvifKeyFields, -1, 1, setKeyDefaults);
