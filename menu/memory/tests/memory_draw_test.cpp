// The register lists and the event timelines, checked on the painter calls
// they record.
#include "MemoryFixture.h"

namespace {

using namespace memory_test;
using Op = QvtkPaintCall::Op;

// Seven column titles and four SEL and XPT pairs make fifteen texts, so the row texts of a
// recorded page start at index 15.
const std::vector<std::string> kHeader = {"No.", "Name", "EVENT", "BKGD", "Key", "PinP1", "PinP2", "SEL", "XPT",
                                          "SEL", "XPT", "SEL",   "XPT",  "SEL", "XPT"};

class Drawings : public MemoryApp {
protected:
    // The list shows the pad's page, as the engine reports it.
    void reportShotPage(int padPage) { console("set QvifShotMemory.padPage " + std::to_string(padPage)); }
};

TEST_F(Drawings, AnEmptyPageShowsTheHeaderAndTheRowNumbers) {
    QvtkPage& page = shot();
    std::vector<std::string> want = kHeader;
    // An empty register paints nothing but its label. The label counts pages from 1 where the
    // record counts from 0, so pad page 0 reads "1-1" to "1-10".
    for (int j = 1; j <= 10; ++j) want.push_back("1-" + std::to_string(j));
    const auto& calls = probe::paintCalls(*page.ownerDraw());
    EXPECT_EQ(texts(calls), want);
    // No highlight without a recalled register.
    EXPECT_TRUE(rectanglesIn(calls, 0.97, 0.8, 0).empty());
}

TEST_F(Drawings, AStoredRegisterShowsItsNameEventsAndFlags) {
    // Stored with KEY and PinP2 left out and the crosspoints of KEY and PinP2 disabled.
    console("set QvifShotMemory.storeSelect.flag[1] 0");
    console("set QvifShotMemory.storeSelect.flag[3] 0");
    // The two flag sets read in opposite senses: storeSelect 0 shows as "Off", xptDisable 1 shows
    // as "DSBL". All four are set before the store, because the row shows the flags the register
    // was stored with.
    console("set QvifShotMemory.xptDisable.flag[1] 1");
    console("set QvifShotMemory.xptDisable.flag[3] 1");
    console("memory store shot 23 Opening");
    console("memory store shot 31 Other");
    reportShotPage(2);
    QvtkPage& page = shot();
    const auto& calls = probe::paintCalls(*page.ownerDraw());
    const auto shownTexts = texts(calls);
    // This also guards the range below, which ends at 15 + 2 + 11 = 28 and would run past the end
    // of a shorter list.
    ASSERT_GE(shownTexts.size(), 15u + 13u);
    // Register 23 is row 3 of pad page 2. Its texts follow the 15 of the header and the lone
    // labels of the empty rows 1 and 2. They are 11: label, name, event count and four flag pairs.
    const std::vector<std::string> rowThree(shownTexts.begin() + 15 + 2, shownTexts.begin() + 15 + 2 + 11);
    EXPECT_EQ(rowThree, (std::vector<std::string>{"3-3", "Opening", "0", "On", "ENBL", "Off", "DSBL", "On", "ENBL",
                                                  "Off", "DSBL"}));
    const QvtkPaintCall* name = textCall(calls, "Opening");
    ASSERT_NE(name, nullptr);
    // The second value is y, which falls by 20 from row to row: (10 - 3) * 20 = 140 here, and 0
    // for row 10 below.
    EXPECT_EQ(std::vector<double>(name->a, name->a + 4), (std::vector<double>{115, 140, 130, 20}));
    EXPECT_EQ(textCall(calls, "Other"), nullptr);  // on page 4
    ASSERT_NE(textCall(calls, "3-10"), nullptr);
    EXPECT_EQ(textCall(calls, "3-10")->a[1], 0);
}

TEST_F(Drawings, TheEventListCountsTheEventsOfAStoredRegister) {
    // The timeline has to exist before the store, which takes its four events into register 1.
    // That is the first row, so its y is (10 - 1) * 20 = 180.
    console("memory timeline 30 30 30 30");
    console("memory store event 1 Show");
    const auto& calls = probe::paintCalls(*event().ownerDraw());
    ASSERT_NE(textCall(calls, "Show"), nullptr);
    const QvtkPaintCall* events = textCall(calls, "4");
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->a[0], 210);
    EXPECT_EQ(events->a[1], 180);
}

