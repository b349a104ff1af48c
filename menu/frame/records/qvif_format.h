// Frame counts: durations and times travel in frames, at the rate of the
// system video format (QvifSystem::format).
#pragma once

namespace qvif {

inline constexpr int kVideoFormatCount = 8;
inline constexpr int kFallbackFrameRate = 60;

// Frames per second of a video format; formats the switcher does not know
// (a peer may report anything) count at the fallback rate.
constexpr int formatFrameRate(int format) {
    constexpr int kRates[kVideoFormatCount] = {30, 25, 24, 24, 60, 50, 30, 25};
    if (format < 0 || format >= kVideoFormatCount) return kFallbackFrameRate;
    return kRates[format];
}

}  // namespace qvif
