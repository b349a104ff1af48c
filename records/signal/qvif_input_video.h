// One video input channel: the SDI inputs and the SDI, analogue and
// composite boards of the option slots. A channel record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"

// Frame-synchroniser modes (QvifInputVideo::fsMode).
enum FsMode : int { kFsNormal = 0, kFsDotByDot = 1, kFsUpConvert = 2, kFsAuto = 3, kFs3DAdjust = 4 };
// Mode values must run from 0 without gaps, because they serve as array indices, bit numbers and
// loop counters. Raising the count without adding a name leaves a null pointer at the end of
// kFsModeNames.
inline constexpr int kFsModeCount = 5;
// Items of the FS "Mode" list, by mode.
inline constexpr const char* kFsModeNames[kFsModeCount] = {"Normal", "Dot by Dot", "Up Convert", "Auto", "3DAdjust"};

// Member order is the record layout: five groups, each led by its own 32-bit mask. Bit numbers
// restart in each group, so bit 0 stands for channel in mask but for lrMirror in adjust3DMask. A
// member that is moved or resized needs the same change in the field table and the layout
// assertions below.
struct QvifInputVideo {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::InputVideo);
    static constexpr uint16_t kChannelCount = 12;  // IN1-IN8, IN-A1, IN-A2, IN-B1, IN-B2
    // Lies outside the valid channel range 0-11, so it cannot collide with a real input.
    static constexpr uint8_t kNoInput = 255;
    static constexpr size_t kNameSize = 8;  // at most 7 characters and a NUL

    uint32_t mask = 0;
    uint8_t channel = 0;
    uint8_t sourceType = 0;  // SDI: 0 2D, 1 3D-HD, 2 3D-2xHD, 3 Auto; boards: 0 2D, 1 3D
    uint8_t fs = 0;
    uint8_t fsMode = 0;  // an FsMode
    uint8_t fsDelay = 0;
    // Takes up offset 0x09 so that the 16-bit gain starts at 0x0a. Without it the compiler would
    // insert unnamed padding here and the unique-representation assertion would fail.
    uint8_t reserved0 = 0;
    int16_t gain = 0;
    uint8_t freezeSelect = 0;  // 0 Frame, 1 Field
    uint8_t freeze = 0;
    uint8_t nameType = 0;  // 0 Default, 1 User
    char name[kNameSize] = {};
    // The name ends at 0x16; this byte brings the next mask to the 4-byte boundary 0x18.
    uint8_t reserved1 = 0;

    // Bits 0-3 flag lrMirror, tbMirror, convergence and tb.
    uint32_t adjust3DMask = 0;
    uint8_t lrMirror = 0;
    uint8_t tbMirror = 0;
    int16_t convergence = 0;
    int16_t tb = 0;
    uint8_t reserved2[2] = {};

    // Bits 0-5 flag the fields from ucScale to limiter; reserved3 has no bit.
    uint32_t upConverterMask = 0;
    uint8_t ucScale = 0;  // 0 Squeeze, 1 Edge Crop, 2 Letter Box
    uint8_t ucMoveDetect = 0;
    uint8_t ucSharp = 0;
    uint8_t reserved3 = 0;
    int16_t ucSize = 0;
    uint8_t edgeCropPos = 0;  // 0 Center, 1 Right, 2 Left
    uint8_t limiter = 0;      // 0 Off, 1 108, 2 104, 3 100

    uint32_t processMask = 0;
    uint8_t videoProcess = 0;
    uint8_t reserved4 = 0;
    int16_t yGain = 0;
    int16_t ped = 0;
    int16_t cGain = 0;
    int16_t hue = 0;
    uint8_t reserved5[2] = {};

    uint32_t compositeMask = 0;
    int16_t compositeChroma = 0;
    int16_t compositePed = 0;
    int16_t compositeHue = 0;
    // Rounds the size up from 74 to 76 bytes, a multiple of the 4-byte alignment that the masks
    // impose.
    uint8_t reserved6[2] = {};
};

