// What the Key page shows and enables for each report (and what it enables
// on the Chroma Key page), the priority swap, the mask edges and the
// joystick on the wipe, SQ and flying-key positions.
#include "KeyFixture.h"

namespace {

using namespace key_test;

// ---- the enable matrix ----

struct EnableCase {
    const char* name;
    // These five go into the key report under test. A group of 200 or a key type of 7 is
    // deliberate: the table also covers values the page has no menu for.
    int keyType, group, pattern, edgeType, maskMode;
    int sampleMode;  // of the last chroma-key report; -1: none arrived
    // Expected state of the widgets, in the column order of the table. At most one of wipe, sq,
    // flying and modify3D is set in a row, because the pattern group and pattern together open a
    // single position menu or none.
    bool lumKey, clipGain, direction, wipe, sq, flying, modify3D, maskInvert, maskAdjust, chroma, fineTuning;
};

// One-character names keep the table below readable as a grid: o marks an enabled group of
// widgets, _ a disabled one.
constexpr bool o = true, _ = false;

// Each column depends on its own input. Take ChromaWipe2Pattern3: key type 2 turns on chroma and
// leaves clipGain off, group 1 with pattern 3 opens wipe, edge type 2 gives a direction, and mask
// mode 1 enables both invert and adjust. Fine tuning stays off there because no sample mode was
// reported. Out-of-range values still follow the rules: mask mode 9 enables invert, since it is
// not 0, but not adjust, which needs exactly 1.
const EnableCase kEnableCases[] = {
    // name                     type g  p  edge mask mode  lum clip dir  wipe sq   fly  3D   inv  adj  chr  fine
    {"LumWipe1Pattern4",          0, 0, 4, 0, 0, -1,       o,  o,   _,   o,   _,   _,   _,   _,   _,   _,   _},
    {"LinearWipe1Pattern3",       1, 0, 3, 1, 0, -1,       _,  o,   _,   _,   _,   _,   _,   _,   _,   _,   _},
    {"ChromaWipe2Pattern3",       2, 1, 3, 2, 1, -1,       _,  _,   o,   o,   _,   _,   _,   o,   o,   o,   _},
    {"FullWipe2Pattern6",         3, 1, 6, 3, 2, -1,       _,  _,   o,   o,   _,   _,   _,   o,   _,   _,   _},
    {"Wipe2Pattern7",             1, 1, 7, 4, 0, -1,       _,  o,   _,   _,   _,   _,   _,   _,   _,   _,   _},
    {"Wipe2Pattern2",             1, 1, 2, 0, 0, -1,       _,  o,   _,   _,   _,   _,   _,   _,   _,   _,   _},
    {"Sq1Pattern4",               1, 2, 4, 0, 0, -1,       _,  o,   _,   _,   o,   _,   _,   _,   _,   _,   _},
    {"Sq1Pattern5",               1, 2, 5, 0, 0, -1,       _,  o,   _,   _,   _,   _,   _,   _,   _,   _,   _},
    {"Sq2Pattern3",               1, 3, 3, 0, 0, -1,       _,  o,   _,   _,   o,   _,   _,   _,   _,   _,   _},
    {"Sq2Pattern5",               1, 3, 5, 0, 0, -1,       _,  o,   _,   _,   o,   _,   _,   _,   _,   _,   _},
    {"Sq2Pattern6",               1, 3, 6, 0, 0, -1,       _,  o,   _,   _,   o,   _,   _,   _,   _,   _,   _},
    {"Sq2Pattern7IsTheFlyingKey", 1, 3, 7, 0, 0, -1,       _,  o,   _,   _,   _,   o,   _,   _,   _,   _,   _},
    {"SlDisablesAllPositions",    1, 4, 4, 0, 0, -1,       _,  o,   _,   _,   _,   _,   _,   _,   _,   _,   _},
    {"3D1Pattern0",               1, 5, 0, 0, 0, -1,       _,  o,   _,   _,   _,   _,   o,   _,   _,   _,   _},
    {"3D1Pattern2",               1, 5, 2, 0, 0, -1,       _,  o,   _,   _,   _,   _,   o,   _,   _,   _,   _},
    {"3D1Pattern6",               1, 5, 6, 0, 0, -1,       _,  o,   _,   _,   _,   _,   o,   _,   _,   _,   _},
    {"3D1Pattern8",               1, 5, 8, 0, 0, -1,       _,  o,   _,   _,   _,   _,   o,   _,   _,   _,   _},
    {"3D1Pattern4",               1, 5, 4, 0, 0, -1,       _,  o,   _,   _,   _,   _,   _,   _,   _,   _,   _},
    {"3D2Pattern0",               1, 6, 0, 0, 0, -1,       _,  o,   _,   _,   _,   _,   _,   _,   _,   _,   _},
    {"Group200",                  1, 200, 4, 0, 0, -1,     _,  o,   _,   _,   _,   _,   _,   _,   _,   _,   _},
    {"EdgeDropHasADirection",     1, 0, 0, 2, 0, -1,       _,  o,   o,   _,   _,   _,   _,   _,   _,   _,   _},
    {"EdgeTypeOutOfRange",        1, 0, 0, 9, 9, -1,       _,  o,   _,   _,   _,   _,   _,   o,   _,   _,   _},
    {"ChromaBeforeAnyChromaReport", 2, 0, 0, 0, 0, -1,     _,  _,   _,   _,   _,   _,   _,   _,   _,   o,   _},
    {"ChromaFineTuningMode",      2, 0, 0, 0, 0, 13,       _,  _,   _,   _,   _,   _,   _,   _,   _,   o,   o},
    {"ChromaOtherMode",           2, 0, 0, 0, 0, 12,       _,  _,   _,   _,   _,   _,   _,   _,   _,   o,   _},
    {"ChromaModePastFineTuning",  2, 0, 0, 0, 0, 14,       _,  _,   _,   _,   _,   _,   _,   _,   _,   o,   _},
    {"ChromaUnknownMode",         2, 0, 0, 0, 0, 20,       _,  _,   _,   _,   _,   _,   _,   _,   _,   o,   _},
    {"LinearFineTuningMode",      1, 0, 0, 0, 0, 13,       _,  o,   _,   _,   _,   _,   _,   _,   _,   _,   _},
    {"KeyTypeOutOfRange",         7, 0, 0, 0, 0, 13,       _,  _,   _,   _,   _,   _,   _,   _,   _,   _,   _},
};

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const EnableCase& c, std::ostream* os) { *os << c.name; }

