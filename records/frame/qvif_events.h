// Events between the video engine and menuapp, and the bus record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qvif/fields.h"
#include "qvif/kinds.h"

// Page event, engine to menuapp. The router hands apps a copy whose pageId
// is the app's local id.
struct QvifEvent {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::Event);

    enum : uint8_t {
        kPadKey = 0x01,
        kPadAction = 0x03,
        kFunctionKey = 0x0A,
        kReset = 0x0C,
        kEncoder = 0x0D,
        kJoystickMove = 0x14,
        kPageOpened = 0x3C,
        kPageClosed = 0x3D,
        kKeyboardOpen = 0x46,
    };
    // Sources in the low byte of `code` for kinds 0x0A, 0x0C and 0x0D.
    enum : uint8_t { kSourceF1 = 0, kSourceF5 = 4, kSourceJoystick = 5 };
    static constexpr size_t kTextSize = 36;

    uint8_t kind = 0;
    uint8_t pageId = 0;
    int16_t code = 0;
    int16_t value = 0;
    uint8_t pad0[2] = {};
    char text[kTextSize] = {};
    uint16_t maxLength = 0;
    uint8_t pad1[2] = {};

    constexpr uint8_t source() const { return static_cast<uint8_t>(code & 0xff); }
};
static_assert(sizeof(QvifEvent) == 48);
static_assert(offsetof(QvifEvent, pageId) == 1 && offsetof(QvifEvent, code) == 2 &&
              offsetof(QvifEvent, value) == 4 && offsetof(QvifEvent, text) == 8 &&
              offsetof(QvifEvent, maxLength) == 0x2c);

// Panel crosspoint keys: rows A 100..111, B 200..211, C 300..311.
struct QvifKeyEvent {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::KeyEvent);
    enum : uint8_t { kReleased = 2, kPressed = 3 };

    uint8_t kind = 0;
    uint8_t pageId = 0;
    int16_t key = 0;
};
static_assert(sizeof(QvifKeyEvent) == 4);
static_assert(offsetof(QvifKeyEvent, pageId) == 1 && offsetof(QvifKeyEvent, key) == 2);

// The connection's periodic tick; no field is read.
struct QvifTimerEvent {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::TimerEvent);
    uint32_t sequence = 0;
};
static_assert(sizeof(QvifTimerEvent) == 4);

// Soft keyboard reply, menuapp to the engine.
struct QvifImeEvent {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::ImeEvent);
    static constexpr uint8_t kReply = 0x47;
    static constexpr size_t kTextSize = 33;

    uint8_t kind = kReply;
    uint8_t zero = 0;
    uint8_t pad0[2] = {};
    int32_t mode = 0;
    char text[kTextSize] = {};
    uint8_t pad1[3] = {};
    int32_t maxLength = 0;
};
static_assert(sizeof(QvifImeEvent) == 48);
static_assert(offsetof(QvifImeEvent, zero) == 1 && offsetof(QvifImeEvent, mode) == 4 &&
              offsetof(QvifImeEvent, text) == 8 && offsetof(QvifImeEvent, pad1) == 0x29 &&
              offsetof(QvifImeEvent, maxLength) == 0x2c);

// Panel events that the connection delivers but no app reads.
struct QvifPanelEvent {
    uint8_t kind = 0;
    uint8_t pad = 0;
    int16_t code = 0;
    int16_t value = 0;
    uint8_t pad1[2] = {};
};
static_assert(sizeof(QvifPanelEvent) == 8);

struct QvifKeyScan : QvifPanelEvent {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::KeyScan);
};
struct QvifUserButtonEvent : QvifPanelEvent {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::UserButtonEvent);
};
struct QvifGpiInEvent : QvifPanelEvent {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::GpiInEvent);
};

// Bus state, engine to menuapp only. The apps read the row shift flags; the
// status drawing shows the crosspoint selection of each bus.
struct QvifBus {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::Bus);
    static constexpr size_t kBuses = 14;
    enum Row : uint8_t { kRowC = 0, kRowB = 1, kRowA = 2 };

    uint32_t mask = 0;
    uint8_t busSelect[kBuses] = {};  // signal id on each bus
    uint8_t rowShift[3] = {};        // shift flags of rows C, B and A (0 or 1)
    uint8_t pad[3] = {};
};

inline constexpr uint16_t kQvifBusMasks[] = {0};
inline constexpr qvif::Field kQvifBusFields[] = {
    QVIF_FIELD(QvifBus, busSelect, 0x04, 0, 0),
    QVIF_FIELD(QvifBus, rowShift, 0x12, 0, 1),
};
static_assert(sizeof(QvifBus) == 24);
static_assert(qvif::checkLayout(sizeof(QvifBus), kQvifBusMasks, kQvifBusFields));
QVIF_RECORD_INFO(QvifBus, kQvifBusMasks, kQvifBusFields, -1, 1);

// The events have no mask words: the framing needs only their kind and size.
QVIF_RECORD_INFO(QvifEvent, {}, {}, -1, 1);
QVIF_RECORD_INFO(QvifKeyEvent, {}, {}, -1, 1);
QVIF_RECORD_INFO(QvifTimerEvent, {}, {}, -1, 1);
QVIF_RECORD_INFO(QvifImeEvent, {}, {}, -1, 1);
QVIF_RECORD_INFO(QvifKeyScan, {}, {}, -1, 1);
QVIF_RECORD_INFO(QvifUserButtonEvent, {}, {}, -1, 1);
QVIF_RECORD_INFO(QvifGpiInEvent, {}, {}, -1, 1);
