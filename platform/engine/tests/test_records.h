// Small records of our own for the engine's and the connection's tests: one
// kept per channel, with a per-element array, an engine-only field and a
// command block; and a plain one that is broadcast at connect.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_events.h"
#include "qvif_values.h"

struct TestMixer {
    static constexpr uint16_t wireKind = 200;
    static constexpr uint16_t kChannels = 4;

    uint32_t mask = 0;  // bit 0 channel, 1 level, 2 gain, 3 temperature (engine only)
    uint8_t channel = 0;
    uint8_t level = 0;
    int16_t gain = 0;
    uint32_t timesMask = 0;  // one bit per element of times
    int16_t times[4] = {};
    CommandBlock command;
    uint8_t temperature = 0;
    uint8_t pad[3] = {};
};
inline constexpr uint16_t kTestMixerMasks[] = {0, 8, 20};
inline constexpr qvif::Field kTestMixerFields[] = {
    QVIF_FIELD(TestMixer, channel, 4, 0, 0),
    QVIF_FIELD(TestMixer, level, 5, 0, 1),
    QVIF_FIELD(TestMixer, gain, 6, 0, 2),
    QVIF_EACH(TestMixer, times, 12, 8, 0),
    QVIF_COMMAND_FIELDS(TestMixer, command, 20),
    QVIF_REPORTED(TestMixer, temperature, 32, 0, 3),
};
static_assert(sizeof(TestMixer) == 36);
static_assert(qvif::checkLayout(sizeof(TestMixer), kTestMixerMasks, kTestMixerFields));
inline constexpr qvif::RecordInfo kTestMixerInfo{TestMixer::wireKind, "TestMixer", sizeof(TestMixer), kTestMixerMasks,
                                                 kTestMixerFields, 4, TestMixer::kChannels};

// Takes the place of the system record in the connect broadcast.
struct TestSystem {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::System);
    uint32_t mask = 0;  // bit 0 format, bit 1 name (grouped with tag)
    uint8_t format = 0;
    uint8_t tag = 0;
    char name[10] = {};
};
inline constexpr uint16_t kTestSystemMasks[] = {0};
inline constexpr qvif::Field kTestSystemFields[] = {
    QVIF_FIELD(TestSystem, format, 4, 0, 0),
    QVIF_FIELD(TestSystem, tag, 5, 0, 1),
    QVIF_FIELD(TestSystem, name, 6, 0, 1),
};
static_assert(sizeof(TestSystem) == 16);
static_assert(qvif::checkLayout(sizeof(TestSystem), kTestSystemMasks, kTestSystemFields));
inline constexpr qvif::RecordInfo kTestSystemInfo{TestSystem::wireKind, "TestSystem", sizeof(TestSystem),
                                                  kTestSystemMasks, kTestSystemFields, -1, 1};

// The catalog of these tests: the events, the bus, and the two records above.
inline constexpr const qvif::RecordInfo* kTestCatalog[] = {
    &kQvifEventInfo, &kQvifKeyEventInfo, &kQvifTimerEventInfo, &kQvifImeEventInfo,
    &kQvifBusInfo,   &kTestSystemInfo,   &kTestMixerInfo,
};
