// What the background page shows and enables for each report, and the
// colour background cascade.
#include "BackgroundFixture.h"

namespace {

using namespace bkgd_test;

// ---- background page enable rules ----

struct EnableCase {
    // The first four numbers are the input, the five flags the expected result. The Sq1Format6 row
    // reads: group 2, pattern 4, format 6, 3D mode off; wipe position disabled, SQ position
    // enabled, trim enabled, 4:3 Auto and the 3D menu disabled.
    const char* name;
    int group, pattern, format, mode3D;
    bool wipe, sq, trim, autoAspect, modify3D;
};

// In these rows the wipe position needs group 0 with pattern 4, or group 1 with pattern 3 or 6.
// The SQ position takes the same patterns in groups 2 and 3, but not in 3D mode. Trim is on for
// groups 2 to 6 outside 3D mode, and 4:3 Auto also goes off for formats 6 and 7. The 3D menu wants
// group 5 with pattern 0, 2, 6 or 8 and ignores 3D mode. Groups 7 and 200 stand for values past
// the last group and enable none of these.
const EnableCase kEnableCases[] = {
    {"Wipe1Pattern4", 0, 4, 0, 0, true, false, false, false, false},
    {"Wipe1Pattern3", 0, 3, 0, 0, false, false, false, false, false},
    {"Wipe1Pattern5", 0, 5, 0, 0, false, false, false, false, false},
    {"Wipe2Pattern3", 1, 3, 0, 0, true, false, false, false, false},
    {"Wipe2Pattern6", 1, 6, 0, 0, true, false, false, false, false},
    {"Wipe2Pattern7", 1, 7, 0, 0, false, false, false, false, false},
    {"Wipe2Pattern2", 1, 2, 0, 0, false, false, false, false, false},
    {"Sq1Pattern4", 2, 4, 0, 0, false, true, true, true, false},
    {"Sq1Pattern3", 2, 3, 0, 0, false, false, true, true, false},
    {"Sq1Pattern5", 2, 5, 0, 0, false, false, true, true, false},
    {"Sq1Pattern4In3DMode", 2, 4, 0, 1, false, false, false, false, false},
    {"Sq2Pattern3", 3, 3, 0, 0, false, true, true, true, false},
    {"Sq2Pattern6", 3, 6, 0, 0, false, true, true, true, false},
    {"Sq2Pattern7", 3, 7, 0, 0, false, false, true, true, false},
    {"Sq2Pattern5In3DMode", 3, 5, 1, 1, false, false, false, false, false},
    {"Sq1Format6", 2, 4, 6, 0, false, true, true, false, false},
    {"Sq1Format7", 2, 4, 7, 0, false, true, true, false, false},
    {"SlPattern4", 4, 4, 0, 0, false, false, true, true, false},
    {"3D1Pattern0", 5, 0, 0, 0, false, false, true, true, true},
    {"3D1Pattern2", 5, 2, 0, 0, false, false, true, true, true},
    {"3D1Pattern6", 5, 6, 5, 0, false, false, true, true, true},
    {"3D1Pattern8", 5, 8, 0, 0, false, false, true, true, true},
    {"3D1Pattern1", 5, 1, 0, 0, false, false, true, true, false},
    {"3D1Pattern4", 5, 4, 0, 0, false, false, true, true, false},
    {"3D1Pattern0In3DMode", 5, 0, 0, 1, false, false, false, false, true},
    {"3D2Pattern2", 6, 2, 0, 0, false, false, true, true, false},
    {"3D2Pattern0Format6", 6, 0, 6, 0, false, false, true, false, false},
    {"Group7", 7, 0, 0, 0, false, false, false, false, false},
    {"Group200", 200, 4, 0, 0, false, false, false, false, false},
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// type; a failing case is then printed by name instead of as raw bytes.
void PrintTo(const EnableCase& c, std::ostream* os) { *os << c.name; }

class BackgroundEnables : public Background, public testing::WithParamInterface<EnableCase> {};

// The page is opened first, so both reports reach widgets that already exist. The system record
// brings format and 3D mode, the background record group and pattern, and the expected flags
// depend on the two together.
TEST_P(BackgroundEnables, FollowGroupPatternFormatAnd3DMode) {
    const EnableCase& c = GetParam();
    QvtkPage& page = background();
    harness.deliver(systemWith(c.format, c.mode3D));
    harness.deliver(bkgdWith(c.group, c.pattern));
    const auto& m = page.submenus();
    // Position 2 is left out because neither position menu has a widget there; the widget table
    // below expects None for it.
    for (int pos : {0, 1, 3}) {
        EXPECT_EQ(probe::enabled(*m[kWipePosition], pos), c.wipe) << "wipe " << pos;
        EXPECT_EQ(probe::enabled(*m[kSqPosition], pos), c.sq) << "SQ " << pos;
    }
    EXPECT_EQ(probe::enabled(*m[kModify], 0), c.trim);
    EXPECT_EQ(probe::enabled(*m[kModify], 1), c.autoAspect);
    for (int pos = 0; pos < 4; ++pos) EXPECT_EQ(probe::enabled(*m[k3DModify], pos), c.modify3D) << pos;
    // Border and border colour have no rule: their three positions must be enabled in every row,
    // even for the unknown groups.
    for (int pos = 0; pos < 3; ++pos) {
        EXPECT_TRUE(probe::enabled(*m[kBorder], pos));
        EXPECT_TRUE(probe::enabled(*m[kBorderColor], pos));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BackgroundEnables, testing::ValuesIn(kEnableCases),
                         CaseName());

// ---- the widgets ----

enum class Kind { None, Check, Number, List, Button };
// Marks a row that leaves the number of decimals to the toolkit. It is negative so that it can't
// be mistaken for a real count such as 0, 1 or 3; expectWidget translates it before use.
constexpr int kToolkits = -1;

// One position of a menu: the widget there, its caption, range and decimals,
// and the items of a list whose items are fixed. Number fields are checked
// at both ends of their range through the encoder too (step 1 throughout).
struct WidgetCase {
    // Rows are filled by position, and the defaults below let a row stop early: a check box needs
    // no more than menu, position, kind and caption.
    int menu, pos;
    Kind kind;
    const char* caption;  // null: the toolkit's own caption
    int min = 0, max = 0, decimals = 0;  // kToolkits: the toolkit's choice
    // Left empty, the items are not compared. Trim uses this, since its items change with the
    // format; TrimLists covers them.
    std::vector<std::string> items = {};
};

class BackgroundWidgets : public Background {
protected:
    // The menu at `index` of the page, whose records the case has set so
    // that every widget is enabled.
    void expectWidget(QvtkPage& page, int index, const WidgetCase& c);
};

// Checks one row against the page. The ASSERT macros leave only this function, so after a missing
// widget the caller's loop still goes on to the remaining rows, and the trace tells which menu and
// position failed.
void BackgroundWidgets::expectWidget(QvtkPage& page, int index, const WidgetCase& c) {
    const QvtkSubmenu& menu = *page.submenus().at(size_t(index));
    SCOPED_TRACE(std::string(menu.name()) + " position " + std::to_string(c.pos));
    const QvtkWidget* w = menu.get(c.pos);
    // An empty position is settled here, before the null check that every other kind has to pass.
    if (c.kind == Kind::None) {
        EXPECT_EQ(w, nullptr);
        return;
    }
    ASSERT_NE(w, nullptr);
    // A null caption must skip the comparison, because EXPECT_STREQ would take it as a demand that
    // the name itself be null.
    if (c.caption) {
        EXPECT_STREQ(w->name(), c.caption);
    }
    switch (c.kind) {
        case Kind::Check: EXPECT_NE(dynamic_cast<const QvtkCheckBox*>(w), nullptr); break;
        case Kind::Button: EXPECT_NE(dynamic_cast<const QvtkPushButton*>(w), nullptr); break;
        case Kind::List: {
            // The cast yields null for another widget type, and the items are read through the
            // pointer next, so this has to be an ASSERT.
            const auto* list = dynamic_cast<const QvtkListBoxEx*>(w);
            ASSERT_NE(list, nullptr);
            if (!c.items.empty()) {
                EXPECT_EQ(probe::items(*list), c.items);
            }
            break;
        }
        case Kind::Number:
            // The field check takes the page and the menu's index, not the menu found above. The
            // toolkit marker is replaced here because the field check has its own constant for it.
            expectNumberField(page, {index, c.pos, c.caption, c.min, c.max,
                                     c.decimals == kToolkits ? kToolkitsDecimals : c.decimals});
            break;
        // Already handled by the early return; the label keeps each Kind named in the switch.
        case Kind::None: break;
    }
}

TEST_F(BackgroundWidgets, BackgroundWidgetsHaveTheirCaptionsAndRanges) {
    // After the caption come minimum, maximum and decimals, in the raw units of the record: Width
    // runs from 1 to 1000 with one decimal, shown as 0.1 to 100.0. The border colour menu has no
    // rows here.
    const WidgetCase cases[] = {
        {kBorder, 0, Kind::Check, "Border"},
        {kBorder, 1, Kind::Number, "Width", 1, 1000, 1},
        {kBorder, 2, Kind::Number, "Soft", 0, 1000, 1},
        {kBorder, 3, Kind::None, nullptr},
        {kWipePosition, 0, Kind::Number, nullptr, -10000, 10000, kToolkits},
        {kWipePosition, 1, Kind::Number, nullptr, -10000, 10000, kToolkits},
        {kWipePosition, 2, Kind::None, nullptr},
        {kWipePosition, 3, Kind::Button, "Copy To Key"},
        {kSqPosition, 0, Kind::Number, nullptr, -10000, 10000, kToolkits},
        {kSqPosition, 1, Kind::Number, nullptr, -10000, 10000, kToolkits},
        {kSqPosition, 2, Kind::None, nullptr},
        {kSqPosition, 3, Kind::Button, "Copy To Key"},
        {kModify, 0, Kind::List, "Trim"},
        {kModify, 1, Kind::Check, "4:3 Auto"},
        {kModify, 2, Kind::None, nullptr},
        {kModify, 3, Kind::None, nullptr},
        {k3DModify, 0, Kind::Check, "Light"},
        {k3DModify, 1, Kind::Number, "Size", 0, 1000, 1},
        {k3DModify, 2, Kind::Number, "Radius", 0, 1000, 3},
        {k3DModify, 3, Kind::Number, "Angle", -45, 45, 0},
    };
    // The pattern that enables the menu's widgets, stored because every
    // change brings the engine's record back.
    auto enable = [&](int menu) {
        // These choices match enabled rows of kEnableCases: group 0 pattern 4 for the wipe
        // position, group 2 pattern 4 for the SQ position, and group 5 pattern 0 for the rest,
        // which enables Trim, 4:3 Auto and the 3D menu at once.
        const int group = menu == kWipePosition ? 0 : menu == kSqPosition ? 2 : 5;
        const int pattern = menu == kWipePosition || menu == kSqPosition ? 4 : 0;
        engineSets("QvifBkgd.patternGroup", std::to_string(group));
        engineSets("QvifBkgd.pattern", std::to_string(pattern));
    };
    QvtkPage& page = background();
    // The pattern is set again before each row, as consecutive rows may belong to menus that need
    // different groups.
    for (const WidgetCase& c : cases) {
        enable(c.menu);
        expectWidget(page, c.menu, c);
    }
}

TEST_F(BackgroundWidgets, ColorBackgroundWidgetsHaveTheirCaptionsAndRanges) {
    // The three zeros in the list rows only fill minimum, maximum and decimals, so that the items
    // land in the last field.
    const WidgetCase cases[] = {
        {kWash, 0, Kind::Check, "Wash"},
        {kWash, 1, Kind::List, "Color", 0, 0, 0, {"Dual", "Rainbow"}},
        {kWash, 2, Kind::Number, "R-Sat", 0, 1000, 1},
        {kWash, 3, Kind::Number, "R-Lum", 0, 1080, 1},
        {kWave, 0, Kind::List, "Pattern", 0, 0, 0, {"Sine", "Saw"}},
        {kWave, 1, Kind::Number, "Cycle", 0, 100, 0},
        {kWave, 2, Kind::Number, "Phase", -1800, 1800, 1},
        {kWave, 3, Kind::Number, "Angle", 0, 3600, 1},
        {kMove, 0, Kind::List, "Move", 0, 0, 0, {"Off", "Roll", "Rotation"}},
        {kMove, 1, Kind::Number, "Speed", -500, 500, 1},
        {kMove, 2, Kind::None, nullptr},
        {kMove, 3, Kind::None, nullptr},
    };
    QvtkPage& page = colorBackground();
    // One table serves both colour backgrounds, whose menus lie one after the other with five
    // each: Wave is menu 3 for index 0 and 5 + 3 = 8 for index 1.
    for (int index = 0; index < 2; ++index) {
        // Wash on and the background rolling: every widget enabled.
        engineSets("QvifCbgd@" + std::to_string(index) + ".wash", "1");
        // Speed is disabled while the move is Off, so wash alone would not be enough; 1 is Roll.
        engineSets("QvifCbgd@" + std::to_string(index) + ".move", "1");
        for (const WidgetCase& c : cases) expectWidget(page, index * kCbgdMenus + c.menu, c);
    }
}

// ---- trim lists ----

struct TrimCase {
    // The stored trim value, the item list the format calls for, and the text the list must then
    // show.
    const char* name;
    int format;
    int trim;
    std::vector<std::string> items;
    std::string shown;
};

// The stored trim value is the index into these lists: 3 gives 4:3Smth in the first, 1 gives On in
// the second.
const std::vector<std::string> kHd = {"Off", "16:9", "4:3", "4:3Smth"};
const std::vector<std::string> kSd = {"Off", "On"};

// Formats 6 and 7 get the two-item list, the other formats tried here the four-item one. A value
// beyond the list shows its first item: 9 is outside four items, and 2 is valid for the long list
// but outside the short one, so both read Off.
const TrimCase kTrimCases[] = {
    {"HdSmooth", 0, 3, kHd, "4:3Smth"},
    {"HdWide", 5, 1, kHd, "16:9"},
    {"HdUnknown", 2, 9, kHd, "Off"},
    {"SdOn", 6, 1, kSd, "On"},
    {"SdStored4To3ShowsOff", 6, 2, kSd, "Off"},
    {"SdFormat7", 7, 3, kSd, "Off"},
};

void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }

class TrimLists : public Background, public testing::WithParamInterface<TrimCase> {};

// The format is delivered before the record, so the trim value arrives when the list for that
// format is already called for. Items and shown text are checked separately, because a right list
// can still show a wrong entry.
TEST_P(TrimLists, ItemsByFormat) {
    const TrimCase& c = GetParam();
    QvtkPage& page = background();
    harness.deliver(systemWith(c.format, 0));
    QvifBkgd r = bkgdWith(QvifBkgd::kSq1, 0);
    r.trim = uint8_t(c.trim);
    harness.deliver(r);
    const QvtkSubmenu& modify = *page.submenus()[kModify];
    EXPECT_EQ(itemsOf(modify, 0), c.items);
    EXPECT_EQ(probe::text(modify, 0), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, TrimLists, testing::ValuesIn(kTrimCases),
                         CaseName());

// ---- values shown ----

TEST_F(Background, ReportFillsEveryWidget) {
    // The fields get mostly distinct values, including negative ones and limits such as -10000 and
    // -45, so that a widget wired to the wrong field shows up. The 3D1 rows of kEnableCases expect
    // both position menus disabled, yet their values must still follow the report.
    QvtkPage& page = background();
    QvifBkgd r = bkgdWith(QvifBkgd::k3D1, 0);
    r.border = 1;
    r.borderWidth = 123;
    r.borderSoft = 45;
    r.borderColor = {1800, 500, 250};
    r.wipePosition = {-10000, 9999};
    r.sqPosition = {1234, -4321};
    r.autoAspect = 1;
    r.light3D = 1;
    r.size3D = 777;
    r.radius3D = 12;
    r.angle3D = -45;
    harness.deliver(r);
    const auto& m = page.submenus();
    // One row for each menu in display order, one entry for each position from 0. These are raw
    // record values; the fifth row is trim, not set above and expected as 0, followed by 4:3 Auto.
    const std::vector<std::optional<int>> want[] = {
        {1, 123, 45}, {1800, 500, 250}, {-10000, 9999}, {1234, -4321}, {0, 1}, {1, 777, 12, -45}};
    for (size_t i = 0; i < kBackgroundMenus; ++i)
        for (size_t pos = 0; pos < want[i].size(); ++pos)
            EXPECT_EQ(probe::value(*m[i], int(pos)), want[i][pos]) << m[i]->name() << " " << pos;
    // Raw values gain their decimals only as text: 123 with one decimal reads 12.3, and 12 with
    // three reads 0.012.
    EXPECT_EQ(probe::text(*m[kBorder], 1), "12.3");
    EXPECT_EQ(probe::text(*m[k3DModify], 2), "0.012");
}

// ---- colour background cascade ----

struct CascadeCase {
    // The index picks the colour background, the next three numbers are its report, and the flags
    // are the expected state; waveRest stands for Cycle, Phase and Angle together.
    const char* name;
    int index;
    int wash, washColor, move;
    bool color, pattern, waveRest, moveList, speed;
};

// Wash off disables everything below it, even Speed when a move is set, as in Cbgd1WashOff with
// move 1. With wash on, Rainbow takes away only the wave pattern and move Off only the speed.
const CascadeCase kCascadeCases[] = {
    {"Cbgd1WashOff", 0, 0, 0, 1, false, false, false, false, false},
    {"Cbgd2WashOff", 1, 0, 1, 2, false, false, false, false, false},
    {"Cbgd1DualMoveOff", 0, 1, 0, 0, true, true, true, true, false},
    {"Cbgd2RainbowRoll", 1, 1, 1, 1, true, false, true, true, true},
    {"Cbgd1DualRotation", 0, 1, 0, 2, true, true, true, true, true},
    {"Cbgd2RainbowMoveOff", 1, 1, 1, 0, true, false, true, true, false},
};

void PrintTo(const CascadeCase& c, std::ostream* os) { *os << c.name; }

class ColorBackgroundCascade : public Background, public testing::WithParamInterface<CascadeCase> {};

TEST_P(ColorBackgroundCascade, WashColourMoveDecide) {
    const CascadeCase& c = GetParam();
    QvtkPage& page = colorBackground();
    // Both backgrounds start with wash on, Dual and Roll, which enables every widget, so a rule
    // applied to the wrong background would change something visible.
    for (int index = 0; index < 2; ++index) harness.deliver(cbgdWith(index, 1, 0, 1));
    const auto& m = page.submenus();
    // First menu of the background that is not under test: 5 when the case is about index 0, and 0
    // when it is about index 1.
    const int other = (1 - c.index) * kCbgdMenus;
    const std::vector<WidgetState> before = snapshot(page);

    harness.deliver(cbgdWith(c.index, c.wash, c.washColor, c.move));
    const int base = c.index * kCbgdMenus;
    // The main and sub colours stay enabled in every case, also with wash off.
    for (int pos = 0; pos < 3; ++pos) {
        EXPECT_TRUE(probe::enabled(*m[size_t(base + kMain)], pos));
        EXPECT_TRUE(probe::enabled(*m[size_t(base + kSub)], pos));
    }
    const QvtkSubmenu& wash = *m[size_t(base + kWash)];
    EXPECT_TRUE(probe::enabled(wash, 0));
    EXPECT_EQ(probe::enabled(wash, 1), c.color);
    EXPECT_TRUE(probe::enabled(wash, 2));
    EXPECT_TRUE(probe::enabled(wash, 3));
    const QvtkSubmenu& wave = *m[size_t(base + kWave)];
    EXPECT_EQ(probe::enabled(wave, 0), c.pattern);
    for (int pos = 1; pos < 4; ++pos) EXPECT_EQ(probe::enabled(wave, pos), c.waveRest) << pos;
    EXPECT_EQ(probe::enabled(*m[size_t(base + kMove)], 0), c.moveList);
    EXPECT_EQ(probe::enabled(*m[size_t(base + kMove)], 1), c.speed);

    // The other colour background keeps what it showed.
    const std::vector<WidgetState> after = snapshot(page);
    // Splitting in half relies on the snapshot running in page order and on both backgrounds
    // having the same number of widgets. For index 0, other is 5, 5 / 5 is 1, and the second half
    // is compared.
    const size_t widgetsPerBackground = before.size() / 2;
    const size_t from = size_t(other / kCbgdMenus) * widgetsPerBackground;
    for (size_t i = from; i < from + widgetsPerBackground; ++i) EXPECT_EQ(after[i], before[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Table, ColorBackgroundCascade, testing::ValuesIn(kCascadeCases),
                         CaseName());

TEST_F(Background, ColorBackgroundReportFillsItsMenus) {
    QvtkPage& page = colorBackground();
    // Index 1, wash on, Rainbow, Rotation. The second background is used so that the menu offset
    // is tested along with the values.
    QvifCbgd r = cbgdWith(1, 1, 1, 2);
    r.main = {100, 200, 300};
    r.sub = {400, 500, 600};
    r.rSat = 11;
    r.rLum = 1080;
    r.wavePattern = 1;
    r.waveCycle = 99;
    r.wavePhase = -1800;
    r.waveAngle = 3600;
    r.moveSpeed = -500;
    harness.deliver(r);
    const auto& m = page.submenus();
    // Rows follow the menus from Main to Move. Luminance 1080 reads 108.0 and phase -1800 reads
    // -180.0, while Cycle has no decimals and stays 99. Saw must be shown although Rainbow
    // disables that list.
    const std::vector<std::string> want[] = {{"10.0", "20.0", "30.0"},
                                             {"40.0", "50.0", "60.0"},
                                             {"On", "Rainbow", "1.1", "108.0"},
                                             {"Saw", "99", "-180.0", "360.0"},
                                             {"Rotation", "-50.0"}};
    for (size_t i = 0; i < size_t(kCbgdMenus); ++i)
        for (size_t pos = 0; pos < want[i].size(); ++pos)
            EXPECT_EQ(probe::text(*m[kCbgdMenus + i], int(pos)), want[i][pos]) << m[kCbgdMenus + i]->name();
}

TEST_F(Background, ColorBackgroundListsShowTheirFirstItemForUnknownValues) {
    QvtkPage& page = colorBackground();
    // Colour 5, move 7 and wave pattern 9 all lie beyond their lists of two, three and two items.
    QvifCbgd r = cbgdWith(0, 1, 5, 7);
    r.wavePattern = 9;
    harness.deliver(r);
    const auto& m = page.submenus();
    EXPECT_EQ(probe::text(*m[kWash], 1), "Dual");
    EXPECT_EQ(probe::text(*m[kWave], 0), "Sine");
    EXPECT_EQ(probe::text(*m[kMove], 0), "Off");
}

TEST_F(Background, ColorBackgroundReportWithAnotherIndexChangesNothing) {
    QvtkPage& page = colorBackground();
    // Known values first, so that the snapshot does not depend on what the engine reported at the
    // start.
    for (int index = 0; index < 2; ++index) harness.deliver(cbgdWith(index, 1, 0, 1));
    const std::vector<WidgetState> before = snapshot(page);
    // 2 is the first index past the two backgrounds and 255 the largest the byte holds. The record
    // differs from the one shown in wash, wash colour and move, so applying it to either
    // background would alter the snapshot.
    for (int index : {2, 255}) {
        QvifCbgd r = cbgdWith(index, 0, 1, 0);
        r.main = {1, 2, 3};
        harness.deliver(r);
    }
    EXPECT_EQ(snapshot(page), before);
}

}  // namespace
