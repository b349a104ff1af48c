// One output channel: SDI outputs, DVI output and the outputs of option-slot
// boards. A channel record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"

struct QvifOutput {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::Output);
    // 0-4 SDI OUT1-OUT5, 5 DVI OUT, 6 OUT A1, 7 OUT A2, 8 OUT B1, 9 OUT B2.
    static constexpr uint16_t kChannelCount = 10;

    uint32_t mask = 0;
    uint8_t channel = 0;
    uint8_t assignSource = 0;  // a signal id
    uint8_t assignMode = 0;    // 0 Normal, 1 Down Convert, 2 2xHD
    uint8_t format3D = 0;      // 0 L, 1 R, 2 SBYS, 3 LBYL, 4 LRMIX-a, 5 LRMIX-b, 6 LRDiff, 7 LRChk
    uint8_t sdiLimit = 0;      // 0 Off, 1 108, 2 104, 3 100
    uint8_t reserved0[3] = {};

    uint32_t downConverterMask = 0;
    uint8_t dcScale = 0;  // 0 Squeeze, 1 Edge Crop, 2 Letter Box
    uint8_t dcDelay = 0;  // 0 the format's line delay, 1 one frame
    uint8_t dcSharp = 0;  // 0-4
    uint8_t reserved1 = 0;

    uint32_t dviMask = 0;
    uint8_t dviMode = 0;  // 0 Digital, 1 Analog
    uint8_t dviSize = 0;
    uint8_t dviScale = 0;  // 0 Fit-V, 1 Fit-H, 2 Full, 3 Fullx80%, 4 Fullx90%
    uint8_t moveDetect = 0;
};

inline constexpr uint16_t kQvifOutputMasks[] = {0x00, 0x0c, 0x14};
inline constexpr qvif::Field kQvifOutputFields[] = {
    QVIF_FIELD(QvifOutput, channel, 0x04, 0x00, 0),
    QVIF_FIELD(QvifOutput, assignSource, 0x05, 0x00, 1),
    QVIF_FIELD(QvifOutput, assignMode, 0x06, 0x00, 2),
    QVIF_FIELD(QvifOutput, format3D, 0x07, 0x00, 3),
    QVIF_FIELD(QvifOutput, sdiLimit, 0x08, 0x00, 4),
    QVIF_FIELD(QvifOutput, dcScale, 0x10, 0x0c, 0),
    QVIF_FIELD(QvifOutput, dcDelay, 0x11, 0x0c, 1),
    QVIF_FIELD(QvifOutput, dcSharp, 0x12, 0x0c, 2),
    QVIF_FIELD(QvifOutput, dviMode, 0x18, 0x14, 0),
    QVIF_FIELD(QvifOutput, dviSize, 0x19, 0x14, 1),
    QVIF_FIELD(QvifOutput, dviScale, 0x1a, 0x14, 2),
    QVIF_FIELD(QvifOutput, moveDetect, 0x1b, 0x14, 3),
};
static_assert(sizeof(QvifOutput) == 28);
static_assert(offsetof(QvifOutput, reserved0) == 0x09 && offsetof(QvifOutput, downConverterMask) == 0x0c &&
              offsetof(QvifOutput, reserved1) == 0x13 && offsetof(QvifOutput, dviMask) == 0x14);
static_assert(std::has_unique_object_representations_v<QvifOutput>);
static_assert(qvif::checkLayout(sizeof(QvifOutput), kQvifOutputMasks, kQvifOutputFields));
QVIF_RECORD_INFO(QvifOutput, kQvifOutputMasks, kQvifOutputFields, 4, QvifOutput::kChannelCount);
