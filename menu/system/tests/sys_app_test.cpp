// The system app's start-up, the system-menu lock that swaps its two pages,
// its page events and what it passes to the status drawing.
#include "PageIds.h"
#include "QvifConnection.h"
#include "QvtkOwnerDraw.h"
#include "SharedRecords.h"
#include "SystemFixture.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_key.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

namespace {

using namespace sys_test;

// Asks the first registered app whether it holds a handler for this record type. The app index is
// fixed at 0, which holds because the start-up test asserts that exactly one app is registered.
template <class Kind>
bool handled() {
    return AppRegister::apps[0]->handler<Kind>() != nullptr;
}

// Searches the harness's page list by menu number and returns a copy of the first match, or
// nothing when no page has that menu. Assert the result before reading it where the page may be
// absent.
std::optional<qvengine::Page> pageOfMenu(const qv::Harness& harness, int menuId) {
    for (const qvengine::Page& p : harness.pages())
        if (p.menuId == menuId) return p;
    return std::nullopt;
}

// Builds a configuration report that is zero except for the lock value, so a change seen after
// delivering it comes from the lock.
QvifConfig lockedBy(uint8_t lock) {
    QvifConfig c{};
    c.systemMenuLock = lock;
    return c;
}

TEST_F(SystemApp, RegistersTheUnlockedPageAtStart) {
    ASSERT_EQ(AppRegister::count, 1);
    const auto page = pageOfMenu(harness, kSystemMenuId);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name, "SYS");
    // A global page id carries the app's index and the page's local id. The local id tells the two
    // pages apart on the same menu: 1 for the unlocked page, 0 for the locked one.
    EXPECT_EQ(fromGlobalId(page->pageId).appIndex, 0);
    EXPECT_EQ(fromGlobalId(page->pageId).localId, 1);
    EXPECT_EQ(systemPage().name(), std::string("System"));
    EXPECT_EQ(systemPage().submenus().size(), size_t(kSystemMenus));
}

TEST_F(SystemApp, ReportsVersionEntry14) {
    const std::vector<QvifSystem> sent = harness.requestsOf<QvifSystem>();
    ASSERT_FALSE(sent.empty());
    const QvifSystem want = versionRequest(14);
    EXPECT_EQ(bytesOf(sent.front()), bytesOf(want));
}

TEST_F(SystemApp, InstallsItsHandlersAndA1000MsTimer) {
    EXPECT_TRUE(handled<QvifKey>());
    EXPECT_TRUE(handled<QvifBkgd>());
    EXPECT_TRUE(handled<QvifTime>());
    EXPECT_TRUE(handled<QvifUserButtonFunctionList>());
    EXPECT_TRUE(handled<QvifBus>());
    EXPECT_TRUE(handled<QvifXptAssign>());
    EXPECT_TRUE(handled<QvifSystem>());
    EXPECT_TRUE(handled<QvifConfig>());
    EXPECT_TRUE(handled<QvifEvent>());
    EXPECT_FALSE(handled<QvifKeyEvent>());
    EXPECT_FALSE(handled<QvifCbgd>());
    EXPECT_NE(AppRegister::apps[0]->timerHandler(), nullptr);
    EXPECT_EQ(AppRegister::apps[0]->timerPeriod, 1000);
}

TEST_F(SystemApp, EveryForwardedKindReachesTheStatusDrawing) {
    expectStatusHearsOf(systemPage(), QvifKey{}, QvifBkgd{}, QvifTime{}, QvifUserButtonFunctionList{}, QvifBus{},
                        QvifXptAssign{}, factory(), QvifConfig{});
}

// The system handler stores the report first and asks for nothing: its own
// record is the one it was just given.
TEST_F(SystemApp, SystemReportIsCachedAndAnswersNothing) {
    // Opening the page sends a request of its own, so it has to happen before the capture below.
    // Inside the capture it would be counted as an answer to the report.
    systemPage();
    const QvifSystem r = reportWith([](QvifSystem& s) { s.format = 5, s.slotBoardType[1] = 8; });
    const auto sent = sentBy([&] { harness.deliverOnly(r); });
    EXPECT_EQ(bytesOf(systemRecord()), bytesOf(r));
    EXPECT_TRUE(sent.empty()) << sent.size() << " requests";
}

