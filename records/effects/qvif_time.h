// Transition times in frames and the enables of the three bus transitions.
// Every element of both arrays has a mask bit of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"

struct QvifTime {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::Time);
    static constexpr size_t kTimes = 10;
    static constexpr size_t kBusTransitions = 3;
    static constexpr int kMaxFrames = 999;
    // Entries of `time` (entries 5-7 are the bus transitions 0-2).
    enum Entry : uint8_t {
        kBkgd = 0,
        kKey = 1,
        kPinP1 = 2,
        kPinP2 = 3,
        kDsk = 4,
        kAux1BusTrans = 5,
        kPinP1BusTrans = 6,
        kPinP2BusTrans = 7,
        kEffectDissolve = 8,
        kFtb = 9,
    };
    static constexpr uint8_t kFirstBusTransitionBit = 10;

    uint32_t mask = 0;
    int16_t time[kTimes] = {};                  // bit i flags time[i]
    uint8_t busTransition[kBusTransitions] = {};  // bit 10 + k flags busTransition[k]; 1 Enable, 0 Disable
    uint8_t pad = 0;
};

inline constexpr uint16_t kQvifTimeMasks[] = {0};
inline constexpr qvif::Field kQvifTimeFields[] = {
    QVIF_EACH(QvifTime, time, 4, 0, 0),
    QVIF_EACH(QvifTime, busTransition, 24, 0, QvifTime::kFirstBusTransitionBit),
};
static_assert(sizeof(QvifTime) == 28);
static_assert(offsetof(QvifTime, pad) == 27);
static_assert(std::has_unique_object_representations_v<QvifTime>);
static_assert(qvif::checkLayout(sizeof(QvifTime), kQvifTimeMasks, kQvifTimeFields));
QVIF_RECORD_INFO(QvifTime, kQvifTimeMasks, kQvifTimeFields, -1, 1);
