// The key app's start-up, its QvifSystem resend chain, the routing of its
// page events and what both pages show before any report.
#include "KeyFixture.h"
#include "PageIds.h"
#include "QvtkOwnerDraw.h"
#include "SharedRecords.h"
#include "function_list.h"
#include "qvif_config.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

namespace {

using namespace key_test;

TEST_F(Key, RegistersBothPages) {
    // Both counts are asserted before pages()[0] and pages()[1] are read.
    ASSERT_EQ(AppRegister::count, 1);
    ASSERT_EQ(harness.pages().size(), 2u);
    EXPECT_EQ(harness.pages()[0].name, "Key");
    EXPECT_EQ(harness.pages()[0].menuId, 2);
    // This is the name given at registration. The page object itself is called "Chroma Key", which
    // the start-up test further down checks.
    EXPECT_EQ(harness.pages()[1].name, "ChrKey");
    EXPECT_EQ(harness.pages()[1].menuId, 3);
    // Local ids follow the order of registration. The events in the tests below address the pages
    // by them, 0 for Key and 1 for Chroma Key, so swapping the registrations would misroute those
    // events.
    EXPECT_EQ(fromGlobalId(harness.pages()[0].pageId).localId, 0);
    EXPECT_EQ(fromGlobalId(harness.pages()[1].pageId).localId, 1);
}

TEST_F(Key, ReportsVersionEntry3) {
    const std::vector<QvifSystem> sent = harness.requestsOf<QvifSystem>();
    ASSERT_FALSE(sent.empty());
    const QvifSystem want = versionRequest(3);
    EXPECT_EQ(bytesOf(sent.front()), bytesOf(want));
    // The version request must be the first request of any kind, not merely the first QvifSystem
    // one.
    EXPECT_EQ(harness.requests().front().kind, QvifSystem::wireKind);
}

TEST_F(Key, InstallsItsHandlersAndASecondTimer) {
    EXPECT_TRUE(handledBy<QvifKey>(0));
    EXPECT_TRUE(handledBy<QvifBkgd>(0));
    EXPECT_TRUE(handledBy<QvifTime>(0));
    EXPECT_TRUE(handledBy<QvifSystem>(0));
    EXPECT_TRUE(handledBy<QvifConfig>(0));
    EXPECT_TRUE(handledBy<QvifBus>(0));
    EXPECT_TRUE(handledBy<QvifXptAssign>(0));
    EXPECT_TRUE(handledBy<QvifUserButtonFunctionList>(0));
    EXPECT_TRUE(handledBy<QvifChromaKey>(0));
    EXPECT_TRUE(handledBy<QvifEvent>(0));
    EXPECT_TRUE(handledBy<QvifKeyEvent>(0));
    // These two kinds must have no handler. Without such checks the test would also pass for an
    // app that handles every kind.
    EXPECT_FALSE(handledBy<QvifCbgd>(0));
    EXPECT_FALSE(handledBy<QvifPinP>(0));
    EXPECT_NE(AppRegister::apps[0]->timerHandler(), nullptr);
    EXPECT_EQ(AppRegister::apps[0]->timerPeriod, 1000);
}

// Both pages show the one status drawing, which hears of the forwarded kinds.
TEST_F(Key, BothPagesShareTheStatusDrawing) {
    QvtkOwnerDraw* draw = keyPage().ownerDraw();
    ASSERT_NE(draw, nullptr);
    // Compares pointers: two equal drawings, one per page, would not do, because a forwarded
    // record would then have to reach both.
    EXPECT_EQ(chromaKeyPage().ownerDraw(), draw);
    auto* status = dynamic_cast<QvtkDefaultOwnerDraw*>(draw);
    // The pointer cast gives null for another type of drawing, and status is dereferenced below.
    ASSERT_NE(status, nullptr);
    // One record of each forwarded kind is passed in. The key record is a default one rather than
    // a plain QvifKey{}.
    expectForwarded(harness, *status, defaultKey(), QvifBkgd{}, QvifTime{}, QvifSystem{}, QvifConfig{}, QvifBus{},
                    QvifXptAssign{}, QvifUserButtonFunctionList{});
    // The app does handle chroma key reports, as the handler test shows, but must not pass them on
    // to the drawing.
    EXPECT_EQ(statusUpdates(*status, QvifChromaKey::wireKind), 0ul);
}

TEST_F(Key, SystemReportIsCachedThenBothRecordsAreAskedFor) {
    // Drops what start-up has sent, so that the two entries checked below come from this report.
    harness.clearRequests();
    const size_t batchesBefore = harness.batches();
    QvifSystem s;
    s.format = 5;
    s.hPhase = -12;
    harness.deliver(s);

    // Compares the whole cached record, so a cache that took over just some of the fields fails.
    // The two values set above keep the report from being a plain record.
    EXPECT_EQ(bytesOf(systemRecord()), bytesOf(s));
    const std::vector<qv::SentRecord>& sent = harness.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, QvifKey::wireKind);
    // A plain record without mask bits asks for the current values and changes none.
    EXPECT_EQ(sent[0].bytes, bytesOf(QvifKey{}));
    EXPECT_EQ(sent[1].kind, QvifChromaKey::wireKind);
    EXPECT_EQ(sent[1].bytes, bytesOf(QvifChromaKey{}));
    EXPECT_EQ(sent[0].batch, sent[1].batch);
    // The equal batch numbers show that the two requests travel together, and the count shows that
    // no further flush took place.
    EXPECT_EQ(harness.batches(), batchesBefore + 1);
}

