// The chroma-key parameters, the sample area and the command block through
// which the chroma-key operations are started and answered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"

// Command codes of QvifChromaKey::operation.
enum class ChromaKeyOperation : uint16_t {
    AutoCompute = 1,
    Reset = 2,
    Undo = 3,
    Sample = 4,
};

struct QvifChromaKey {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::ChromaKey);
    // Unlike other command blocks, this one answers success with 1; 0 and
    // other positive results mean the operation still runs.
    static constexpr int16_t kOperationComplete = 1;
    // The sample mode under which the fine-tuning offsets are edited.
    static constexpr uint8_t kSampleFineTuning = 13;
    enum SampleArea : uint8_t { kAreaX = 0, kAreaY = 1, kAreaWidth = 2, kAreaHeight = 3 };

    uint32_t mask = 0;
    uint8_t narrow = 0;  // 0 Off, 1 "0.5", 2 "1.0", 3 "1.5"
    uint8_t pad0 = 0;
    int16_t phase = 0;      // tenths, -40..40
    uint8_t view = 0;       // 0 Composite, 1 Matte, 2 Proc.FG, 3 FG
    uint8_t sampleMode = 0;  // 0..13
    int16_t spill = 0;
    int16_t trans = 0;
    int16_t detail = 0;
    uint16_t sampleArea[4] = {};  // x, y, width, height
    uint8_t cursor = 0;           // 1 while the Chroma Key page is open
    uint8_t pad1[3] = {};
    CommandBlock operation;
};

inline constexpr uint16_t kQvifChromaKeyMasks[] = {0x00, 0x1c};
inline constexpr qvif::Field kQvifChromaKeyFields[] = {
    QVIF_FIELD(QvifChromaKey, narrow, 0x04, 0x00, 0),
    QVIF_FIELD(QvifChromaKey, phase, 0x06, 0x00, 1),
    QVIF_FIELD(QvifChromaKey, view, 0x08, 0x00, 2),
    QVIF_FIELD(QvifChromaKey, sampleMode, 0x09, 0x00, 3),
    QVIF_FIELD(QvifChromaKey, spill, 0x0a, 0x00, 4),
    QVIF_FIELD(QvifChromaKey, trans, 0x0c, 0x00, 5),
    QVIF_FIELD(QvifChromaKey, detail, 0x0e, 0x00, 6),
    QVIF_FIELD(QvifChromaKey, sampleArea, 0x10, 0x00, 7),
    QVIF_FIELD(QvifChromaKey, cursor, 0x18, 0x00, 8),
    QVIF_COMMAND_FIELDS(QvifChromaKey, operation, 0x1c),
};
static_assert(sizeof(QvifChromaKey) == 40);
static_assert(offsetof(QvifChromaKey, pad1) == 0x19 && offsetof(QvifChromaKey, operation) == 0x1c);
static_assert(std::has_unique_object_representations_v<QvifChromaKey>);
static_assert(qvif::checkLayout(sizeof(QvifChromaKey), kQvifChromaKeyMasks, kQvifChromaKeyFields));

// Every default of the chroma-key record; ORs all their bits into the
// masks, so that bits already set stay set.
inline void setChromaKeyDefaults(QvifChromaKey& record) {
    constexpr uint32_t kAllFields = 0x1ff;
    constexpr uint32_t kAllCommandFields = CommandBlock::kCommand | CommandBlock::kResult | CommandBlock::kState;
    record.mask |= kAllFields;
    record.narrow = 0;
    record.phase = 0;
    record.view = 0;
    record.sampleMode = 0;
    record.spill = 0;
    record.trans = 0;
    record.detail = 0;
    record.sampleArea[QvifChromaKey::kAreaX] = 0;
    record.sampleArea[QvifChromaKey::kAreaY] = 0;
    record.sampleArea[QvifChromaKey::kAreaWidth] = 1000;
    record.sampleArea[QvifChromaKey::kAreaHeight] = 1000;
    record.cursor = 0;
    record.operation.mask |= kAllCommandFields;
    record.operation.command = 0;
    record.operation.result = 0;
    record.operation.state = 0;
}
QVIF_RECORD_INFO(QvifChromaKey, kQvifChromaKeyMasks, kQvifChromaKeyFields, -1, 1, setChromaKeyDefaults);
