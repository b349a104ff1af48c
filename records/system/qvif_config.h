// Configuration record: operation, latency, panel lighting, waveform and
// vector displays, COM port, system-menu lock, keystone, user buttons and
// the global crosspoint shift.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"

// Three blocks, each led by the mask word that flags its fields: settings at offset 0, keystone at
// 28, user buttons at 56. Padding is spelled out as members so that every byte of the record is
// defined.
struct QvifConfig {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::Config);
    static constexpr size_t kUserButtons = 8;
    static constexpr size_t kRotationAxes = 3;

    // Bits 12 and 13 are not free: the field table gives them to the two reserved bytes.
    enum SettingBit : uint32_t {
        kBusMode = 1u << 0,
        kKeyLink = 1u << 1,
        kTimeUnit = 1u << 2,
        kDelegation = 1u << 3,
        kFtbSource = 1u << 4,
        kClnSource = 1u << 5,
        kLatencyBkgd = 1u << 6,
        kLatencyKey = 1u << 7,
        kLcdBacklight = 1u << 8,
        kLcdAdjust = 1u << 9,
        kIllumination = 1u << 10,
        kIlluminationAdjust = 1u << 11,
        kWfmStyle = 1u << 14,
        kWfmMode = 1u << 15,
        kVectorBarTarget = 1u << 16,
        kComPortMode = 1u << 17,
        kSystemMenuLock = 1u << 18,
    };
    // These bits belong to keystoneMask and count from 0 again, so they overlap the values of
    // SettingBit and must not be put into mask.
    enum KeystoneBit : uint32_t {
        kKeystone = 1u << 0,
        kKeystoneInput = 1u << 1,
        kKeystoneChannel = 1u << 2,
        kKeystonePosition = 1u << 3,
        kKeystoneSize = 1u << 4,
        kKeystoneRotation = 1u << 5,
    };
    static constexpr uint32_t kAllKeystoneBits = 0x3f;
    // Bit n of userButtonMask flags userButtonFunction[n].
    static constexpr uint32_t userButtonBit(size_t button) { return 1u << button; }

    uint32_t mask = 0;
    uint8_t busMode = 0;
    uint8_t keyLink = 0;
    uint8_t timeUnit = 0;
    uint8_t delegation = 0;
    uint8_t ftbSource = 0;
    uint8_t clnSource = 0;
    uint8_t latencyBkgd = 0;
    uint8_t latencyKey = 0;
    uint8_t lcdBacklight = 0;
    uint8_t pad0 = 0;
    // The 16-bit value needs an even offset, so pad0 at 13 moves it to 14; pad1 does the same for
    // illuminationAdjust at 18.
    int16_t lcdAdjust = 0;  // percent
    uint8_t illumination = 0;
    uint8_t pad1 = 0;
    int16_t illuminationAdjust = 0;  // percent
    uint8_t reserved[2] = {};        // the engine's; never set or read here
    uint8_t wfmStyle = 0;
    uint8_t wfmMode = 0;
    uint8_t vectorBarTarget = 0;
    uint8_t comPortMode = 0;
    uint8_t systemMenuLock = 0;
    uint8_t pad2 = 0;

    // Starts the second block at offset 28; pad2 fills byte 27 to reach it.
    uint32_t keystoneMask = 0;
    uint8_t keystone = 0;
    uint8_t keystoneInput = 0;
    uint8_t keystoneChannel = 0;
    uint8_t pad3 = 0;
    QvifVector2D keystonePosition;  // -5000..5000
    uint16_t keystoneSize = 0;      // 10000 = 100.00
    uint8_t pad4[2] = {};
    // One mask bit covers all three axes, so changing one means filling in the other two as well.
    // A value of 4500 is 45 degrees.
    int32_t keystoneRotation[kRotationAxes] = {};  // X, Y, Z in 1/100 degree; they travel together

    // Bits 0..7 flag the buttons and bit 8 flags xptShift, so userButtonBit must only be given a
    // button below kUserButtons; 8 would flag the shift instead.
    uint32_t userButtonMask = 0;
    uint8_t userButtonFunction[kUserButtons] = {};  // ids of the user-button function list
    uint8_t xptShift = 0;
    uint8_t pad5[3] = {};
};