class KeyEnables : public Key, public testing::WithParamInterface<EnableCase> {};

// Checks only the positions passed in; a position left out, such as 2 of the wipe menu, is not
// looked at. EXPECT rather than ASSERT lets one run report every wrong position, and the message
// names the menu and the position.
void expectMenu(const QvtkSubmenu& menu, std::initializer_list<int> positions, bool enabled) {
    for (int pos : positions) EXPECT_EQ(probe::enabled(menu, pos), enabled) << menu.name() << " " << pos;
}

TEST_P(KeyEnables, FollowTheReports) {
    const EnableCase& c = GetParam();
    // Stored, because opening the Chroma Key page brings the engine's record.
    if (c.sampleMode >= 0) engineSets("QvifChromaKey.sampleMode", std::to_string(c.sampleMode));
    // The key report is delivered before this test opens either page, so the expectations also
    // cover pages that are built up from a report received earlier.
    QvifKey r = keyWith(c.keyType, c.group, c.pattern);
    r.edgeType = uint8_t(c.edgeType);
    r.maskMode = uint8_t(c.maskMode);
    harness.deliver(r);

    QvtkPage& key = keyPage();
    // Only position 1 of this menu depends on the report, and only key type 0 enables it. The line
    // after it pins the other three as enabled in all rows, even for the unknown key type 7.
    expectMenu(menu(key, kKey), {1}, c.lumKey);
    expectMenu(menu(key, kKey), {0, 2, 3}, true);
    expectMenu(menu(key, kAdjust), {0, 1}, c.clipGain);
    expectMenu(menu(key, kAdjust), {2, 3}, true);
    expectMenu(menu(key, kEdge1), {2}, c.direction);
    expectMenu(menu(key, kEdge1), {0, 1, 3}, true);
    // Wipe, SQ, flying key and 3D are checked in each row, not just the one the pattern opens, so
    // a pattern that opened two position menus at once would fail here.
    expectMenu(menu(key, kWipePosition), {0, 1, 3}, c.wipe);
    expectMenu(menu(key, kSqPosition), {0, 1, 3}, c.sq);
    expectMenu(menu(key, kFlyingKey), {0, 1, 2}, c.flying);
    expectMenu(menu(key, k3DModify), {0, 1, 2, 3}, c.modify3D);
    expectMenu(menu(key, kMask), {0}, true);
    expectMenu(menu(key, kMask), {1}, c.maskInvert);
    expectMenu(menu(key, kMaskAdjust), {0, 1, 2, 3}, c.maskAdjust);
    for (int m : {kFillMatte, kEdgeColor}) expectMenu(menu(key, m), {0, 1, 2}, true);
    for (int m : {kEdge2, kTransition}) expectMenu(menu(key, m), {0}, true);
    expectMenu(menu(key, kPriority), {0, 1, 2}, true);

    // The Chroma Key page is opened last, yet its widgets must follow the key type of the key
    // report delivered above. The key type lives in the other record, so this checks the link
    // between the two reports.
    QvtkPage& chroma = chromaKeyPage();
    expectMenu(menu(chroma, kAutoCompute), {0, 3}, c.chroma);
    expectMenu(menu(chroma, kChromaAdjust), {0, 1}, c.chroma);
    expectMenu(menu(chroma, kSample), {0, 1, 3}, c.chroma);
    // Needs both conditions: key type 2 and sample mode 13. The row LinearFineTuningMode has mode
    // 13 with key type 1 and expects false, and the modes 12 and 14 on either side of 13 expect
    // false as well.
    expectMenu(menu(chroma, kFineTuning), {0, 1, 2}, c.fineTuning);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyEnables, testing::ValuesIn(kEnableCases), CaseName());