// ---- the system-menu lock ----

TEST_F(SystemApp, ALockReportRegistersTheLockedPageOnce) {
    harness.deliver(lockedBy(1));
    auto page = pageOfMenu(harness, kSystemMenuId);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name, "SYS LOCKED");
    EXPECT_EQ(fromGlobalId(page->pageId).localId, 0);

    // Another page takes menu 21 in the engine: a second identical report
    // must not register the locked page again.
    QvifConnection::instance().registerPage("ELSEWHERE", kSystemMenuId, 200);
    QvifConnection::instance().flush();
    harness.deliver(lockedBy(1));
    EXPECT_EQ(pageOfMenu(harness, kSystemMenuId)->name, "ELSEWHERE");

    // Going back to 0 is a change from the stored lock of 1, so the unlocked page is registered
    // and takes the menu back from ELSEWHERE.
    harness.deliver(lockedBy(0));
    page = pageOfMenu(harness, kSystemMenuId);
    EXPECT_EQ(page->name, "SYS");
    EXPECT_EQ(fromGlobalId(page->pageId).localId, 1);
}

TEST_F(SystemApp, AnUnlockedReportAtStartRegistersNothing) {
    // Another page takes the menu first, so that a needless registration by the app would show up
    // as a changed name.
    QvifConnection::instance().registerPage("ELSEWHERE", kSystemMenuId, 200);
    QvifConnection::instance().flush();
    harness.deliver(lockedBy(0));
    EXPECT_EQ(pageOfMenu(harness, kSystemMenuId)->name, "ELSEWHERE");
}

TEST_F(SystemApp, TheLockedPageSaysSoAndTakesNoInput) {
    // The lock is 2 here and 1 in the tests above; both bring up the locked page.
    harness.deliver(lockedBy(2));
    QvtkPage& locked = open(kSystemMenuId);
    EXPECT_EQ(locked.name(), std::string("System"));
    ASSERT_EQ(locked.submenus().size(), 1u);
    const QvtkSubmenu& m = *locked.submenus()[0];
    EXPECT_EQ(m.name(), std::string(""));
    ASSERT_NE(m.get(0), nullptr);
    EXPECT_EQ(m.get(0)->name(), std::string("System menu is locked"));
    EXPECT_EQ(m.get(0)->size(), 4);
    EXPECT_EQ(probe::text(m, 0), "");
    // One function key and one encoder step stand for the operator's input. Neither may lead to a
    // request while the page is locked.
    const auto sent = sentBy([&] {
        harness.functionKey(3);
        harness.encoder(2, 1);
    });
    EXPECT_TRUE(sent.empty());
}

TEST_F(SystemApp, BothPagesShareTheStatusDrawing) {
    QvtkOwnerDraw* draw = systemPage().ownerDraw();
    ASSERT_NE(draw, nullptr);
    harness.deliver(lockedBy(1));
    // The comparison is by address: both pages must point to one drawing object, so what it has
    // gathered survives a change of lock.
    EXPECT_EQ(open(kSystemMenuId).ownerDraw(), draw);
}

// ---- page events ----

TEST_F(SystemApp, OpeningThePageAsksForAFreshReport) {
    // Here the page is opened inside the capture, because the request it sends on opening is what
    // is being tested.
    const auto sent = sentBy([&] { systemPage(); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].is<QvifSystem>());
    // The request for a report is a default record with nothing filled in, compared byte for byte.
    EXPECT_EQ(sent[0].bytes, bytesOf(QvifSystem{}));
}

TEST_F(SystemApp, EventsForPagesItNeverRegisteredChangeNothing) {
    QvtkPage& page = systemPage();
    QvifEvent e;
    e.kind = QvifEvent::kPageOpened;
    e.pageId = 7;
    // The handler is called directly and not through the frame, so the test itself has to make app
    // 0 the current one first.
    AppRegister::current = 0;
    const auto sent = sentBy([&] { AppRegister::apps[0]->handler<QvifEvent>()(e); });
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(page.isShown());
}

}  // namespace
