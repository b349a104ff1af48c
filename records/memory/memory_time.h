// Event memory durations: the menus show frame counts as minutes, seconds
// and frames at the rate of the system video format.
#pragma once

#include <cstdint>

#include "qvif_format.h"

struct MinSecFrames {
    uint32_t minutes = 0;
    uint32_t seconds = 0;  // 0..59
    uint32_t frames = 0;   // 0..rate - 1

    friend constexpr bool operator==(const MinSecFrames&, const MinSecFrames&) = default;
};

constexpr MinSecFrames splitFrames(uint32_t frames, int format) {
    const auto rate = static_cast<uint32_t>(qvif::formatFrameRate(format));
    const uint32_t wholeSeconds = frames / rate;
    return {wholeSeconds / 60, wholeSeconds % 60, frames % rate};
}

constexpr uint32_t joinFrames(const MinSecFrames& time, int format) {
    const auto rate = static_cast<uint32_t>(qvif::formatFrameRate(format));
    return rate * (time.seconds + 60 * time.minutes) + time.frames;
}