// The resent reports bring what the engine holds into both pages.
TEST_F(Key, ResentRecordsAreShown) {
    QvtkPage& chroma = chromaKeyPage();
    // Writes a single byte straight into the engine's stored record, which sends no report. The
    // page therefore still shows the old state, and the check before the system report proves it.
    harness.engine().stored(QvifKey::wireKind)[offsetof(QvifKey, keyType)] = QvifKey::kChroma;
    harness.engine().stored(QvifChromaKey::wireKind)[offsetof(QvifChromaKey, view)] = 3;
    EXPECT_FALSE(probe::enabled(menu(chroma, kAutoCompute), 0));
    // Sets off the whole chain: the app asks for both records, the engine reports what it holds,
    // and the page takes over the key type and the view.
    harness.deliver(QvifSystem{});
    EXPECT_TRUE(probe::enabled(menu(chroma, kAutoCompute), 0));
    EXPECT_EQ(probe::text(menu(chroma, kSample), 0), "FG");
}

TEST_F(Key, KeyEventsReachTheShownPage) {
    chromaKeyPage();
    // Done after opening the page, so that just the requests caused by the crosspoint would be
    // left to see.
    harness.clearRequests();
    ASSERT_TRUE(harness.crosspoint(205, true));
    // The harness must accept the crosspoint press, yet the shown page must send nothing for it.
    EXPECT_TRUE(harness.requests().empty());
    EXPECT_TRUE(QvtkPage::shown() != nullptr);
}

TEST_F(Key, PageEventsForOtherLocalPagesAreIgnored) {
    // With Chroma as the key type a joystick event would act on the sample area, so an event that
    // wrongly reached the Chroma Key page would show up as a request.
    engineShowsKeyType(QvifKey::kChroma);
    QvtkPage& shown = keyPage();
    harness.clearRequests();
    // The app registers local pages 0 and 1, so 2 is an id in its range that belongs to neither.
    const int id = toGlobalId(0, 2);
    // A negative id would wrap in the cast to uint8_t, -1 becoming 255, and the test would then
    // address some other page.
    ASSERT_GE(id, 0);
    QvifEvent e;
    e.pageId = uint8_t(id);
    for (uint8_t kind : {QvifEvent::kPageOpened, QvifEvent::kJoystickMove, QvifEvent::kReset, QvifEvent::kPageClosed}) {
        e.kind = kind;
        // A reset carries the joystick as its source; the other kinds get 10 in code, a non-zero
        // amount that a move would act on.
        e.code = kind == QvifEvent::kReset ? QvifEvent::kSourceJoystick : 10;
        harness.deliver(e);
    }
    EXPECT_TRUE(harness.requests().empty());
    // The close event for the other page must not close the one on screen.
    EXPECT_EQ(QvtkPage::shown(), &shown);
}