TEST_F(Drawings, TheRecalledRegisterIsHighlightedOnItsPageOnly) {
    console("memory store shot 14 Recall");
    // Reported before the key press, since a key names a register only together with the page: 1 *
    // 10 + 4 = 14.
    reportShotPage(1);
    ASSERT_TRUE(harness.openMenu(kShotPadMenuId));
    ASSERT_TRUE(harness.padKey(16));
    ASSERT_TRUE(harness.padKey(4));  // register 14: page 1, row 3
    QvtkPage& page = shot();
    // Four thin rectangles frame the row. Register 14 is the fourth row, labelled "2-4", so the
    // frame runs from y (10 - 4) * 20 = 120 to 140.
    EXPECT_EQ(rectanglesIn(probe::paintCalls(*page.ownerDraw()), 0.97, 0.8, 0),
              (std::vector<std::vector<double>>{{0, 140, 800, 2}, {0, 120, 800, 2}, {0, 140, 3, -20}, {800, 140, -2, -20}}));
    // Nothing is recalled in between. Only the page changes, and the highlight must go with it.
    reportShotPage(2);
    EXPECT_TRUE(rectanglesIn(probe::paintCalls(*page.ownerDraw()), 0.97, 0.8, 0).empty());
}

// ---- timelines ----

class Timelines : public Drawings {
protected:
    // Events are separated by blanks. Each begins with its length in frames, and further values
    // may follow after slashes.
    void setTimeline(const std::string& events) { console("memory timeline " + events); }
    // EDIT mode with the view; memPvwMode 1 runs on PGM.
    QvtkOwnerDraw& editing(uint8_t view, uint32_t total, uint32_t time, uint8_t event, uint8_t memPvwMode = 1) {
        // Starting from the engine's record keeps the timeline set before. The event duration is
        // 30 for every caller, whatever the timeline says.
        QvifEventMemory r = harness.stored<QvifEventMemory>();
        r.editMode = 1;
        r.timelineView = view;
        r.totalDuration = total;
        r.eventDuration = 30;
        r.currentTime = time;
        r.currentEvent = event;
        r.memPvwMode = memPvwMode;
        harness.deliver(r);
        // Fetched after the report, because editMode and timelineView decide which drawing the
        // page holds.
        return *event_page().ownerDraw();
    }
    // Inside editing() the parameter "event" hides the fixture's event(), so the page is reached
    // under this second name.
    QvtkPage& event_page() { return event(); }
};

TEST_F(Timelines, WideMarkersSitAtEachEventsStart) {
    setTimeline("30 60/1 90");
    const auto& calls = probe::paintCalls(editing(1, 180, 30, 1));
    // The wide bar is 760 long and starts at x 21, so frame 30 of 180 lies at 21 + 126.67 =
    // 147.67.
    const double perFrame = 760.0 / 180.0;
    const auto green = rectanglesIn(calls, 0, 0.8, 0);
    // The bars, then the PGM and MEM-PVW markers of each event.
    ASSERT_GE(green.size(), 2u);
    EXPECT_EQ(green[0], (std::vector<double>{21, 58, 760, -6}));
    // The MEM-PVW bar lies 102 above the PGM bar in y, and so do its cursor and marks in the tests
    // below.
    EXPECT_EQ(green[1], (std::vector<double>{21, 160, 760, -6}));
    const auto yellow = rectanglesIn(calls, 0.97, 0.8, 0);
    // The cursor at frame 30, then the PGM ticks of event 2, which starts there.
    ASSERT_EQ(yellow.size(), 3u);
    EXPECT_NEAR(yellow[0][0], 21 + 30 * perFrame, 1e-9);
    EXPECT_EQ(yellow[0][1], 66);
    EXPECT_NEAR(yellow[1][0], 21 + 30 * perFrame - 2, 1e-9);
    EXPECT_EQ(yellow[1][1], 49);
    const auto red = rectanglesIn(calls, 0.8, 0, 0);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_NEAR(red[0][2], 30 * perFrame, 1e-9);
    // The event index counts from 0 and the text from 1, so index 1 reads 02. The times are at 30
    // frames a second: 180 frames are 6 seconds.
    EXPECT_NE(textCall(calls, "EVENT:02/03"), nullptr);
    EXPECT_NE(textCall(calls, "CURRENT TIME:00m01s00f"), nullptr);
    EXPECT_NE(textCall(calls, "TOTAL DURATION:00m06s00f"), nullptr);
    EXPECT_NE(textCall(calls, "EVENT:00/03"), nullptr);  // MEM-PVW side
}

