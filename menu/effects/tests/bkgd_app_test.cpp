// The background app's start-up, its QvifSystem resend chain, the joystick
// and the routing of its page events.
#include "BackgroundFixture.h"
#include "PageIds.h"
#include "QvtkOwnerDraw.h"
#include "SharedRecords.h"
#include "function_list.h"
#include "qvif_config.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

namespace {

using namespace bkgd_test;

// Runs the background app on the in-process engine and checks what it registers, what it asks for
// again after a QvifSystem report, and how joystick events become position requests. Most tests
// follow one path: open a page, bring the engine to a known state, act, then compare the recorded
// requests byte for byte with a record built by hand. The request log is shared by set-up and
// action, so it is cleared between them where set-up traffic would count. The BeforeAnyReport
// tests cover the pages while they still hold default records.
template <class Kind>
bool handled() {
    return AppRegister::apps[0]->handler<Kind>() != nullptr;
}

TEST_F(Background, RegistersFirstWithBothPages) {
    ASSERT_EQ(AppRegister::count, 1);
    ASSERT_EQ(harness.pages().size(), 2u);
    EXPECT_EQ(harness.pages()[0].name, "BKGD");
    EXPECT_EQ(harness.pages()[0].menuId, 0);
    EXPECT_EQ(harness.pages()[0].pageId, 0);
    EXPECT_EQ(harness.pages()[1].name, "CBGD");
    EXPECT_EQ(harness.pages()[1].menuId, 1);
    EXPECT_EQ(harness.pages()[1].pageId, 4);
    // Global page ids are not consecutive: local page 1 of this app travels as 4, the id its
    // events must carry.
    EXPECT_EQ(fromGlobalId(4).localId, 1);
}

TEST_F(Background, ReportsVersionEntry2) {
    const std::vector<QvifSystem> sent = harness.requestsOf<QvifSystem>();
    ASSERT_FALSE(sent.empty());
    const QvifSystem want = versionRequest(2);
    EXPECT_EQ(bytesOf(sent.front()), bytesOf(want));
    // The list above is filtered by kind, so its front is merely the first QvifSystem. This line
    // proves that no other kind of request went out before it.
    EXPECT_EQ(harness.requests().front().kind, QvifSystem::wireKind);
}

TEST_F(Background, InstallsItsHandlers) {
    EXPECT_TRUE(handled<QvifKey>());
    EXPECT_TRUE(handled<QvifBkgd>());
    EXPECT_TRUE(handled<QvifTime>());
    EXPECT_TRUE(handled<QvifSystem>());
    EXPECT_TRUE(handled<QvifConfig>());
    EXPECT_TRUE(handled<QvifBus>());
    EXPECT_TRUE(handled<QvifXptAssign>());
    EXPECT_TRUE(handled<QvifUserButtonFunctionList>());
    EXPECT_TRUE(handled<QvifCbgd>());
    EXPECT_TRUE(handled<QvifEvent>());
    EXPECT_TRUE(handled<QvifKeyEvent>());
    EXPECT_FALSE(handled<QvifDsk>());
    EXPECT_FALSE(handled<QvifPinP>());
    EXPECT_EQ(AppRegister::apps[0]->timerHandler(), nullptr);
}

// Both pages show the one status drawing, which hears of the forwarded kinds.
TEST_F(Background, BothPagesShareTheStatusDrawing) {
    QvtkOwnerDraw* draw = background().ownerDraw();
    ASSERT_NE(draw, nullptr);
    // Compares pointers, so two equal but separate drawings would fail.
    EXPECT_EQ(colorBackground().ownerDraw(), draw);
    expectStatusHearsOf(background(), QvifKey{}, defaultBkgd(), QvifTime{}, QvifSystem{}, QvifConfig{}, QvifBus{},
                        QvifXptAssign{}, QvifUserButtonFunctionList{});
}

// ---- QvifSystem ----

TEST_F(Background, SystemReportIsCachedThenBothRecordsAreAskedFor) {
    background();
    harness.clearRequests();
    const size_t batchesBefore = harness.batches();
    QvifSystem s = systemWith(7, 1);
    // A field that systemWith leaves alone, so the byte comparison shows that the whole record is
    // cached, not just format and 3D mode.
    s.hPhase = -12;
    harness.deliver(s);

    EXPECT_EQ(bytesOf(systemRecord()), bytesOf(s));
    const std::vector<qv::SentRecord>& sent = harness.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].kind, QvifBkgd::wireKind);
    EXPECT_EQ(sent[0].bytes, bytesOf(QvifBkgd{}));
    for (uint8_t index = 0; index < 2; ++index) {
        QvifCbgd want;
        // Bit 0 flags the index, which tells the two colour backgrounds apart; no other field is
        // flagged.
        want.mask = 1;
        want.index = index;
        EXPECT_EQ(sent[1 + index].kind, QvifCbgd::wireKind);
        EXPECT_EQ(sent[1 + index].bytes, bytesOf(want));
    }
    // All three requests share one batch. The batch count rising by exactly one also rules out a
    // separate batch for the middle request.
    EXPECT_EQ(sent[0].batch, sent[2].batch);
    EXPECT_EQ(harness.batches(), batchesBefore + 1);
}