// ---- before the first report ----

// Started as menuapp starts, the engine's connect reports held back.
class KeyBeforeAnyReport : public BeforeAnyReport {
protected:
    // Takes the app's local page number and stores the global id, since that is what a page event
    // carries.
    QvifEvent event(uint8_t localPage, uint8_t kind, int16_t code = 0, int16_t value = 0) {
        QvifEvent e;
        e.kind = kind;
        e.pageId = uint8_t(toGlobalId(0, localPage));
        e.code = code;
        e.value = value;
        return e;
    }
    QvtkPage& openKeyPage(uint8_t localPage) { return openLocal(uint8_t(toGlobalId(0, localPage))); }
};

TEST_F(KeyBeforeAnyReport, KeyWidgetsStartFromTheDefaultRecord) {
    QvtkPage& page = openKeyPage(0);
    EXPECT_STREQ(page.name(), "Key");
    // The loop indexes the menus, the names and the wanted texts up to kKeyMenus without a bounds
    // check, so a new menu needs a row in both tables.
    ASSERT_EQ(page.submenus().size(), kKeyMenus);
    const auto& m = page.submenus();
    const std::vector<std::string> want[] = {
        {"Linear", "Chroma Off", "Bus", "Auto"},
        {"0.0", "100.0", "100.0", "Off"},
        {"0.0", "0.0", "100.0"},
        {"Off", "2", "0", "100%"},
        {"Color"},
        {"0.0", "0.0", "0.0"},
        {"Normal"},
        {"0.00", "0.00"},
        {"0.00", "0.00"},
        {"0.00", "0.00", "100.0"},
        {"Off", "100.0", "0.500", "0"},
        {"Off", "Off"},
        {"-25.00", "25.00", "-25.00", "25.00"},
        {"Key", "PinP1", "PinP2"},
    };
    const std::vector<std::string> names = {"Key",         "Adjust",      "Fill Matte", "Edge1",
                                            "Edge2",       "Edge Color",  "Transition", "WIPE\n  Position",
                                            "SQ Position", "Flying Key",  "3D Modify",  "Mask",
                                            "Mask Adjust", "Key Priority"};
    for (size_t i = 0; i < kKeyMenus; ++i) {
        EXPECT_EQ(m[i]->name(), names[i]);
        for (size_t pos = 0; pos < want[i].size(); ++pos)
            EXPECT_EQ(probe::text(*m[i], int(pos)), want[i][pos]) << m[i]->name() << " " << pos;
    }
    EXPECT_EQ(dynamic_cast<const QvtkColorMenu&>(*m[kFillMatte]).kind(), 0);
    EXPECT_EQ(dynamic_cast<const QvtkColorMenu&>(*m[kEdgeColor]).kind(), 7);
}

TEST_F(KeyBeforeAnyReport, ChromaKeyWidgetsStartFromTheDefaultRecord) {
    QvtkPage& page = openKeyPage(1);
    EXPECT_STREQ(page.name(), "Chroma Key");
    ASSERT_EQ(page.submenus().size(), kChromaKeyMenus);
    const auto& m = page.submenus();
    // std::nullopt marks a position that has no widget, which is a different result from a widget
    // with some text. Auto Compute, for instance, has widgets at 0 and 3 and none at 1 and 2.
    const std::vector<std::optional<std::string>> want[] = {
        {"", std::nullopt, std::nullopt, ""},
        {"Off", "0.0", std::nullopt, std::nullopt},
        {"Composite", "Select BG Color", std::nullopt, ""},
        {"0", "0", "0", std::nullopt},
    };
    const std::vector<std::string> names = {"Auto\n  Compute", "Adjust", "Sample", "Fine Tuning"};
    for (size_t i = 0; i < kChromaKeyMenus; ++i) {
        EXPECT_EQ(m[i]->name(), names[i]);
        for (size_t pos = 0; pos < want[i].size(); ++pos)
            EXPECT_EQ(probe::text(*m[i], int(pos)), want[i][pos]) << m[i]->name() << " " << pos;
    }
}