// ---- number fields ----

// Each case's reports enable its field: the key type (Chroma for the
// Chroma Key page), the pattern that opens a position menu, the sample mode.
struct KeyNumberFieldCase {
    int keyType, group, pattern, sampleMode;
    bool chromaPage;
    // The field's menu, position, label, bounds and decimals. Bounds are in the raw units of the
    // record, not as displayed: Phase runs from -40 to 40 with one decimal, and a reported -35
    // reads "-3.5".
    NumberFieldCase field;
};

void PrintTo(const KeyNumberFieldCase& c, std::ostream* os) {
    *os << (c.chromaPage ? "Chroma Key " : "Key ") << testing::PrintToString(c.field);
}

// The first four numbers must open the menu named in the same row, following the enable matrix:
// group 3 with pattern 7 for the flying key, group 5 with pattern 0, 2 or 8 for 3D Modify, key
// type 2 with mode 13 for Fine Tuning. When adding a field, pick its prerequisites from that
// matrix, because a disabled field cannot be turned to its bounds.
const KeyNumberFieldCase kNumberFields[] = {
    {1, 0, 0, 0, false, {kAdjust, 0, "Clip", 0, 1080, 1}},
    {0, 0, 0, 0, false, {kAdjust, 1, "Gain", 0, 2000, 1}},
    {3, 0, 0, 0, false, {kAdjust, 2, "Density", 0, 1000, 1}},
    {1, 0, 4, 0, false, {kWipePosition, 0, nullptr, -10000, 10000, kToolkitsDecimals}},
    {1, 1, 6, 0, false, {kWipePosition, 1, nullptr, -10000, 10000, kToolkitsDecimals}},
    {1, 2, 4, 0, false, {kSqPosition, 0, nullptr, -10000, 10000, kToolkitsDecimals}},
    {1, 3, 3, 0, false, {kSqPosition, 1, nullptr, -10000, 10000, kToolkitsDecimals}},
    {1, 3, 7, 0, false, {kFlyingKey, 0, nullptr, -10000, 10000, kToolkitsDecimals}},
    {1, 3, 7, 0, false, {kFlyingKey, 1, nullptr, -10000, 10000, kToolkitsDecimals}},
    {1, 3, 7, 0, false, {kFlyingKey, 2, "Size", 0, 4000, 1}},
    {1, 5, 0, 0, false, {k3DModify, 1, "Size", 0, 1000, 1}},
    {1, 5, 2, 0, false, {k3DModify, 2, "Radius", 0, 1000, 3}},
    {1, 5, 8, 0, false, {k3DModify, 3, "Angle", -45, 45, 0}},
    {2, 0, 0, 0, true, {kChromaAdjust, 1, "Phase", -40, 40, 1, 5}},
    {2, 0, 0, 13, true, {kFineTuning, 0, "Spill", -1000, 1000, 0}},
    {2, 0, 0, 13, true, {kFineTuning, 1, "Trans", -1000, 1000, 0}},
    {2, 0, 0, 13, true, {kFineTuning, 2, "Detail", -1000, 1000, 0}},
};

class KeyNumberFields : public Key, public testing::WithParamInterface<KeyNumberFieldCase> {};

