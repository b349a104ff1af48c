/*
 * Three rules (page kind, 3D mode, format) each contribute a set of forbidden modes held as bits.
 * The sets are ORed, so a rule can take modes away but cannot restore one. The public functions
 * unpack the result into a map, or walk a preference order over that map. No state is kept between
 * calls.
 */
#include "fs_availability.h"

#include "qvif_format.h"
#include "qvif_system.h"
#include "table_entry.h"

namespace {

using ModeSet = unsigned;

constexpr ModeSet modeBit(int mode) { return 1u << mode; }
constexpr ModeSet kAllModes = (1u << kFsModeCount) - 1;

// Marks of each page kind, indexed by kind (kind 0 and unknown kinds mark
// nothing).
constexpr int kPageKindCount = 7;
// Entries follow the numeric order of InputPageKind.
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

// Example: kPageAnalog marks 8 + 16, mode3D 0 marks 16 and format 4 marks 2; the union 26 leaves
// Normal (1) and Up Convert (4).
ModeSet unavailable(int pageKind, int mode3D, int format) {
    ModeSet marks = 0;
    if (pageKind >= 0 && pageKind < kPageKindCount) marks |= qvtable::entry(kPageKindMarks, pageKind);
    if (mode3D != 1) marks |= modeBit(kFs3DAdjust);
    if (format >= 0 && format < qvif::kVideoFormatCount) marks |= qvtable::entry(kFormatMarks, format);
    return marks;
}

// Video channels 0-3 are SDI IN1-IN4, 4-7 SDI IN5-IN8, then two inputs per
// option slot.
constexpr int kFirstSdiIn5 = 4;
constexpr int kFirstSlotChannel = 8;
constexpr int kInputsPerSlot = 2;

}  // namespace

int slotBoardPageKind(int boardType) {
    switch (boardType) {
        case kBoardSdiIn: return kPageSlotSdi;
        case kBoardAnalogIn: return kPageAnalog;
        case kBoardDviIn:
        case kBoardDvidIn: return kPageDvi;
        case kBoardCompositeIn: return kPageComposite;
        default: return kNoInputPage;
    }
}

int videoInputPageKind(int channel, const QvifSystem& system) {
    if (channel < 0 || channel >= QvifInputVideo::kChannelCount) return kNoInputPage;
    if (channel < kFirstSdiIn5) return kPageSdiIn1to4;
    if (channel < kFirstSlotChannel) return kPageSdiIn5to8;
    // Channels 8-9 give slot 0 and 10-11 give slot 1; the range test above keeps the index from
    // reaching 2.
    const int slot = (channel - kFirstSlotChannel) / kInputsPerSlot;
    return slotBoardPageKind(system.slotBoardType[slot]);
}

void unavailableFsModes(std::map<int, bool>& marks, int pageKind, int mode3D, int format) {
    const ModeSet set = unavailable(pageKind, mode3D, format);
    // Available modes are written as false too, so marks from an earlier call do not linger in a
    // reused map.
    for (int mode = 0; mode < kFsModeCount; ++mode) marks[mode] = (set & modeBit(mode)) != 0;
}

int defaultFsMode(int pageKind, int mode3D, int format) {
    std::map<int, bool> marks;
    unavailableFsModes(marks, pageKind, mode3D, format);
    for (int mode : kDefaultOrder)
        if (!marks[mode]) return mode;
    // Reached when the marks make up all five bits, as for kPageComposite (25) with format 2 (14):
    // 25 | 14 = 31.
    return kFsNormal;
}