// Until a key report says Chroma, the cached key type is Lum: the joystick
// leaves the sample area alone, but the page still tells the engine it opened
// and closed only for the close.
TEST_F(KeyBeforeAnyReport, ChromaKeyJoystickSendsNothingButTheClose) {
    deliverAlone(event(1, QvifEvent::kPageOpened));
    // The move is not zero, so it would change the sample area if the key type were Chroma.
    deliverAlone(event(1, QvifEvent::kJoystickMove, 5, 5));
    deliverAlone(event(1, QvifEvent::kFunctionKey, QvifEvent::kSourceJoystick));
    deliverAlone(event(1, QvifEvent::kPageClosed));
    expectOnlyTheCursorOff(harness);
}

// Before any key report every position menu counts as enabled: a joystick
// move on the Key page moves all three positions, each in a flush of its own.
TEST_F(KeyBeforeAnyReport, KeyJoystickMovesAllThreePositions) {
    deliverAlone(event(0, QvifEvent::kJoystickMove, 5, 7));
    const std::vector<qv::SentRecord>& sent = harness.requests();
    ASSERT_EQ(sent.size(), 3u);
    QvifKey wipe, sq, flying;
    // Bits 5, 6 and 7 of maskA mark the wipe, square and flying positions, the values 0x20, 0x40
    // and 0x80 of the menu requests. The vertical move is negated: from position 0, a move of 7
    // must arrive as -7.
    wipe.maskA = 1u << 5;
    wipe.wipePosition = {5, -7};
    sq.maskA = 1u << 6;
    sq.sqPosition = {5, -7};
    flying.maskA = 1u << 7;
    flying.flyingPosition = {5, -7};
    EXPECT_EQ(sent[0].bytes, bytesOf(wipe));
    EXPECT_EQ(sent[1].bytes, bytesOf(sq));
    EXPECT_EQ(sent[2].bytes, bytesOf(flying));
    // Separate batches show that the three requests were flushed one after another, in the order
    // wipe, square, flying.
    EXPECT_NE(sent[0].batch, sent[1].batch);
    EXPECT_NE(sent[1].batch, sent[2].batch);
}

// The sample area starts from the record's default (0, 0, 1000, 1000), not
// from zero, so that the first twist does not collapse it.
TEST_F(KeyBeforeAnyReport, SampleAreaStartsFromTheRecordDefault) {
    QvifKey chroma = defaultKey();
    chroma.keyType = QvifKey::kChroma;
    // Just the key report is delivered, which makes the joystick act on the sample area while no
    // chroma key report has arrived to replace the default one.
    ASSERT_TRUE(harness.deliverOnly(chroma));
    harness.clearRequests();
    deliverAlone(event(1, QvifEvent::kEncoder, QvifEvent::kSourceJoystick, 3));
    const std::vector<QvifChromaKey> sent = harness.requestsOf<QvifChromaKey>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mask, 1u << 7);
    EXPECT_EQ(sent[0].sampleArea[0], 0);
    EXPECT_EQ(sent[0].sampleArea[1], 0);
    // The twist of 3 is added to the last two values, 1000 + 3 in both, while the first two stay
    // at 0. Starting from zero, the result would be 3.
    EXPECT_EQ(sent[0].sampleArea[2], 1003);
    EXPECT_EQ(sent[0].sampleArea[3], 1003);
}

}  // namespace