TEST_P(KeyNumberFields, StopAtTheirBounds) {
    const KeyNumberFieldCase& c = GetParam();
    // Stored, because every change brings the engine's records back.
    engineSets("QvifKey.keyType", std::to_string(c.keyType));
    // Group and pattern only mean something together: 3 and 7 open the flying key, 3 and 3 the SQ
    // position. All of the settings are stored before the page is opened, so the field is already
    // enabled when the turning starts.
    engineSets("QvifKey.keyPatternGroup", std::to_string(c.group));
    engineSets("QvifKey.keyPattern", std::to_string(c.pattern));
    engineSets("QvifChromaKey.sampleMode", std::to_string(c.sampleMode));
    // The conditional evaluates one branch only, so just the page that owns the field is opened.
    expectNumberField(c.chromaPage ? chromaKeyPage() : keyPage(), c.field);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyNumberFields, testing::ValuesIn(kNumberFields),
                         [](const testing::TestParamInfo<KeyNumberFieldCase>& c) {
                             // Test names may hold only letters, digits and underscores, hence
                             // "ChromaKey" here against "Chroma Key " in PrintTo. The prefix also
                             // keeps names apart should both pages have a field of the same label.
                             // The shared generator expects a parameter info of the inner case,
                             // which the braces build from the field and the index.
                             return (c.param.chromaPage ? "ChromaKey" : "Key") +
                                    NumberFieldName()({c.param.field, c.index});
                         });

// The chroma-key report decides Fine Tuning from the key type cached from the
// last key report; a mode change needs no new key report.
TEST_F(Key, FineTuningFollowsTheChromaKeyReport) {
    // The page is opened first, so each report below has to update widgets that already exist.
    QvtkPage& chroma = chromaKeyPage();
    harness.deliver(keyWith(QvifKey::kChroma));
    harness.deliver(chromaKeyWith(13));
    expectMenu(menu(chroma, kFineTuning), {0, 1, 2}, true);
    // Only the chroma-key record is sent here; the key type is still Chroma from before, and
    // leaving mode 13 is enough to disable the three fields.
    harness.deliver(chromaKeyWith(3));
    expectMenu(menu(chroma, kFineTuning), {0, 1, 2}, false);
    harness.deliver(keyWith(QvifKey::kLinear));
    // Mode 13 again, the value that enabled the fields above, but the cached key type is now
    // Linear. A rule that looked at the mode alone would pass the first two checks and fail this
    // one.
    harness.deliver(chromaKeyWith(13));
    expectMenu(menu(chroma, kFineTuning), {0, 1, 2}, false);
}

// "Mode" shows the reported sample mode up to the last one, "Fine Tuning";
// a mode past it leaves the list as it was ("Spill-" from before).
struct SampleModeCase {
    int sampleMode;
    const char* shown;
};
void PrintTo(const SampleModeCase& c, std::ostream* os) { *os << "sample mode " << c.sampleMode; }

const SampleModeCase kSampleModeCases[] = {
    {0, "Select BG Color"}, {1, "Clean BG Noise"}, {12, "Restore Detail"}, {13, "Fine Tuning"},
    {14, "Spill-"},         {255, "Spill-"},
};

class SampleModeShown : public Key, public testing::WithParamInterface<SampleModeCase> {};

