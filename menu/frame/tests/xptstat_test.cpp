/*
 * Checks the crosspoint status page by delivering records and key events to a running menu app and
 * then searching the drawing calls the page made. The fixture opens the page and clears the state
 * left in the app; its helpers then each deliver one record or key event, and frame() turns the
 * highlighted rectangles back into a block and column. Early tests look for single strings and
 * bars. The later ones rebuild the complete list of rectangles and compare it with the drawn one,
 * so an extra or missing box fails as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <iterator>
#include <tuple>
#include <vector>
#include <utility>

#include "MenuAppTest.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_xpt_assign.h"

namespace {

using namespace menuapp_test;

constexpr int kXptStatusMenu = 25;

class CrosspointStatus : public testing::Test {
protected:
    // The menu must be open before the releases go out, because key() stamps each event with the
    // page id of the open menu. The 36 releases cover columns 0 to 11 of all three rows.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startApps(harness));
        ASSERT_TRUE(harness.openMenu(kXptStatusMenu));
        // The app object is static: start from nothing held and no shifts,
        // whatever a test before this one in the process left.
        harness.deliver(QvifConfig{});
        harness.deliver(QvifBus{});
        harness.deliver(QvifXptAssign{});
        for (int row : {100, 200, 300})
            for (int k = 0; k < 12; ++k) key(row + k, QvifKeyEvent::kReleased);
    }
    // Key numbers are the row's hundred plus the column: 100 to 111 for row A, 200 to 211 for row
    // B, 300 to 311 for row C. 205 is thus row B, column 5.
    void key(int k, uint8_t kind = QvifKeyEvent::kPressed) {
        QvifKeyEvent e;
        e.kind = kind;
        e.key = int16_t(k);
        e.pageId = pageIdOf(harness, kXptStatusMenu).value_or(0xff);
        harness.deliver(e);
    }
    // Each call sends a whole new bus record, so a second call for another row replaces the first
    // row's flag instead of adding to it. The crosspoint shift travels in a separate record and
    // can be combined with this one.
    void rowShift(int row, uint8_t on) {
        QvifBus bus;
        bus.rowShift[row] = on;
        harness.deliver(bus);
    }
    void xptShift(uint8_t on) {
        QvifConfig config;
        config.xptShift = on;
        harness.deliver(config);
    }
    void assignShift(uint8_t shift) {
        QvifXptAssign record;
        record.shift = shift;
        harness.deliver(record);
    }
    // The block (0: XPT1-12, 1: XPT13-24) and column of the drawn frame, or
    // {-1, -1} when none is drawn.
    std::pair<int, int> frame() {
        const QvtkDrawing d = shownDrawing();
        for (int b = 0; b < 2; ++b)
            for (int k = 0; k < 12; ++k) {
                // Neighbouring frames share a shape: the right bar for column k sits exactly where
                // the left bar for column k + 1 would. Scanning columns upwards meets the left bar
                // first, so the column returned is the right one. A frame on column 5 has bars at
                // x 366 and 424, and 366 is found first.
                const int i = findRectangle(d, 76 + 58 * k, 324 - 84 * b, 3, -65);
                if (i < 0 || colourAt(d, i) != kHighlight) continue;
                // The other three bars are checked by geometry only. A missing one fails the test,
                // yet the position is still returned.
                EXPECT_GE(findRectangle(d, 76 + 58 * (k + 1), 324 - 84 * b, 3, -65), 0);
                EXPECT_GE(findRectangle(d, 76 + 58 * k, 324 - 84 * b, 58, -3), 0);
                EXPECT_GE(findRectangle(d, 76 + 58 * k, 262 - 84 * b, 58, -3), 0);
                return {b, k};
            }
        return {-1, -1};
    }

    qv::Harness harness;
};

// Slots 0 to 11 fill block 0 and 12 to 23 fill block 1, 84 lower. Slot 20 is therefore column 8 of
// block 1: its name is expected at y 267.5 - 84 = 183.5 and its number, 21, at 298 - 84 = 214.
TEST_F(CrosspointStatus, TableShowsNumbersAndShortNames) {
    QvifXptAssign record;
    record.xpt[0] = 32;
    record.xpt[5] = 45;   // no short name
    record.xpt[20] = 66;
    record.xpt[23] = 99;
    harness.deliver(record);

    const QvtkDrawing d = shownDrawing();
    EXPECT_EQ(colourAt(d, findString(d, "CROSS POINT ASSIGN", 6, 453)), grey(0.8));
    EXPECT_EQ(colourAt(d, findRectangle(d, 0, 480, 800, -27)), grey(0.2));
    EXPECT_GE(findRectangle(d, 800, 0, -6, 480), 0);
    EXPECT_GE(findRectangle(d, 15, 246, 770, -7), 0);  // block 1's upper bar
    EXPECT_GE(findRectangle(d, 77 + 58 * 11, 330, 1, -68), 0);
    EXPECT_GE(findRectangle(d, 80 + 58 * 3, 208.5, 52, 1), 0);
    EXPECT_GE(findString(d, "XPT:", 26, 298), 0);
    EXPECT_GE(findString(d, "SIG:", 26, 183.5), 0);

    const int in1 = findString(d, "IN1", 107, 267.5);
    ASSERT_GE(in1, 0);
    EXPECT_EQ(colourAt(d, in1), grey(0.8));
    EXPECT_EQ(alignmentAt(d, in1), 1);
    EXPECT_GE(findString(d, "1", 107, 298), 0);
    EXPECT_GE(findString(d, "", 107 + 58 * 5, 267.5), 0);
    EXPECT_GE(findString(d, "KOUT", 107 + 58 * 8, 183.5), 0);
    EXPECT_GE(findString(d, "21", 107 + 58 * 8, 214), 0);
    EXPECT_GE(findString(d, "AUX4", 107 + 58 * 11, 183.5), 0);
    EXPECT_EQ(frame(), std::make_pair(-1, -1));
}

TEST_F(CrosspointStatus, EverySignalShowsItsShortName) {
    const std::pair<int, const char*> kNames[] = {
        {32, "IN1"},  {33, "IN2"},  {34, "IN3"},  {35, "IN4"},  {36, "IN5"},  {37, "IN6"},  {38, "IN7"},
        {39, "IN8"},  {40, "DVI"},  {41, "A1"},   {42, "A2"},   {43, "B1"},   {44, "B2"},   {48, "CBAR"},
        {49, "CBD1"}, {50, "CBD2"}, {51, "BLK"},  {56, "ST1V"}, {57, "ST1K"}, {58, "ST2V"}, {59, "ST2K"},
        {60, "CL1V"}, {61, "CL1K"}, {62, "CL2V"}, {63, "CL2K"}, {66, "KOUT"}, {67, "CLN"},  {69, "MPV"},
        {70, "LRmk"}, {73, "None"}, {96, "AUX1"}, {97, "AUX2"}, {98, "AUX3"}, {99, "AUX4"}, {0, ""},
    };
    // A record holds 24 slots and the table has 35 entries, so two records are needed: 24 entries,
    // then 11. Entry 24 (signal 63) lands in slot 0 of the second record.
    for (size_t first = 0; first < std::size(kNames); first += 24) {
        QvifXptAssign record;
        const size_t n = std::min<size_t>(24, std::size(kNames) - first);
        for (size_t i = 0; i < n; ++i) record.xpt[i] = uint8_t(kNames[first + i].first);
        harness.deliver(record);
        const QvtkDrawing d = shownDrawing();
        for (size_t i = 0; i < n; ++i) {
            const double x = 107 + 58 * double(i % 12);
            const double y = 267.5 - 84 * double(i / 12);
            const int at = findString(d, kNames[first + i].second, x, y);
            EXPECT_GE(at, 0) << "signal " << kNames[first + i].first;
            // The guard keeps a failed search, which gives a negative index, from being used to
            // index the call list.
            if (at >= 0) {
                EXPECT_EQ(d.calls[size_t(at)].a[2], 60);
            }
        }
    }
}

TEST_F(CrosspointStatus, RowShiftAloneHoldsTheShiftedLayer) {
    rowShift(QvifBus::kRowB, 1);
    key(205);
    EXPECT_EQ(frame(), std::make_pair(1, 5));  // XPT18
    key(205, QvifKeyEvent::kReleased);
    EXPECT_EQ(frame(), std::make_pair(-1, -1));
}

TEST_F(CrosspointStatus, CrosspointShiftAloneHoldsTheShiftedLayer) {
    xptShift(1);
    key(302);
    EXPECT_EQ(frame(), std::make_pair(1, 2));
}

TEST_F(CrosspointStatus, BothShiftsCancelOut) {
    xptShift(1);
    rowShift(QvifBus::kRowB, 1);
    key(205);
    EXPECT_EQ(frame(), std::make_pair(0, 5));  // XPT6
}

// The shifted layer takes exactly one flag at 1 and the other at 0; any
// other value counts as neither.
struct LayerCase {
    const char* name;
    uint8_t xptShift;
    uint8_t rowFlag;
    int block;  // of the frame around key 205's column
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failures in place
// of raw bytes.
void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class ShiftedLayer : public CrosspointStatus, public testing::WithParamInterface<LayerCase> {};

TEST_P(ShiftedLayer, TakesExactlyOneFlagAtOneAndTheOtherAtZero) {
    const LayerCase& c = GetParam();
    xptShift(c.xptShift);
    rowShift(QvifBus::kRowB, c.rowFlag);
    key(205);
    EXPECT_EQ(frame(), std::make_pair(c.block, 5));
}

// The cases with 2 and 255 rule out looser rules. Testing the flags for inequality would shift 1
// with 2, testing for non-zero would shift 0 with 2, and looking at the lowest bit alone would
// shift 0 with 255.
const LayerCase kLayers[] = {
    {"NeitherIsPlain", 0, 0, 0},         {"RowOnlyIsShifted", 0, 1, 1},
    {"CrosspointOnlyIsShifted", 1, 0, 1}, {"BothArePlain", 1, 1, 0},
    {"RowTwoIsPlain", 0, 2, 0},          {"CrosspointTwoIsPlain", 2, 0, 0},
    {"RowTwoWithCrosspointOneIsPlain", 1, 2, 0}, {"CrosspointTwoWithRowOneIsPlain", 2, 1, 0},
    {"RowAllBitsIsPlain", 0, 255, 0},
};
INSTANTIATE_TEST_SUITE_P(Flags, ShiftedLayer, testing::ValuesIn(kLayers),
                         [](const testing::TestParamInfo<LayerCase>& c) { return c.param.name; });

// Key 201 has to be released before 101 is pressed: both are in column 1, and a plain key held
// there would keep the frame on block 0.
TEST_F(CrosspointStatus, EachRowReadsItsOwnShiftFlag) {
    rowShift(QvifBus::kRowA, 1);
    key(201);
    EXPECT_EQ(frame(), std::make_pair(0, 1));
    key(201, QvifKeyEvent::kReleased);
    key(101);
    EXPECT_EQ(frame(), std::make_pair(1, 1));
}

// The lowest column wins, whatever the row or the order of pressing: 107 goes down first, but 303
// gets the frame.
TEST_F(CrosspointStatus, TheFirstHeldColumnIsFramed) {
    key(107);
    key(303);
    EXPECT_EQ(frame(), std::make_pair(0, 3));
}

TEST_F(CrosspointStatus, APlainKeyInTheColumnPutsTheFrameOnThePlainLayer) {
    rowShift(QvifBus::kRowC, 1);
    key(304);  // shifted
    key(104);  // plain
    EXPECT_EQ(frame(), std::make_pair(0, 4));
}

// Key 111 stays held to the end, so the last check also shows that a held shift key does not hide
// the frame of another column.
TEST_F(CrosspointStatus, RightShiftMakesTheLastKeyTheShiftKey) {
    assignShift(1);
    key(111);
    EXPECT_EQ(frame(), std::make_pair(-1, -1));
    const QvtkDrawing d = shownDrawing();
    EXPECT_GE(findString(d, "SHFT", 107 + 58 * 11, 267.5), 0);
    EXPECT_GE(findString(d, "SHFT", 107 + 58 * 11, 183.5), 0);
    EXPECT_EQ(countStrings(d, "SHFT"), 2);
    key(100);
    EXPECT_EQ(frame(), std::make_pair(0, 0));
}

TEST_F(CrosspointStatus, LeftShiftMakesTheFirstKeyTheShiftKey) {
    assignShift(2);
    key(300);
    EXPECT_EQ(frame(), std::make_pair(-1, -1));
    const QvtkDrawing d = shownDrawing();
    EXPECT_GE(findString(d, "SHFT", 107, 267.5), 0);
    EXPECT_GE(findString(d, "SHFT", 107, 183.5), 0);
}

// The key numbers lie just outside the rows or between them: 99 is below row A's first key, 112
// follows its last, and 312 follows row C's last.
TEST_F(CrosspointStatus, OtherKindsAndKeysChangeNothing) {
    key(205, 1);
    key(150);
    key(112);
    key(99);
    key(312);
    EXPECT_EQ(frame(), std::make_pair(-1, -1));
}

}  // namespace

namespace {

// Looks at the rendered screen instead of the recorded calls, so it also covers the repaint after
// each event.
TEST_F(CrosspointStatus, TheScreenFollowsTheHeldKeyAndTheReports) {
    key(103);
    EXPECT_NE(harness.screenSvg().find("rgb(247,204,0)"), std::string::npos);
    key(103, QvifKeyEvent::kReleased);
    EXPECT_EQ(harness.screenSvg().find("rgb(247,204,0)"), std::string::npos);
    QvifXptAssign record;
    record.xpt[7] = 67;
    harness.deliver(record);
    EXPECT_NE(harness.screenSvg().find(">CLN<"), std::string::npos);
}

}  // namespace

namespace {

// Width and height keep the sign they were drawn with. A negative extent runs towards smaller
// coordinates, so x 800 with width -6 covers 794 to 800.
struct Box {
    double x, y, w, h;
    QvtkColor colour;
    auto operator<=>(const Box& o) const {
        return std::tie(x, y, w, h, colour.r, colour.g, colour.b, colour.a) <=>
               std::tie(o.x, o.y, o.w, o.h, o.colour.r, o.colour.g, o.colour.b, o.colour.a);
    }
    // Needed for comparing vectors of boxes, since a hand-written <=> does not supply ==. Exact
    // comparison of the coordinates works because the expected ones are whole numbers or halves,
    // which a double holds exactly.
    bool operator==(const Box& o) const { return (*this <=> o) == 0; }
};
void PrintTo(const Box& b, std::ostream* out) {
    *out << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ") grey " << b.colour.r;
}

// Sorting makes the comparison independent of drawing order, while duplicates stay in the list and
// still count.
std::vector<Box> drawnBoxes(const QvtkDrawing& d) {
    std::vector<Box> boxes;
    for (size_t i = 0; i < d.calls.size(); ++i) {
        const QvtkPaintCall& c = d.calls[i];
        if (c.op == QvtkPaintCall::Op::Rectangle)
            boxes.push_back({c.a[0], c.a[1], c.a[2], c.a[3], colourAt(d, int(i))});
    }
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

// The frame, and the bars, boxes, separators and rules of both blocks.
std::vector<Box> tableBoxes() {
    const QvtkColor dark = grey(0.2);
    std::vector<Box> boxes = {{0, 480, 800, -27, dark}, {0, 0, 800, 6, dark}, {0, 0, 6, 480, dark},
                              {800, 0, -6, 480, dark}};
    // Each block adds 4 bars and 12 pairs of separator and rule, 28 boxes; with the 4 of the outer
    // frame the table has 60.
    for (int b = 0; b < 2; ++b) {
        const double top = 330 - 84 * b;
        boxes.insert(boxes.end(), {{15, top, 770, -7, dark}, {15, 262.0 - 84 * b, 770, -7, dark},
                                   {15, top, 62, -68, dark}, {785, top, -12, -68, dark}});
        for (int i = 0; i < 12; ++i) {
            boxes.push_back({77.0 + 58 * i, top, 1, -68, dark});
            boxes.push_back({80.0 + 58 * i, 292.5 - 84 * b, 52, 1, dark});
        }
    }
    return boxes;
}

// When key is 0, block and column are not read and no highlight is expected.
struct HeldKey {
    const char* name;
    int key;     // 0: none
    int rowB;    // row B's shift flag
    int block;   // of the frame
    int column;
};
void PrintTo(const HeldKey& h, std::ostream* out) { *out << h.name; }

class CrosspointBoxes : public CrosspointStatus, public testing::WithParamInterface<HeldKey> {};

TEST_P(CrosspointBoxes, AreDrawnWhereTheTableSays) {
    const HeldKey& held = GetParam();
    rowShift(1, uint8_t(held.rowB));
    if (held.key) key(held.key);
    std::vector<Box> want = tableBoxes();
    if (held.key) {
        const int k = held.column;
        const double top = 324 - 84 * held.block;
        // For key 205 on the shifted layer, column 5 of block 1, the side bars start at x 366 and
        // 424 and run from y 240 down to 175. The lower bar starts at 178 and is 3 high, so it
        // ends at 175 too.
        want.insert(want.end(), {{76.0 + 58 * k, top, 3, -65, kHighlight},
                                 {76.0 + 58 * (k + 1), top, 3, -65, kHighlight},
                                 {76.0 + 58 * k, top, 58, -3, kHighlight},
                                 {76.0 + 58 * k, 262.0 - 84 * held.block, 58, -3, kHighlight}});
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(drawnBoxes(shownDrawing()), want);
}

// The cases take both end columns, where a frame is closest to the table's side boxes, and one key
// from each row.
INSTANTIATE_TEST_SUITE_P(Keys, CrosspointBoxes,
                         testing::Values(HeldKey{"NoKey", 0, 0, 0, 0}, HeldKey{"FirstColumn", 100, 0, 0, 0},
                                         HeldKey{"LastColumn", 311, 0, 0, 11},
                                         HeldKey{"ShiftedLayer", 205, 1, 1, 5}),
                         [](const testing::TestParamInfo<HeldKey>& c) { return std::string(c.param.name); });

}  // namespace
