/*
 * The expected results come from a second model written as sets of allowed modes, while the code
 * under test combines sets of forbidden ones, so an error made in just one of them shows up as a
 * mismatch. One parameterised suite runs the model over a grid of page kinds, 3D bytes and
 * formats, and hand-picked cases pin default modes without it. The remaining tests cover map keys,
 * unknown input, mode names and the path from channel and slot board to page kind.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "fs_availability.h"
#include "qvif_system.h"

namespace {

using Modes = std::set<int>;

const Modes kAll = {kFsNormal, kFsDotByDot, kFsUpConvert, kFsAuto, kFs3DAdjust};

// Availability with the 3D-mode byte 1, by page kind and format pair, as the
// input menus document it.
Modes availableIn3D(int kind, int format) {
    // Both formats of a pair share one row, so format 5 reads byPair[2].
    const int pair = format / 2;  // formats 0-1, 2-3, 4-5, 6-7
    // Must come before the switch: the byPair arrays have three entries, and formats 6 and 7 allow
    // no mode at all.
    if (pair == 3) return {};
    switch (kind) {
        case kPageSdiIn1to4: {
            const Modes byPair[] = {{kFsNormal, kFsDotByDot, kFs3DAdjust}, {kFsNormal, kFs3DAdjust}, {kFsNormal, kFs3DAdjust}};
            return byPair[pair];
        }
        case kPageAnalog: {
            const Modes byPair[] = {{kFsNormal, kFsDotByDot, kFsUpConvert}, {kFsNormal}, {kFsNormal, kFsUpConvert}};
            return byPair[pair];
        }
        case kPageComposite: {
            const Modes byPair[] = {{kFsDotByDot, kFsUpConvert}, {}, {kFsUpConvert}};
            return byPair[pair];
        }
        default: {  // kinds 2, 3 and 5
            // These kinds add no marks of their own, so the rows show the effect of the format
            // alone.
            const Modes byPair[] = {kAll, {kFsNormal, kFs3DAdjust}, {kFsNormal, kFsUpConvert, kFsAuto, kFs3DAdjust}};
            return byPair[pair];
        }
    }
}

// For a format the switcher does not know, only the page kind and the 3D
// mode count.
Modes availableForUnknownFormat(int kind) {
    // Gives the same sets as the first format pair in availableIn3D, since formats 0 and 1 add no
    // marks either.
    switch (kind) {
        case kPageSdiIn1to4: return {kFsNormal, kFsDotByDot, kFs3DAdjust};
        case kPageAnalog: return {kFsNormal, kFsDotByDot, kFsUpConvert};
        case kPageComposite: return {kFsDotByDot, kFsUpConvert};
        default: return kAll;
    }
}

Modes expectedAvailable(int kind, int mode3D, int format) {
    // The range test also keeps negative formats away from the division: -1 / 2 is 0 in C++ and
    // would pass for the first pair.
    Modes modes = format >= 0 && format <= 7 ? availableIn3D(kind, format) : availableForUnknownFormat(kind);
    // Any byte other than 1 removes 3DAdjust; erasing it from a set that lacks it does nothing.
    if (mode3D != 1) modes.erase(kFs3DAdjust);
    return modes;
}

class FsAvailability : public ::testing::TestWithParam<std::tuple<int, int, int>> {};

TEST_P(FsAvailability, MarksExactlyTheModesTheInputMayNotUse) {
    const auto [kind, mode3D, format] = GetParam();
    std::map<int, bool> marks;
    unavailableFsModes(marks, kind, mode3D, format);
    // Starting from an empty map, five entries mean that available modes were written as well. The
    // assertion is fatal, so a short map does not reach marks.at below, which would throw.
    ASSERT_EQ(marks.size(), 5u);
    const Modes expected = expectedAvailable(kind, mode3D, format);
    for (int mode = 0; mode < kFsModeCount; ++mode)
        EXPECT_EQ(marks.at(mode), !expected.count(mode)) << kFsModeNames[mode];
}

TEST_P(FsAvailability, DefaultIsTheFirstAvailableOfAutoNormalUpConvertDotByDot3DAdjust) {
    const auto [kind, mode3D, format] = GetParam();
    const Modes available = expectedAvailable(kind, mode3D, format);
    // Stays in force when the loop finds no available mode, matching the fallback of
    // defaultFsMode.
    int expected = kFsNormal;
    for (int mode : {kFsAuto, kFsNormal, kFsUpConvert, kFsDotByDot, kFs3DAdjust})
        if (available.count(mode)) {
            expected = mode;
            // Without the break a later, less preferred mode would overwrite the first match.
            break;
        }
    EXPECT_EQ(defaultFsMode(kind, mode3D, format), expected);
}

// Range excludes its end, so the kinds are 1-6. With three 3D bytes and eleven formats that makes
// 198 combinations for each TEST_P. Formats 8, 9 and 200 lie beyond the table, and 3D bytes 0 and
// 2 must behave alike.
INSTANTIATE_TEST_SUITE_P(EveryKindFormatAnd3DMode, FsAvailability,
                         ::testing::Combine(::testing::Range(1, 7), ::testing::Values(0, 1, 2),
                                            ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 200)));

struct DefaultCase {
    int kind;
    int mode3D;
    int format;
    int mode;
};

class DefaultFsMode : public ::testing::TestWithParam<DefaultCase> {};

// Compares with literal modes, so a mistake shared by the model and the code can still be caught.
TEST_P(DefaultFsMode, IsTheDocumentedMode) {
    const DefaultCase& c = GetParam();
    EXPECT_EQ(defaultFsMode(c.kind, c.mode3D, c.format), c.mode);
}

// One case traced: kPageComposite with 3D byte 0 and format 4 forbids Normal, Auto, 3DAdjust and
// Dot by Dot, which leaves Up Convert.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultFsMode,
                         ::testing::Values(DefaultCase{kPageSdiIn5to8, 1, 0, kFsAuto},
                                           DefaultCase{kPageSdiIn1to4, 0, 0, kFsNormal},
                                           DefaultCase{kPageSdiIn1to4, 1, 0, kFsNormal},
                                           DefaultCase{kPageComposite, 1, 2, kFsNormal},  // nothing left
                                           DefaultCase{kPageComposite, 1, 0, kFsUpConvert},
                                           DefaultCase{kPageComposite, 0, 4, kFsUpConvert},
                                           DefaultCase{kPageDvi, 1, 4, kFsAuto},
                                           DefaultCase{kPageSlotSdi, 0, 2, kFsNormal},
                                           DefaultCase{kPageAnalog, 1, 6, kFsNormal},
                                           DefaultCase{kPageSdiIn5to8, 1, 9, kFsAuto}));

TEST(FsAvailabilityMap, KeepsOtherKeysAndRewritesTheFiveModes) {
    // Key 2 starts with the wrong value and must be overwritten, key 4 is already right, keys 0, 1
    // and 3 must be added, and -1 and 7 lie outside the modes and must survive.
    std::map<int, bool> marks = {{-1, true}, {2, true}, {4, false}, {7, true}};
    unavailableFsModes(marks, kPageSdiIn5to8, 1, 0);
    const std::map<int, bool> expected = {{-1, true}, {0, false}, {1, false}, {2, false},
                                          {3, false}, {4, false}, {7, true}};
    EXPECT_EQ(marks, expected);
    // Reuses the filled map to check the opposite change, from false to true, since format 6
    // forbids every mode.
    unavailableFsModes(marks, kPageSdiIn5to8, 1, 6);
    for (int mode = 0; mode < kFsModeCount; ++mode) EXPECT_TRUE(marks.at(mode));
}

TEST(FsAvailabilityMap, UnknownPageKindsAndFormatsMarkNothingOfTheirOwn) {
    // 7 and -1 are the values just outside the page-kind table; 0 lies inside it but has no marks.
    for (int kind : {0, 7, -1, 1000}) {
        std::map<int, bool> marks;
        unavailableFsModes(marks, kind, 1, -5);
        for (int mode = 0; mode < kFsModeCount; ++mode) EXPECT_FALSE(marks.at(mode)) << kind;
        // With 3D byte 0 only 3DAdjust is marked, so Auto, the first preference, is still free.
        EXPECT_EQ(defaultFsMode(kind, 0, 0), kFsAuto);
    }
}

TEST(FsModeNames, AreTheModeListItems) {
    EXPECT_STREQ(kFsModeNames[kFsNormal], "Normal");
    EXPECT_STREQ(kFsModeNames[kFsDotByDot], "Dot by Dot");
    EXPECT_STREQ(kFsModeNames[kFsUpConvert], "Up Convert");
    EXPECT_STREQ(kFsModeNames[kFsAuto], "Auto");
    EXPECT_STREQ(kFsModeNames[kFs3DAdjust], "3DAdjust");
}

// ---- page kinds of the inputs ----

struct BoardCase {
    int board;
    int kind;
};

class SlotBoards : public ::testing::TestWithParam<BoardCase> {};

// Both inputs of a slot take the kind of its board, whichever slot it is.
TEST_P(SlotBoards, GiveTheirInputsTheirPageKind) {
    const BoardCase& c = GetParam();
    EXPECT_EQ(slotBoardPageKind(c.board), c.kind);
    for (int slot = 0; slot < 2; ++slot) {
        QvifSystem system;
        system.slotBoardType[slot] = uint8_t(c.board);
        // The other slot holds a fixed board, so reading the wrong slot gives a different kind in
        // every case except the SDI-IN one.
        system.slotBoardType[1 - slot] = kBoardSdiIn;
        for (int input = 0; input < 2; ++input) {
            // Slot 0 covers channels 8 and 9, slot 1 covers 10 and 11.
            EXPECT_EQ(videoInputPageKind(8 + 2 * slot + input, system), c.kind) << "slot " << slot;
            EXPECT_EQ(videoInputPageKind(8 + 2 * (1 - slot) + input, system), kPageSlotSdi) << "other slot";
        }
    }
}

// Types 0, 5-7, 9 and 255 have no input page and must fall through to kNoInputPage.
INSTANTIATE_TEST_SUITE_P(EveryBoardType, SlotBoards,
                         ::testing::Values(BoardCase{0, kNoInputPage}, BoardCase{1, kPageSlotSdi},
                                           BoardCase{2, kPageAnalog}, BoardCase{3, kPageDvi},
                                           BoardCase{4, kPageDvi}, BoardCase{5, kNoInputPage},
                                           BoardCase{6, kNoInputPage}, BoardCase{7, kNoInputPage},
                                           BoardCase{8, kPageComposite}, BoardCase{9, kNoInputPage},
                                           BoardCase{255, kNoInputPage}));

TEST(VideoInputPageKind, SdiInputsDoNotDependOnTheBoards) {
    QvifSystem system;
    // Neither board's page kind equals one expected below, so a channel wrongly looked up through
    // a slot would fail the test.
    system.slotBoardType[0] = kBoardAnalogIn;
    system.slotBoardType[1] = kBoardCompositeIn;
    for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(videoInputPageKind(channel, system), kPageSdiIn1to4);
    for (int channel = 4; channel < 8; ++channel) EXPECT_EQ(videoInputPageKind(channel, system), kPageSdiIn5to8);
}

TEST(VideoInputPageKind, ChannelsOutsideTheInputsHaveNone) {
    QvifSystem system;
    // With input boards in both slots, kNoInputPage can only come from the channel range check and
    // not from an empty slot.
    system.slotBoardType[0] = system.slotBoardType[1] = kBoardSdiIn;
    for (int channel : {-1, 12, 13, 255, 1000}) EXPECT_EQ(videoInputPageKind(channel, system), kNoInputPage);
}

}  // namespace