TEST_P(SampleModeShown, UpToFineTuning) {
    const SampleModeCase& c = GetParam();
    QvtkPage& page = chromaKeyPage();
    // Puts the list on a known item that is not its first one. For the modes 14 and 255 the test
    // can then tell "left alone" from "fell back to the first item".
    harness.deliver(chromaKeyWith(4));
    // An ASSERT, because without this starting point the final check would prove nothing for the
    // modes that should change nothing.
    ASSERT_EQ(probe::text(menu(page, kSample), 1), "Spill-");
    harness.deliver(chromaKeyWith(c.sampleMode));
    EXPECT_EQ(probe::text(menu(page, kSample), 1), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, SampleModeShown, testing::ValuesIn(kSampleModeCases),
                         [](const testing::TestParamInfo<SampleModeCase>& c) {
                             return "Mode" + std::to_string(c.param.sampleMode);
                         });

// ---- values from the report ----

TEST_F(Key, ListsShowTheReportedValues) {
    QvtkPage& page = keyPage();
    // Starts from the default record and changes only fields that have a list on this page. Each
    // of them gets a value whose item can be told from the others by its text.
    QvifKey r = defaultKey();
    r.lumKeyChroma = 1;
    r.pvw = 1;
    r.edgeFill = 9;  // no item stands for it: the first item
    // Directions count in steps of 45 degrees, so 7 must read 7 * 45 = 315.
    r.edgeDirection = 7;
    r.keyoutPattern = 1;
    r.maskMode = 2;
    harness.deliver(r);
    EXPECT_EQ(probe::text(menu(page, kKey), 1), "Chroma On");
    EXPECT_EQ(probe::text(menu(page, kKey), 3), "On");
    EXPECT_EQ(probe::text(menu(page, kEdge2), 0), "Color");
    EXPECT_EQ(probe::text(menu(page, kEdge1), 2), "315");
    EXPECT_EQ(probe::text(menu(page, kTransition), 0), "Reverse");
    EXPECT_EQ(probe::text(menu(page, kMask), 0), "4:3");
}

TEST_F(Key, ChromaKeyReportIsShown) {
    QvtkPage& page = chromaKeyPage();
    QvifChromaKey r = chromaKeyWith(11);
    // An index into a list rather than a quantity: 2 selects the item "1.0". Phase, by contrast,
    // is a number with one decimal, so its -35 reads "-3.5".
    r.narrow = 2;
    r.phase = -35;
    r.view = 2;
    // Spill and detail sit on the two ends of the range their fields accept, -1000 and 1000, so a
    // report at a bound has to be shown unchanged.
    r.spill = -1000;
    r.trans = 7;
    r.detail = 1000;
    harness.deliver(r);
    EXPECT_EQ(probe::text(menu(page, kChromaAdjust), 0), "1.0");
    EXPECT_EQ(probe::text(menu(page, kChromaAdjust), 1), "-3.5");
    EXPECT_EQ(probe::text(menu(page, kSample), 0), "Proc.FG");
    EXPECT_EQ(probe::text(menu(page, kSample), 1), "Make FG Trans");
    EXPECT_EQ(probe::text(menu(page, kFineTuning), 0), "-1000");
    EXPECT_EQ(probe::text(menu(page, kFineTuning), 1), "7");
    EXPECT_EQ(probe::text(menu(page, kFineTuning), 2), "1000");

    // A mode the page does not know leaves the list as it was.
    r.sampleMode = 20;
    // Unknown values are not treated alike: narrow 9 has no item and makes the list show "Off",
    // while the sample mode keeps its previous item. Both are sent in one report to show that
    // ignoring one does not hold back the other.
    r.narrow = 9;
    harness.deliver(r);
    EXPECT_EQ(probe::text(menu(page, kSample), 1), "Make FG Trans");
    EXPECT_EQ(probe::text(menu(page, kChromaAdjust), 0), "Off");
}

// ---- the priority swap ----

struct SwapCase {
    const char* name;
    uint8_t before[3];  // reported low, middle, high
    int list;           // 0 Low, 1 Middle, 2 High
    uint8_t chosen;
    uint8_t after[3];   // what the lists show once the engine answered
    bool swapped;       // false: the request has empty masks
};

// The list that held the chosen layer receives the layer the changed list gives up. In the first
// row Low goes from 0 to 1, Middle held 1 and so takes 0, giving {1, 0, 2}. In
// LowFirstWhenTwoHoldIt High takes 0 while Low and Middle both hold it; only Low, the first match,
// is changed and takes High's old 1. When no other list holds the layer, nothing is exchanged and
// the engine's order stays.
const SwapCase kSwapCases[] = {
    {"LowTakesPinP1FromMiddle", {0, 1, 2}, 0, 1, {1, 0, 2}, true},
    {"LowTakesPinP2FromHigh", {0, 1, 2}, 0, 2, {2, 1, 0}, true},
    {"MiddleTakesKeyFromLow", {0, 1, 2}, 1, 0, {1, 0, 2}, true},
    {"MiddleTakesPinP2FromHigh", {0, 1, 2}, 1, 2, {0, 2, 1}, true},
    {"HighTakesKeyFromLow", {0, 1, 2}, 2, 0, {2, 1, 0}, true},
    {"HighTakesPinP1FromMiddle", {0, 1, 2}, 2, 1, {0, 2, 1}, true},
    {"FromAReportedOrder", {2, 0, 1}, 1, 2, {0, 2, 1}, true},
    {"LowFirstWhenTwoHoldIt", {0, 0, 1}, 2, 0, {1, 0, 0}, true},
    {"NoOtherListHoldsIt", {0, 0, 0}, 0, 2, {0, 0, 0}, false},
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class PrioritySwap : public Key, public testing::WithParamInterface<SwapCase> {};

TEST_P(PrioritySwap, TheOtherListTakesTheOldLayer) {
    const SwapCase& c = GetParam();
    QvtkPage& page = keyPage();
    // An array field is given to the engine as space-separated numbers. The page is already open,
    // so the lists take this order from the engine's report before the change is made.
    engineSets("QvifKey.priority", std::to_string(c.before[0]) + " " + std::to_string(c.before[1]) + " " +
                                       std::to_string(c.before[2]));
    QvtkSubmenu& lists = menu(page, kPriority);

    const auto sent = sentBy([&] {
        // The lists are turned by steps, not set, so the distance is new layer minus old: High
        // going from 2 to 0 is turned by -2. An ASSERT inside the lambda leaves only the lambda;
        // the check on the number of requests after it is what stops the test.
        ASSERT_TRUE(probe::change(page, lists, c.list, c.chosen - c.before[c.list]));
        // The choice must wait for the operator. The request goes out only after the answer on the
        // next line.
        ASSERT_TRUE(probe::confirmPending(lists));
        probe::answerConfirmation(page, true);
    });
    ASSERT_EQ(sent.size(), 1u);
    // Stays as constructed when no swap is possible. One record is still expected in that case,
    // but with empty masks, which is why {0, 0, 0} remains on the engine.
    QvifKey want;
    if (c.swapped) {
        // Bit 9 alone marks the priority as present, and all three layers travel under it.
        // Comparing whole records also catches a stray field that the request should not carry.
        want.maskA = 1u << 9;
        std::copy(std::begin(c.after), std::end(c.after), want.priority);
    }
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
    const char* const layers[] = {"Key", "PinP1", "PinP2"};
    // Read after the engine's answer, so this is the order the engine accepted. In the row without
    // a swap the lists must have dropped the chosen PinP2 and show "Key" again.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(probe::text(lists, p), layers[c.after[p]]) << p;
}

INSTANTIATE_TEST_SUITE_P(Table, PrioritySwap, testing::ValuesIn(kSwapCases), CaseName());

// A cancelled choice sends nothing, and the next swap starts from what the
// lists showed.
TEST_F(Key, CancelledPriorityChangeSendsNothing) {
    QvtkPage& page = keyPage();
    QvtkSubmenu& lists = menu(page, kPriority);
    const auto cancelled = sentBy([&] {
        // Low is turned from Key to PinP2 and then refused. The list has to return to "Key", or
        // the next swap would start from an order the engine does not have.
        ASSERT_TRUE(probe::change(page, lists, 0, 2));
        probe::answerConfirmation(page, false);
    });
    EXPECT_TRUE(cancelled.empty());
    EXPECT_EQ(probe::text(lists, 0), "Key");
    const auto sent = sentBy([&] {
        // High goes from PinP2 to PinP1. Middle held PinP1 and takes PinP2, which gives {0, 2, 1};
        // Low must still be 0, the proof that the refused choice left no trace.
        ASSERT_TRUE(probe::change(page, lists, 2, -1));
        probe::answerConfirmation(page, true);
    });
    ASSERT_EQ(sent.size(), 1u);
    const QvifKey r = sent[0].as<QvifKey>();
    EXPECT_EQ(r.priority[0], 0);
    EXPECT_EQ(r.priority[1], 2);
    EXPECT_EQ(r.priority[2], 1);
}

// ---- Mask Adjust ----

struct EdgeCase {
    const char* name;
    // Index of the turned edge and the steps to turn it; in these cases one step changes the value
    // by 1.
    int edge, steps;
    // All four edges as requested. In the first row Left goes from -1000 to -1000 + 2500 = 1500,
    // beyond Right at 1000, so Right is carried along to 1500. With 2000 steps Left lands exactly
    // on 1000, and equal edges are allowed, so nothing is pushed.
    int16_t sent[4];
};

// From edges (-1000, 1000, -1000, 1000); "Left" 0 stays at or below "Right"
// 3, "Bottom" 2 at or below "Top" 1.
const EdgeCase kEdgeCases[] = {
    {"LeftPastRightPushesRight", 0, 2500, {1500, 1000, -1000, 1500}},
    {"LeftUpToRightPushesNothing", 0, 2000, {1000, 1000, -1000, 1000}},
    {"TopBelowBottomPushesBottom", 1, -2500, {-1000, -1500, -1500, 1000}},
    {"BottomPastTopPushesTop", 2, 2500, {-1000, 1500, 1500, 1000}},
    {"RightBelowLeftPushesLeft", 3, -2500, {-1500, 1000, -1000, -1500}},
    {"WithinOrder", 3, -500, {-1000, 1000, -1000, 500}},
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class MaskEdges : public Key, public testing::WithParamInterface<EdgeCase> {};

TEST_P(MaskEdges, KeepTheirOrder) {
    const EdgeCase& c = GetParam();
    QvtkPage& page = keyPage();
    QvifKey r = defaultKey();
    // Mask mode 1 is the mode in which the four edge fields are enabled; with the others there is
    // nothing to turn.
    r.maskMode = 1;
    r.maskAdjust = {{-1000, 1000, -1000, 1000}};
    harness.deliver(r);
    const auto sent = sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kMaskAdjust), c.edge, c.steps)); });
    QvifKey want;
    // Bit 2 covers the four edges as a group, so a request carries the unmoved ones too. Those
    // have to be the reported values, otherwise turning one edge would overwrite the rest.
    want.maskA = 1u << 2;
    std::copy(std::begin(c.sent), std::end(c.sent), want.maskAdjust.edge);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
}