// The reports that answer the resend show the new format and 3D mode.
TEST_F(Background, ResentBackgroundIsShownWithTheNewSystem) {
    QvtkPage& page = background();
    engineSets("QvifBkgd.patternGroup", "2");
    engineSets("QvifBkgd.pattern", "4");
    const auto& m = page.submenus();
    ASSERT_TRUE(probe::enabled(*m[kSqPosition], 0));
    ASSERT_EQ(itemsOf(*m[kModify], 0).size(), 4u);

    // Nothing touches QvifBkgd from here on, so the menus can change only through the chain:
    // system report, resend request, background report. Going to format 6 in 3D mode shortens the
    // list to two items, and going back restores all four.
    harness.deliver(systemWith(6, 1));
    EXPECT_EQ(itemsOf(*m[kModify], 0), (std::vector<std::string>{"Off", "On"}));
    EXPECT_FALSE(probe::enabled(*m[kSqPosition], 0));
    EXPECT_FALSE(probe::enabled(*m[kModify], 0));

    harness.deliver(systemWith(0, 0));
    EXPECT_EQ(itemsOf(*m[kModify], 0).size(), 4u);
    EXPECT_TRUE(probe::enabled(*m[kSqPosition], 0));
    EXPECT_TRUE(probe::enabled(*m[kModify], 1));
}

// ---- the joystick ----

class Joystick : public Background {
protected:
    // The page must be open before a test acts, because the joystick acts on the page being shown.
    void SetUp() override {
        Background::SetUp();
        background();
    }
    // Group and pattern decide which of the two positions the joystick may move. Clearing the log
    // last leaves only the requests of the test's own action.
    void engineShows(int group, int pattern, QvifVector2D wipe, QvifVector2D sq) {
        engineSets("QvifBkgd.patternGroup", std::to_string(group));
        engineSets("QvifBkgd.pattern", std::to_string(pattern));
        engineSets("QvifBkgd.wipePosition", std::to_string(wipe.x) + " " + std::to_string(wipe.y));
        engineSets("QvifBkgd.sqPosition", std::to_string(sq.x) + " " + std::to_string(sq.y));
        harness.clearRequests();
    }
    // Bit 2 selects the wipe position and any other bit the SQ position; the position not chosen
    // keeps its default. For example, bit 2 with {110, 180} gives maskA 4 and that wipe position.
    QvifBkgd positionRequest(int fieldBit, QvifVector2D at) {
        QvifBkgd r;
        r.maskA = 1u << fieldBit;
        (fieldBit == 2 ? r.wipePosition : r.sqPosition) = at;
        return r;
    }
};

// An empty sent list means that the move must produce no request at all.
struct MoveCase {
    const char* name;
    int group, pattern;
    QvifVector2D wipe, sq;
    int dx, dy;
    std::vector<std::pair<int, QvifVector2D>> sent;  // mask bit, position
};

