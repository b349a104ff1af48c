// Item lists that the input and the output pages both show, item for item.
#pragma once

namespace signalitems {

// Up- and down-converter "Scale".
inline constexpr const char* kScales[] = {"Squeeze", "Edge Crop", "Letter Box", ""};
// The input up-converter's and the SDI outputs' limiter.
inline constexpr const char* kLimiters[] = {"Off", "108", "104", "100", ""};
inline constexpr const char* kDviModes[] = {"Digital", "Analog", ""};
// "Move Detect" and "Sharp".
inline constexpr const char* kLevels[] = {"1", "2", "3", "4", "5", ""};

}  // namespace signalitems