INSTANTIATE_TEST_SUITE_P(Table, MaskEdges, testing::ValuesIn(kEdgeCases), CaseName());

// The example of the manual: from the default edges, Left to 30.00.
TEST_F(Key, LeftPastTheDefaultRight) {
    QvtkPage& page = keyPage();
    engineSets("QvifKey.maskMode", "1");
    // Left starts at the default -2500 and 5500 steps bring it to 3000, shown as 30.00. Right
    // stood at 2500 and must follow to 3000, while Top and Bottom keep 2500 and -2500.
    const auto sent = sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kMaskAdjust), 0, 5500)); });
    ASSERT_EQ(sent.size(), 1u);
    const QvifKey r = sent[0].as<QvifKey>();
    EXPECT_EQ(r.maskAdjust.edge[0], 3000);
    EXPECT_EQ(r.maskAdjust.edge[1], 2500);
    EXPECT_EQ(r.maskAdjust.edge[2], -2500);
    EXPECT_EQ(r.maskAdjust.edge[3], 3000);
    // Looks at the engine's own record, not the request: the pushed edge has to be stored along
    // with the turned one.
    EXPECT_EQ(harness.stored<QvifKey>().maskAdjust.edge[3], 3000);
}

// ---- the joystick on the Key page ----

enum class Stick { Move, Twist, Reset, Button, ResetFromF1 };

