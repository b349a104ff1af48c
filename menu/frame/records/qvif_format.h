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

// The name of a video format as the switcher shows it; empty for a format
// it does not know.
constexpr const char* formatName(int format) {
    constexpr const char* kNames[kVideoFormatCount] = {"1080/59.94i", "1080/50i", "1080/24psf", "1080/23.98psf",
                                                       "720/59.94p",  "720/50p",  "480/59.94i", "576/50i"};
    if (format < 0 || format >= kVideoFormatCount) return "";
    return kNames[format];
}

}  // namespace qvif
