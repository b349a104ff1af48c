// One DVI input channel: the built-in DVI input and DVI boards in the
// option slots, with the measured signal and the auto-adjust command.
// A channel record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"

struct QvifInputDvi {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::InputDvi);
    static constexpr uint16_t kChannelCount = 5;  // DVI IN, IN-A1, IN-A2, IN-B1, IN-B2
    static constexpr uint8_t kNoInput = 255;
    static constexpr size_t kNameSize = 8;  // at most 7 characters and a NUL
    enum AutoAdjustCommand : uint16_t { kAdjustBlack = 1, kAdjustWhite = 2, kAdjustInit = 3 };
    enum AutoAdjustResult : int16_t {
        kAdjustCompleted = 0,
        kAdjustBusy = -1,
        kAdjustInvalidChannel = -1000,
        kAdjustInvalidMode = -1100,
        kAdjustTimeOut = -1200,
    };

    uint32_t mask = 0;
    uint8_t channel = 0;
    uint8_t sourceType = 0;    // 0 2D, 1 3D
    uint8_t freezeSelect = 0;  // 0 Frame, 1 Field
    uint8_t freeze = 0;
    uint8_t nameType = 0;  // 0 Default, 1 User
    char name[kNameSize] = {};
    uint8_t mode = 0;   // 0 Digital, 1 Analog
    uint8_t scale = 0;  // 0 Fit-V, 1 Fit-H, 2 Full
    uint8_t reserved = 0;
    // Measured by the engine: picture size, dot clock (0.1 MHz), line
    // frequency (0.1 kHz), field frequency (0.1 Hz).
    int16_t width = 0;
    int16_t height = 0;
    int16_t dotClock = 0;
    int16_t hFrequency = 0;
    int16_t vFrequency = 0;
    int16_t phase = 0;
    int16_t hPosition = 0;
    int16_t vPosition = 0;
    CommandBlock autoAdjust;
};

inline constexpr uint16_t kQvifInputDviMasks[] = {0x00, 0x24};
inline constexpr qvif::Field kQvifInputDviFields[] = {
    QVIF_FIELD(QvifInputDvi, channel, 0x04, 0x00, 0),
    QVIF_FIELD(QvifInputDvi, sourceType, 0x05, 0x00, 1),
    QVIF_FIELD(QvifInputDvi, freezeSelect, 0x06, 0x00, 2),
    QVIF_FIELD(QvifInputDvi, freeze, 0x07, 0x00, 3),
    QVIF_FIELD(QvifInputDvi, nameType, 0x08, 0x00, 4),
    QVIF_FIELD(QvifInputDvi, name, 0x09, 0x00, 5),
    QVIF_FIELD(QvifInputDvi, mode, 0x11, 0x00, 6),
    QVIF_FIELD(QvifInputDvi, scale, 0x12, 0x00, 7),
    QVIF_REPORTED(QvifInputDvi, width, 0x14, 0x00, 8),
    QVIF_REPORTED(QvifInputDvi, height, 0x16, 0x00, 9),
    QVIF_REPORTED(QvifInputDvi, dotClock, 0x18, 0x00, 10),
    QVIF_REPORTED(QvifInputDvi, hFrequency, 0x1a, 0x00, 11),
    QVIF_REPORTED(QvifInputDvi, vFrequency, 0x1c, 0x00, 12),
    QVIF_FIELD(QvifInputDvi, phase, 0x1e, 0x00, 13),
    QVIF_FIELD(QvifInputDvi, hPosition, 0x20, 0x00, 14),
    QVIF_FIELD(QvifInputDvi, vPosition, 0x22, 0x00, 15),
    QVIF_COMMAND_FIELDS(QvifInputDvi, autoAdjust, 0x24),
};
static_assert(sizeof(QvifInputDvi) == 48);
static_assert(offsetof(QvifInputDvi, reserved) == 0x13 && offsetof(QvifInputDvi, autoAdjust) == 0x24);
static_assert(std::has_unique_object_representations_v<QvifInputDvi>);
static_assert(qvif::checkLayout(sizeof(QvifInputDvi), kQvifInputDviMasks, kQvifInputDviFields));

// The record from which the DVI menus take their initial widget values.
inline constexpr QvifInputDvi kInputDviDefaults = {
    .mask = 0xffff,
    .sourceType = 1,
    .scale = 2,
    .autoAdjust = {.mask = CommandBlock::kCommand | CommandBlock::kResult | CommandBlock::kState, .result = 1},
};
QVIF_RECORD_INFO(QvifInputDvi, kQvifInputDviMasks, kQvifInputDviFields, 4, QvifInputDvi::kChannelCount,
                 kInputDviDefaults);