struct StickCase {
    const char* name;
    int group, pattern;
    Stick stick;
    int dx, dy;  // move, or the twist's steps in dx
    // A plain function pointer, so the rows can use lambdas without captures and build their
    // records only when the case runs. An empty vector means that no request may be sent.
    std::vector<QvifKey> (*sent)();
};

// Fields the callback leaves alone keep their constructed values. The reset rows rely on this:
// WipeResets fills in nothing and so expects the constructed position under mask 0x20.
QvifKey keyRequest(uint32_t maskA, void (*fill)(QvifKey&)) {
    QvifKey r;
    r.maskA = maskA;
    fill(r);
    return r;
}

// Results follow from the start values set in the test. The horizontal movement is added and the
// vertical one subtracted: wipe (100, 200) moved by (10, 20) gives (110, 180). A reset of the
// flying key sets position and size in one request, 0x80 | 0x100 = 0x180. The last row gives 100 +
// 9950 = 10050, past the 10000 at which the widget stops, and it is sent as it is.
const StickCase kStickCases[] = {
    {"WipeMoves", 0, 4, Stick::Move, 10, 20,
     [] { return std::vector{keyRequest(0x20, [](QvifKey& r) { r.wipePosition = {110, 180}; })}; }},
    {"SqMoves", 3, 5, Stick::Move, -5, -5,
     [] { return std::vector{keyRequest(0x40, [](QvifKey& r) { r.sqPosition = {-55, 55}; })}; }},
    {"FlyingKeyMoves", 3, 7, Stick::Move, 3, 4,
     [] { return std::vector{keyRequest(0x80, [](QvifKey& r) { r.flyingPosition = {4, -2}; })}; }},
    {"FlyingKeyTwistGrows", 3, 7, Stick::Twist, 3, 0,
     [] { return std::vector{keyRequest(0x100, [](QvifKey& r) { r.flyingSize = 1503; })}; }},
    {"FlyingKeyResetsPositionAndSize", 3, 7, Stick::Reset, 0, 0,
     [] { return std::vector{keyRequest(0x180, [](QvifKey& r) { r.flyingSize = 1000; })}; }},
    {"WipeResets", 1, 3, Stick::Reset, 0, 0, [] { return std::vector{keyRequest(0x20, [](QvifKey&) {})}; }},
    {"SqResets", 2, 4, Stick::Reset, 0, 0, [] { return std::vector{keyRequest(0x40, [](QvifKey&) {})}; }},
    {"WipeIgnoresTheTwist", 0, 4, Stick::Twist, 3, 0, [] { return std::vector<QvifKey>{}; }},
    {"SlMovesNothing", 4, 4, Stick::Move, 3, 3, [] { return std::vector<QvifKey>{}; }},
    {"ButtonMovesNothing", 0, 4, Stick::Button, 0, 0, [] { return std::vector<QvifKey>{}; }},
    {"ResetFromAnotherSource", 0, 4, Stick::ResetFromF1, 0, 0, [] { return std::vector<QvifKey>{}; }},
    {"SumsPastTheRangeUnclamped", 0, 4, Stick::Move, 9950, 0,
     [] { return std::vector{keyRequest(0x20, [](QvifKey& r) { r.wipePosition = {10050, 200}; })}; }},
};

