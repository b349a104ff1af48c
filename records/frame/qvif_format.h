// The system video formats (QvifSystem::format) and their frame counts:
// durations and times travel in frames, at the rate of the system format.
#pragma once

namespace qvif {

enum VideoFormat : int {
    kFormat1080i5994 = 0,
    kFormat1080i50 = 1,
    kFormat1080psf24 = 2,
    kFormat1080psf2398 = 3,
    kFormat720p5994 = 4,
    kFormat720p50 = 5,
    kFormat480i5994 = 6,
    kFormat576i50 = 7,
};

inline constexpr int kVideoFormatCount = 8;
inline constexpr int kFallbackFrameRate = 60;

constexpr bool isKnownFormat(int format) { return format >= 0 && format < kVideoFormatCount; }
constexpr bool isSdFormat(int format) { return format == kFormat480i5994 || format == kFormat576i50; }
constexpr bool is24psfFormat(int format) { return format == kFormat1080psf24 || format == kFormat1080psf2398; }
constexpr bool is720pFormat(int format) { return format == kFormat720p5994 || format == kFormat720p50; }

// Frames per second of a video format; formats the switcher does not know
// (a peer may report anything) count at the fallback rate.
constexpr int formatFrameRate(int format) {
    constexpr int kRates[kVideoFormatCount] = {30, 25, 24, 24, 60, 50, 30, 25};
    if (!isKnownFormat(format)) return kFallbackFrameRate;
    return kRates[format];
}

// The names of the video formats as the switcher shows them, in format
// order; the empty string ends the list, as the toolkit's item lists end.
inline constexpr const char* kVideoFormatNames[kVideoFormatCount + 1] = {
    "1080/59.94i", "1080/50i", "1080/24psf", "1080/23.98psf", "720/59.94p", "720/50p", "480/59.94i", "576/50i", ""};

// The name of a video format; empty for a format the switcher does not know.
constexpr const char* formatName(int format) { return isKnownFormat(format) ? kVideoFormatNames[format] : ""; }

}  // namespace qvif