TEST_F(Timelines, WithoutATotalDurationTheBarsAreMissingAndMarkersStack) {
    setTimeline("30 60");
    // A total of 0 gives no scale to place anything by, so each marker has to stay within 4 of the
    // bar's start.
    const auto& calls = probe::paintCalls(editing(1, 0, 0, 0));
    EXPECT_TRUE(rectanglesIn(calls, 0.8, 0, 0).empty());
    for (const auto& r : rectanglesIn(calls, 0, 0.8, 0)) EXPECT_LE(r[0], 21 + 4) << r[0];
}

TEST_F(Timelines, NormalWithFortyEventsShowsTheLastThirtyTwoAroundEvent35) {
    std::string events;
    for (int k = 0; k < 40; ++k) events += " 10";
    setTimeline(events);
    // Event 35 (index 34) starts at frame 340; the window starts at event 9 (frame 80).
    const auto& calls = probe::paintCalls(editing(0, 400, 340, 34));
    EXPECT_EQ(editing(0, 400, 340, 34).style(), 1);
    // The 32 events left in the window cover frames 80 to 400, which is 320 frames on a bar 360
    // long.
    const double perFrame = 360.0 / 320.0;
    const auto yellow = rectanglesIn(calls, 0.97, 0.8, 0);
    ASSERT_GE(yellow.size(), 2u);
    EXPECT_NEAR(yellow[0][0], 21 + (340 - 80) * perFrame, 1e-9);
    // Markers: the 32 of the window, on both bars, each four rectangles.
    const auto green = rectanglesIn(calls, 0, 0.8, 0);
    // That makes 2 + 256 - 4 = 254. The 4 taken off belong to the current event's marker on the
    // PGM bar, which is yellow.
    EXPECT_EQ(green.size(), 2 + 32 * 2 * 4 - 4);
    EXPECT_NE(textCall(calls, "EVENT:35/40"), nullptr);
}

TEST_F(Timelines, OnMemPvwTheEventDurationReadsZero) {
    setTimeline("30");
    // The last argument 0 selects MEM-PVW. The record still says 30 for the event duration, yet
    // the text reads zero.
    const auto& calls = probe::paintCalls(editing(1, 30, 15, 0, 0));
    EXPECT_NE(textCall(calls, "EVENT DURATION:00m00s00f"), nullptr);
    const auto yellow = rectanglesIn(calls, 0.97, 0.8, 0);
    ASSERT_FALSE(yellow.empty());
    // The cursor has moved to the MEM-PVW bar; on PGM its y is 66.
    EXPECT_EQ(yellow[0][1], 168);
}

TEST_F(Timelines, ATimePastTheEndStaysOnTheBar) {
    setTimeline("30");
    // Time 90 is three times the total of 30. Unclamped, the red part would be 2280 long instead
    // of 760.
    const auto& calls = probe::paintCalls(editing(1, 30, 90, 0));
    const auto red = rectanglesIn(calls, 0.8, 0, 0);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_EQ(red[0][2], 760);
    EXPECT_EQ(rectanglesIn(calls, 0.97, 0.8, 0).at(0)[0], 21 + 760);
}

TEST_F(Timelines, PauseAndClipMarksAreDrawnOnBothBars) {
    setTimeline("30/0/1/1");
    const auto& calls = probe::paintCalls(editing(1, 30, 0, 0));
    const auto grey = rectanglesIn(calls, 0.8, 0.8, 0.8);
    // Five rectangles for each bar, the MEM-PVW ones first, which is why index 5 begins the PGM
    // group.
    EXPECT_EQ(grey.size(), 10u);
    EXPECT_EQ(grey[0], (std::vector<double>{19, 182, 4, -1}));
    EXPECT_EQ(grey[5], (std::vector<double>{19, 80, 4, -1}));
}

}  // namespace