void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }

class KeyJoystick : public Key, public testing::WithParamInterface<StickCase> {};

TEST_P(KeyJoystick, SteersTheEnabledPosition) {
    const StickCase& c = GetParam();
    // The page has to be open before the stick is used, because the joystick steers the page being
    // shown.
    keyPage();
    QvifKey r = keyWith(QvifKey::kLinear, c.group, c.pattern);
    // All three positions and the size get different values. Steering the wrong one would
    // therefore show up in the numbers as well as in the mask.
    r.wipePosition = {100, 200};
    r.sqPosition = {-50, 50};
    r.flyingPosition = {1, 2};
    r.flyingSize = 1500;
    harness.deliver(r);
    // Drops the requests caused by opening the page and by the report, so the list compared below
    // holds only what the stick caused.
    harness.clearRequests();
    switch (c.stick) {
        case Stick::Move: ASSERT_TRUE(harness.joystickMove(c.dx, c.dy)); break;
        case Stick::Twist: ASSERT_TRUE(harness.joystickTwist(c.dx)); break;
        case Stick::Reset: ASSERT_TRUE(harness.joystickReset()); break;
        case Stick::Button: ASSERT_TRUE(harness.joystickButton()); break;
        // A reset event whose code is 0 instead of the joystick source. It is addressed to the Key
        // page directly, since the joystick helpers cannot produce it.
        case Stick::ResetFromF1: harness.deliver(pageEvent(harness, kKeyMenuId, QvifEvent::kReset, 0)); break;
    }
    const std::vector<QvifKey> want = c.sent();
    const std::vector<qv::SentRecord>& sent = harness.requests();
    ASSERT_EQ(sent.size(), want.size());
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].bytes, bytesOf(want[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Table, KeyJoystick, testing::ValuesIn(kStickCases), CaseName());

// The sums stop at the ends of the 16-bit fields instead of wrapping round
// to the opposite edge.
TEST_F(Key, JoystickSumsStopAtTheInt16Ends) {
    keyPage();
    // Group 3 with pattern 7 selects the flying key, the one position here that has a size, so
    // both the move and the twist have something to steer.
    engineSets("QvifKey.keyPatternGroup", "3");
    engineSets("QvifKey.keyPattern", "7");
    engineSets("QvifKey.flyingPosition", "32760 -32760");
    engineSets("QvifKey.flyingSize", "32760");
    harness.clearRequests();
    // Sums are 32760 + 100 = 32860, held at 32767, and -32760 - 100 = -32860, held at -32768. The
    // twist after it adds 100 to the size and stops at 32767 too.
    ASSERT_TRUE(harness.joystickMove(100, 100));
    ASSERT_TRUE(harness.joystickTwist(100));
    const std::vector<QvifKey> sent = harness.requestsOf<QvifKey>();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].flyingPosition.x, 32767);
    EXPECT_EQ(sent[0].flyingPosition.y, -32768);
    EXPECT_EQ(sent[1].flyingSize, 32767);
}

// The widget moves only when the engine reports the new position, and the
// event still reaches the page.
TEST_F(Key, TheReportMovesTheWidget) {
    QvtkPage& page = keyPage();
    engineSets("QvifKey.keyPatternGroup", "1");
    engineSets("QvifKey.keyPattern", "5");
    // Group 1 with pattern 5 opens the wipe position. From 0 the move gives x = 250, shown as
    // "2.50", and y = 0 - (-100) = 100, shown as "1.00".
    ASSERT_TRUE(harness.joystickMove(250, -100));
    EXPECT_EQ(harness.stored<QvifKey>().wipePosition.x, 250);
    EXPECT_EQ(probe::text(menu(page, kWipePosition), 0), "2.50");
    EXPECT_EQ(probe::text(menu(page, kWipePosition), 1), "1.00");
}

TEST_F(Key, ChromaKeyPageLeavesTheKeyPositionsAlone) {
    engineSets("QvifKey.keyPatternGroup", "0");
    // Group 0 with pattern 4 would let the stick move the wipe on the Key page. That no key
    // request appears is therefore due to the page shown, not to a pattern without a position.
    engineSets("QvifKey.keyPattern", "4");
    chromaKeyPage();
    harness.clearRequests();
    ASSERT_TRUE(harness.joystickMove(5, 5));
    // Counts key records only, so a request for some other record would not fail the test.
    EXPECT_TRUE(harness.requestsOf<QvifKey>().empty());
}

}  // namespace