// Byte offsets of the five masks, in struct order; the fourth argument of every QVIF_FIELD below
// is one of these values.
inline constexpr uint16_t kQvifInputVideoMasks[] = {0x00, 0x18, 0x24, 0x30, 0x40};
// The numbers are the field's offset, the offset of its mask and its bit in that mask. For
// example, ucSize sits at 0x2c and is flagged by bit 3 (value 0x08) of the mask at 0x24. Masks and
// reserved bytes have no entry.
inline constexpr qvif::Field kQvifInputVideoFields[] = {
    QVIF_FIELD(QvifInputVideo, channel, 0x04, 0x00, 0),
    QVIF_FIELD(QvifInputVideo, sourceType, 0x05, 0x00, 1),
    QVIF_FIELD(QvifInputVideo, fs, 0x06, 0x00, 2),
    QVIF_FIELD(QvifInputVideo, fsMode, 0x07, 0x00, 3),
    QVIF_FIELD(QvifInputVideo, fsDelay, 0x08, 0x00, 4),
    QVIF_FIELD(QvifInputVideo, gain, 0x0a, 0x00, 5),
    QVIF_FIELD(QvifInputVideo, freezeSelect, 0x0c, 0x00, 6),
    QVIF_FIELD(QvifInputVideo, freeze, 0x0d, 0x00, 7),
    QVIF_FIELD(QvifInputVideo, nameType, 0x0e, 0x00, 8),
    QVIF_FIELD(QvifInputVideo, name, 0x0f, 0x00, 9),
    QVIF_FIELD(QvifInputVideo, lrMirror, 0x1c, 0x18, 0),
    QVIF_FIELD(QvifInputVideo, tbMirror, 0x1d, 0x18, 1),
    QVIF_FIELD(QvifInputVideo, convergence, 0x1e, 0x18, 2),
    QVIF_FIELD(QvifInputVideo, tb, 0x20, 0x18, 3),
    QVIF_FIELD(QvifInputVideo, ucScale, 0x28, 0x24, 0),
    QVIF_FIELD(QvifInputVideo, ucMoveDetect, 0x29, 0x24, 1),
    QVIF_FIELD(QvifInputVideo, ucSharp, 0x2a, 0x24, 2),
    QVIF_FIELD(QvifInputVideo, ucSize, 0x2c, 0x24, 3),
    QVIF_FIELD(QvifInputVideo, edgeCropPos, 0x2e, 0x24, 4),
    QVIF_FIELD(QvifInputVideo, limiter, 0x2f, 0x24, 5),
    QVIF_FIELD(QvifInputVideo, videoProcess, 0x34, 0x30, 0),
    QVIF_FIELD(QvifInputVideo, yGain, 0x36, 0x30, 1),
    QVIF_FIELD(QvifInputVideo, ped, 0x38, 0x30, 2),
    QVIF_FIELD(QvifInputVideo, cGain, 0x3a, 0x30, 3),
    QVIF_FIELD(QvifInputVideo, hue, 0x3c, 0x30, 4),
    QVIF_FIELD(QvifInputVideo, compositeChroma, 0x44, 0x40, 0),
    QVIF_FIELD(QvifInputVideo, compositePed, 0x46, 0x40, 1),
    QVIF_FIELD(QvifInputVideo, compositeHue, 0x48, 0x40, 2),
};
static_assert(sizeof(QvifInputVideo) == 76);
static_assert(offsetof(QvifInputVideo, adjust3DMask) == 0x18 && offsetof(QvifInputVideo, upConverterMask) == 0x24 &&
              offsetof(QvifInputVideo, processMask) == 0x30 && offsetof(QvifInputVideo, compositeMask) == 0x40);
static_assert(offsetof(QvifInputVideo, reserved0) == 0x09 && offsetof(QvifInputVideo, reserved1) == 0x17 &&
              offsetof(QvifInputVideo, reserved2) == 0x22 && offsetof(QvifInputVideo, reserved3) == 0x2b &&
              offsetof(QvifInputVideo, reserved4) == 0x35 && offsetof(QvifInputVideo, reserved5) == 0x3e &&
              offsetof(QvifInputVideo, reserved6) == 0x4a);
// Holds only if the struct has no hidden padding, so that equal records are also equal byte for
// byte.
static_assert(std::has_unique_object_representations_v<QvifInputVideo>);
static_assert(qvif::checkLayout(sizeof(QvifInputVideo), kQvifInputVideoMasks, kQvifInputVideoFields));

// The values from which the input menus take their initial widget values
// (every mask with all its bits); the record is not sent.
inline void setInputVideoDefaults(QvifInputVideo& record) {
    // Clears everything first, so fields not named below end up as zero whatever the caller's
    // record held before.
    record = QvifInputVideo{};
    // Ten bits, one for each field from channel (bit 0) to name (bit 9). The other masks below
    // must likewise grow with their groups: 4, 6, 5 and 3 bits.
    record.mask = 0x3ff;
    record.fs = 1;
    record.fsMode = kFsAuto;
    record.adjust3DMask = 0xf;
    record.upConverterMask = 0x3f;
    record.ucMoveDetect = 3;
    record.ucSharp = 3;
    record.ucSize = 100;
    record.processMask = 0x1f;
    record.yGain = 1000;
    record.cGain = 1000;
    record.compositeMask = 0x7;
}
// The 4 equals the offset of channel; the records here that have no channel pass -1 and a count of
// 1 instead.
QVIF_RECORD_INFO(QvifInputVideo, kQvifInputVideoMasks, kQvifInputVideoFields, 4, QvifInputVideo::kChannelCount,
                 setInputVideoDefaults);