// The x step is added and the y step subtracted: {100, 200} moved by 10, 20 becomes {110, 180}.
// Values past 10000 go out as they are, so 10000 + 5 is sent as 10005. Only the int16 range stops
// a sum: 32760 + 100 would be 32860 and is sent as 32767, while -32760 - 100 is sent as -32768
// instead of wrapping round.
const MoveCase kMoveCases[] = {
    {"WipeOnly", 1, 4, {100, 200}, {7, 7}, 10, 20, {{2, {110, 180}}}},
    {"SqOnly", 3, 5, {7, 7}, {-50, 50}, -5, -5, {{3, {-55, 55}}}},
    {"NeitherInGroup5", 5, 0, {1, 1}, {2, 2}, 3, 3, {}},
    {"PastTheRangeUnclamped", 0, 4, {10000, -10000}, {0, 0}, 5, 6, {{2, {10005, -10006}}}},
    {"SumsStopAtTheInt16Ends", 0, 4, {32760, -32760}, {0, 0}, 100, 100, {{2, {32767, -32768}}}},
    {"SumsStopAtTheOtherEnds", 2, 4, {0, 0}, {-32760, 32760}, -100, -100, {{3, {-32768, 32767}}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MoveCase. Without it, failures would print the raw bytes of the case.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class JoystickMoves : public Joystick, public testing::WithParamInterface<MoveCase> {};

TEST_P(JoystickMoves, MoveTheEnabledPositions) {
    const MoveCase& c = GetParam();
    engineShows(c.group, c.pattern, c.wipe, c.sq);
    ASSERT_TRUE(harness.joystickMove(c.dx, c.dy));
    // Taken unfiltered, so a stray request of another kind fails the size check too.
    const std::vector<qv::SentRecord>& sent = harness.requests();
    ASSERT_EQ(sent.size(), c.sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].bytes, bytesOf(positionRequest(c.sent[i].first, c.sent[i].second)));
}

INSTANTIATE_TEST_SUITE_P(Table, JoystickMoves, testing::ValuesIn(kMoveCases),
                         CaseName());

// The widget moves only when the engine reports the new position.
TEST_F(Joystick, TheReportMovesTheWidget) {
    engineShows(1, 3, {0, 0}, {0, 0});
    // Starting from zero, x becomes 0 + 250 and y becomes 0 - (-100) = 100. The widget shows
    // hundredths, hence "2.50" and "1.00".
    ASSERT_TRUE(harness.joystickMove(250, -100));
    const QvtkSubmenu& wipe = *QvtkPage::shown()->submenus()[kWipePosition];
    EXPECT_EQ(harness.stored<QvifBkgd>().wipePosition.x, 250);
    EXPECT_EQ(probe::text(wipe, 0), "2.50");
    EXPECT_EQ(probe::text(wipe, 1), "1.00");
}

TEST_F(Joystick, ResetSendsTheDefaultPosition) {
    // Group 0 enables the wipe position only, so the reset must leave the SQ position of {1, 1}
    // out of the requests.
    engineShows(0, 4, {300, 400}, {1, 1});
    ASSERT_TRUE(harness.joystickReset());
    ASSERT_EQ(harness.requests().size(), 1u);
    EXPECT_EQ(harness.requests()[0].bytes, bytesOf(positionRequest(2, {0, 0})));
}

TEST_F(Joystick, OtherSourcesAndEventsLeaveThePositionsAlone) {
    engineShows(0, 4, {300, 400}, {1, 1});
    // A reset that does not name the joystick as its source must not touch the positions.
    harness.deliver(pageEvent(harness, kBackgroundMenuId, QvifEvent::kReset, 0));
    ASSERT_TRUE(harness.joystickTwist(3));
    ASSERT_TRUE(harness.joystickButton());
    EXPECT_TRUE(harness.requestsOf<QvifBkgd>().empty());
}

TEST_F(Joystick, ColorBackgroundPageIgnoresIt) {
    engineShows(0, 4, {300, 400}, {1, 1});
    // The wipe position is still enabled in the record, so the silence below comes from the page
    // shown.
    colorBackground();
    ASSERT_TRUE(harness.joystickMove(5, 5));
    ASSERT_TRUE(harness.joystickReset());
    EXPECT_TRUE(harness.requests().empty());
}

TEST_F(Background, KeyEventsReachTheBackgroundPageAndTheColourBackgroundPage) {
    QvtkPage& cbgd = colorBackground();
    QvtkPage& bkgd = background();
    const unsigned long before[] = {bkgd.keyEventsSeen(), cbgd.keyEventsSeen()};
    QvifKeyEvent e;
    e.kind = QvifKeyEvent::kPressed;
    e.key = 205;
    e.pageId = pageIdOf(harness, kBackgroundMenuId).value_or(0xff);
    harness.deliver(e);
    EXPECT_EQ(bkgd.keyEventsSeen(), before[0] + 1);
    EXPECT_EQ(cbgd.keyEventsSeen(), before[1] + 1);
    EXPECT_EQ(bkgd.lastKeyEvent().key, 205);
    EXPECT_EQ(cbgd.lastKeyEvent().key, 205);
}

TEST_F(Background, PageEventsForOtherLocalPagesAreIgnored) {
    const int id = toGlobalId(0, 2);
    ASSERT_GE(id, 0);
    harness.clearRequests();
    QvifEvent e;
    e.pageId = uint8_t(id);
    for (uint8_t kind : {QvifEvent::kPageOpened, QvifEvent::kJoystickMove, QvifEvent::kReset}) {
        e.kind = kind;
        // Each event is otherwise valid, with the joystick as reset source or a step of 10, so
        // only the page id can be the reason it is ignored.
        e.code = kind == QvifEvent::kReset ? QvifEvent::kSourceJoystick : 10;
        harness.deliver(e);
    }
    EXPECT_TRUE(harness.requests().empty());
    EXPECT_EQ(QvtkPage::shown(), nullptr);
}

// ---- before the first report ----

// Started as menuapp starts, but the engine's connect reports are held back:
// what the pages show and do before any record arrived.
TEST_F(BeforeAnyReport, JoystickMovesBothPositions) {
    // No report has enabled or disabled a position yet, so both are sent, each in a batch of its
    // own. The code is the x step and the value the y step: from zero, 5 and 7 give {5, -7}.
    QvifEvent e;
    e.kind = QvifEvent::kJoystickMove;
    e.pageId = 0;
    e.code = 5;
    e.value = 7;
    deliverAlone(e);
    const std::vector<qv::SentRecord>& sent = harness.requests();
    ASSERT_EQ(sent.size(), 2u);
    QvifBkgd wipe, sq;
    wipe.maskA = 1u << 2;
    wipe.wipePosition = {5, -7};
    sq.maskA = 1u << 3;
    sq.sqPosition = {5, -7};
    EXPECT_EQ(sent[0].bytes, bytesOf(wipe));
    EXPECT_EQ(sent[1].bytes, bytesOf(sq));
    EXPECT_NE(sent[0].batch, sent[1].batch);
}

TEST_F(BeforeAnyReport, BackgroundWidgetsStartFromTheDefaultRecord) {
    QvtkPage& page = openLocal(0);
    ASSERT_EQ(page.submenus().size(), kBackgroundMenus);
    const auto& m = page.submenus();
    // Rows follow BackgroundMenu, and the length of a row sets how many positions are compared.
    // The "Copy To Key" positions are therefore not looked at.
    const std::vector<std::optional<int>> want[] = {
        {0, 50, 0}, {0, 0, 1000}, {0, 0}, {0, 0}, {0, 0}, {0, 1000, 500, 0}};
    for (size_t i = 0; i < kBackgroundMenus; ++i)
        for (size_t pos = 0; pos < want[i].size(); ++pos)
            EXPECT_EQ(probe::value(*m[i], int(pos)), want[i][pos]) << m[i]->name() << " " << pos;
    EXPECT_TRUE(itemsOf(*m[kModify], 0).empty());
    // The cast is to a reference, so a menu of another type throws instead of passing unnoticed.
    EXPECT_EQ(dynamic_cast<const QvtkColorMenu&>(*m[kBorderColor]).kind(), 0);
    const std::vector<std::string> names = {"Border", "Border\n  Color", "WIPE\n  Position",
                                            "SQ Position", "Modify", "3D Modify"};
    for (size_t i = 0; i < kBackgroundMenus; ++i) EXPECT_EQ(m[i]->name(), names[i]);
    EXPECT_STREQ(page.name(), "Background");
}

TEST_F(BeforeAnyReport, ColorBackgroundWidgetsStartFromTheDefaultRecord) {
    QvtkPage& page = openLocal(4);
    ASSERT_EQ(page.submenus().size(), kColorBackgroundMenus);
    EXPECT_STREQ(page.name(), "Color Background");
    const auto& m = page.submenus();
    // The texts show tenths: a stored hue of 1200 reads "120.0" and a move speed of 10 reads
    // "1.0".
    const std::vector<std::string> want[] = {{"120.0", "100.0", "100.0"},
                                             {"0.0", "0.0", "100.0"},
                                             {"Off", "Dual", "100.0", "100.0"},
                                             {"Sine", "0", "0.0", "0.0"},
                                             {"Off", "1.0"}};
    const char* const captions[] = {"Main", "Sub", "\n  Wash", "\n  Wave", "\n  Move"};
    const int kinds[] = {6, 5};
    for (int index = 0; index < 2; ++index) {
        for (size_t i = 0; i < size_t(kCbgdMenus); ++i) {
            // Each background takes five consecutive menus, so the Wave menu of CBGD2 is 1 * 5 + 3
            // = 8.
            const QvtkSubmenu& menu = *m[size_t(index * kCbgdMenus) + i];
            const std::string cbgd = "CBGD" + std::to_string(index + 1);
            // The first two captions need a joining space; the others bring their own line break.
            EXPECT_EQ(menu.name(), cbgd + (i < 2 ? " " : "") + captions[i]);
            for (size_t pos = 0; pos < want[i].size(); ++pos)
                EXPECT_EQ(probe::text(menu, int(pos)), want[i][pos]) << menu.name() << " " << pos;
        }
        EXPECT_EQ(dynamic_cast<const QvtkColorMenu&>(*m[size_t(index * kCbgdMenus + kMain)]).kind(), kinds[index]);
        EXPECT_EQ(dynamic_cast<const QvtkColorMenu&>(*m[size_t(index * kCbgdMenus + kSub)]).kind(), 0);
    }
}

}  // namespace