inline constexpr uint16_t kQvifConfigMasks[] = {0, 28, 56};
// Each row names a field, its byte offset, the offset of its mask word and its bit there:
// keystoneSize is at byte 40 and flagged by bit 4 of the word at 28. QVIF_EACH gives every array
// element its own bit, counted up from the one named, so userButtonFunction[3] is byte 63 and bit
// 3.
inline constexpr qvif::Field kQvifConfigFields[] = {
    QVIF_FIELD(QvifConfig, busMode, 4, 0, 0),
    QVIF_FIELD(QvifConfig, keyLink, 5, 0, 1),
    QVIF_FIELD(QvifConfig, timeUnit, 6, 0, 2),
    QVIF_FIELD(QvifConfig, delegation, 7, 0, 3),
    QVIF_FIELD(QvifConfig, ftbSource, 8, 0, 4),
    QVIF_FIELD(QvifConfig, clnSource, 9, 0, 5),
    QVIF_FIELD(QvifConfig, latencyBkgd, 10, 0, 6),
    QVIF_FIELD(QvifConfig, latencyKey, 11, 0, 7),
    QVIF_FIELD(QvifConfig, lcdBacklight, 12, 0, 8),
    QVIF_FIELD(QvifConfig, lcdAdjust, 14, 0, 9),
    QVIF_FIELD(QvifConfig, illumination, 16, 0, 10),
    QVIF_FIELD(QvifConfig, illuminationAdjust, 18, 0, 11),
    QVIF_EACH(QvifConfig, reserved, 20, 0, 12),
    QVIF_FIELD(QvifConfig, wfmStyle, 22, 0, 14),
    QVIF_FIELD(QvifConfig, wfmMode, 23, 0, 15),
    QVIF_FIELD(QvifConfig, vectorBarTarget, 24, 0, 16),
    QVIF_FIELD(QvifConfig, comPortMode, 25, 0, 17),
    QVIF_FIELD(QvifConfig, systemMenuLock, 26, 0, 18),
    QVIF_FIELD(QvifConfig, keystone, 32, 28, 0),
    QVIF_FIELD(QvifConfig, keystoneInput, 33, 28, 1),
    QVIF_FIELD(QvifConfig, keystoneChannel, 34, 28, 2),
    QVIF_FIELD(QvifConfig, keystonePosition, 36, 28, 3),
    QVIF_FIELD(QvifConfig, keystoneSize, 40, 28, 4),
    QVIF_FIELD(QvifConfig, keystoneRotation, 44, 28, 5),
    QVIF_EACH(QvifConfig, userButtonFunction, 60, 56, 0),
    QVIF_REPORTED(QvifConfig, xptShift, 68, 56, 8),
};
static_assert(sizeof(QvifConfig) == 72);
// Fails to compile if the compiler inserts hidden padding, whose bytes would be indeterminate when
// the record is handled as raw bytes.
static_assert(std::has_unique_object_representations_v<QvifConfig>);
// Pins the padding and the later mask words, so a changed member type or order shows up here and
// not as shifted data on the wire.
static_assert(offsetof(QvifConfig, pad0) == 13 && offsetof(QvifConfig, pad1) == 17 &&
              offsetof(QvifConfig, pad2) == 27 && offsetof(QvifConfig, keystoneMask) == 28 &&
              offsetof(QvifConfig, pad3) == 35 && offsetof(QvifConfig, pad4) == 42 &&
              offsetof(QvifConfig, userButtonMask) == 56 && offsetof(QvifConfig, pad5) == 69);
static_assert(qvif::checkLayout(sizeof(QvifConfig), kQvifConfigMasks, kQvifConfigFields));

// The keystone block the keystone menus start from; the other blocks stay.
constexpr void setKeystoneDefaults(QvifConfig& r) {
    constexpr uint16_t kFullSize = 10000;
    // Flags the whole block, so the zeros below count as values to apply and not as fields left
    // out.
    r.keystoneMask = QvifConfig::kAllKeystoneBits;
    r.keystone = 0;
    r.keystoneInput = 0;
    r.keystoneChannel = 0;
    r.pad3 = 0;
    r.keystonePosition = {};
    // A freshly constructed record has size 0; the defaults need 100.00 percent.
    r.keystoneSize = kFullSize;
    r.pad4[0] = r.pad4[1] = 0;
    for (int32_t& axis : r.keystoneRotation) axis = 0;
}
// Defines the kQvifConfigInfo that the catalogue in system_records.h points to.
QVIF_RECORD_INFO(QvifConfig, kQvifConfigMasks, kQvifConfigFields, -1, 1, setKeystoneDefaults);
