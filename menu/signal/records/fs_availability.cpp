/*
 * Works out which FS modes are unavailable for a page kind, a 3D mode and a video format, and
 * picks a default among the rest. The three sources of marks are joined as a bit set, which is
 * then spread into a map with an entry for each mode; the default is the first unmarked mode in a
 * fixed order of preference.
 */
#include "fs_availability.h"

#include "qvif_format.h"

namespace {

using ModeSet = unsigned;

constexpr ModeSet modeBit(int mode) { return 1u << mode; }
constexpr ModeSet kAllModes = (1u << kFsModeCount) - 1;

// Marks of each page kind, indexed by kind (kind 0 and unknown kinds mark
// nothing).
constexpr int kPageKindCount = 7;
constexpr ModeSet kPageKindMarks[kPageKindCount] = {
    0,
    modeBit(kFsUpConvert) | modeBit(kFsAuto),
    0,
    0,
    modeBit(kFsAuto) | modeBit(kFs3DAdjust),
    0,
    modeBit(kFsNormal) | modeBit(kFsAuto) | modeBit(kFs3DAdjust),
};

// Marks of each video format; formats the switcher does not know add none.
constexpr ModeSet kFormatMarks[qvif::kVideoFormatCount] = {
    0,
    0,
    modeBit(kFsDotByDot) | modeBit(kFsUpConvert) | modeBit(kFsAuto),
    modeBit(kFsDotByDot) | modeBit(kFsUpConvert) | modeBit(kFsAuto),
    modeBit(kFsDotByDot),
    modeBit(kFsDotByDot),
    kAllModes,
    kAllModes,
};

constexpr int kDefaultOrder[kFsModeCount] = {kFsAuto, kFsNormal, kFsUpConvert, kFsDotByDot, kFs3DAdjust};

ModeSet unavailable(int pageKind, int mode3D, int format) {
    ModeSet marks = 0;
    if (pageKind >= 0 && pageKind < kPageKindCount) marks |= kPageKindMarks[pageKind];
    if (mode3D != 1) marks |= modeBit(kFs3DAdjust);
    if (format >= 0 && format < qvif::kVideoFormatCount) marks |= kFormatMarks[format];
    return marks;
}

}  // namespace

void unavailableFsModes(std::map<int, bool>& marks, int pageKind, int mode3D, int format) {
    const ModeSet set = unavailable(pageKind, mode3D, format);
    for (int mode = 0; mode < kFsModeCount; ++mode) marks[mode] = (set & modeBit(mode)) != 0;
}

// Kind 1 with mode3D 1 and format 4 marks up-convert, auto and dot by dot, so the search passes
// kFsAuto and returns kFsNormal.
int defaultFsMode(int pageKind, int mode3D, int format) {
    std::map<int, bool> marks;
    unavailableFsModes(marks, pageKind, mode3D, format);
    for (int mode : kDefaultOrder)
        if (!marks[mode]) return mode;
    // Reached when every mode is marked, as with formats 6 and 7, so the result can itself be a
    // marked mode.
    return kFsNormal;
}
