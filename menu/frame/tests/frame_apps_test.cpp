/*
 * Starts the frame's three apps in a harness before each FrameApps test and checks what their init
 * left behind: page ids, handler tables and the one version record sent. It then delivers records
 * as raw bytes and follows them through an app's handler into its drawing. The last tests cover
 * the shared system and config records, which one app writes and a later app reads during the same
 * delivery. Those records outlive a test, so whoever changes them has to put the old contents
 * back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FrameTestApps.h"
#include "MENUOFF.h"
#include "MenuAppTest.h"
#include "PageIds.h"
#include "SharedRecords.h"
#include "qvif_bkgd.h"
#include "qvif_cbgd.h"
#include "qvif_config.h"
#include "qvif_key.h"
#include "qvif_time.h"
#include "qvif_system.h"
#include "qvif_xpt_assign.h"

namespace {

using namespace menuapp_test;

// In this binary the frame's three apps are the whole table: MENUOFF 0,
// SOFTKEY 1, XPTSTAT 2.
struct PageCase {
    const char* name;
    int menuId;
    int appIndex;
    int pageId;
};
// Each page has local id 0, so its global id here is 16 times the app index: app 2 gives 32.
const PageCase kPages[] = {
    {"MENUOFF", 44, 0, 0},
    {"SOFTKEY", 26, 1, 16},
    {"XPTASSIGN", 25, 2, 32},
};

class FrameApps : public testing::Test {
protected:
    // A fatal assertion inside startApps only leaves that helper. The macro makes SetUp return as
    // well, and the test body is then skipped.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startApps(harness)); }
    qv::Harness harness;
};

TEST_F(FrameApps, EachAppRegistersItsPageUnderItsMenuId) {
    ASSERT_EQ(AppRegister::count, 3);
    // With the size fixed here, finding each menu id below also proves that no extra page was
    // registered.
    ASSERT_EQ(harness.pages().size(), std::size(kPages));
    for (const PageCase& c : kPages) {
        const auto id = pageIdOf(harness, c.menuId);
        // Fatal, because the next lines dereference id.
        ASSERT_TRUE(id) << c.name;
        EXPECT_EQ(*id, c.pageId) << c.name;
        EXPECT_EQ(fromGlobalId(*id).appIndex, c.appIndex) << c.name;
        EXPECT_EQ(fromGlobalId(*id).localId, 0) << c.name;
    }
    for (const qvengine::Page& p : harness.pages())
        for (const PageCase& c : kPages)
            if (p.menuId == c.menuId) {
                EXPECT_EQ(p.name, c.name);
            }
}

// Which kinds each app handles, as its init installed them in its own table.
template <class Kind>
std::vector<bool> handledBy() {
    std::vector<bool> out;
    // Slot i of the result belongs to app i, so {true, false, false} means that MENUOFF alone
    // handles the kind.
    for (int i = 0; i < AppRegister::count; ++i) out.push_back(AppRegister::apps[i]->handler<Kind>() != nullptr);
    return out;
}

TEST_F(FrameApps, EachInitFillsItsOwnHandlerTable) {
    using V = std::vector<bool>;
    // The parentheses around the braced list keep its commas from splitting the macro's arguments.
    EXPECT_EQ(handledBy<QvifEvent>(), (V{true, true, true}));
    EXPECT_EQ(handledBy<QvifKeyEvent>(), (V{false, false, true}));
    EXPECT_EQ(handledBy<QvifBkgd>(), (V{true, false, false}));
    EXPECT_EQ(handledBy<QvifKey>(), (V{true, false, false}));
    EXPECT_EQ(handledBy<QvifTime>(), (V{true, false, false}));
    EXPECT_EQ(handledBy<QvifSystem>(), (V{true, false, true}));
    EXPECT_EQ(handledBy<QvifConfig>(), (V{true, false, true}));
    EXPECT_EQ(handledBy<QvifBus>(), (V{true, false, true}));
    EXPECT_EQ(handledBy<QvifXptAssign>(), (V{true, false, true}));
    EXPECT_EQ(handledBy<QvifCbgd>(), (V{false, false, false}));
    for (int i = 0; i < AppRegister::count; ++i) {
        EXPECT_EQ(AppRegister::apps[i]->timerHandler(), nullptr);
        EXPECT_EQ(AppRegister::apps[i]->timerPeriod, 0);
    }
}

TEST_F(FrameApps, OnlyTheCrosspointStatusReportsItsVersion) {
    const auto versions = harness.requestsOf<QvifSystem>();
    ASSERT_EQ(versions.size(), 1u);
    const QvifSystem expected = versionRequest(16);
    // Compares the whole record byte for byte, so a stray value in a field not checked by name
    // fails too.
    EXPECT_EQ(std::memcmp(&versions[0], &expected, sizeof expected), 0);
    EXPECT_EQ(versions[0].mask, 0u);
    EXPECT_EQ(versions[0].date[0], 2011);
}

TEST_F(FrameApps, TheVersionReportLeavesInItsOwnFlushDuringInit) {
    size_t flushOfVersion = 0;
    for (const qv::SentRecord& r : harness.requests())
        if (r.is<QvifSystem>()) flushOfVersion = r.batch;
    // The second pass looks at everything sent in the same batch. A record of another kind there
    // means the report shared its flush.
    for (const qv::SentRecord& r : harness.requests())
        if (r.batch == flushOfVersion) {
            EXPECT_TRUE(r.is<QvifSystem>());
        }
}

TEST_F(FrameApps, BlankPageDrawsNothingAndRecordsStillReachItsStatusDrawing) {
    ASSERT_TRUE(harness.openMenu(44));
    QvtkPage* page = QvtkPage::shown();
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->name(), "MenuOff");
    ASSERT_NE(page->ownerDraw(), nullptr);
    EXPECT_TRUE(page->ownerDraw()->render().calls.empty());
    EXPECT_EQ(page->ownerDraw()->style(), 3);

    auto* app = dynamic_cast<MENUOFF*>(AppRegister::apps[0]);
    ASSERT_NE(app, nullptr);
    // The page shows one drawing while app->status is another, so the empty rendering above says
    // nothing about whether records arrive.
    EXPECT_NE(page->ownerDraw(), &app->status);
    // Each kind arrives with a byte of its own; the status drawing keeps the
    // last record of each.
    auto reaches = [&](auto record) {
        using Record = decltype(record);
        // The fill is 0x5a for each kind. The kept records are keyed by wire kind, so a record
        // filed under a wrong key is caught by the lookup or by the final count.
        const std::vector<uint8_t> bytes(sizeof record, 0x5a);
        harness.deliverBytes(Record::wireKind, bytes);
        const auto& kept = app->status.records();
        const auto it = kept.find(Record::wireKind);
        // A fatal assertion returns from the lambda only, so the remaining kinds are still tried
        // after one fails.
        ASSERT_NE(it, kept.end()) << qvif::RecordTraits<Record>::info.name;
        EXPECT_EQ(it->second.bytes, bytes) << qvif::RecordTraits<Record>::info.name;
    };
    reaches(QvifKey{});
    reaches(QvifBkgd{});
    reaches(QvifTime{});
    reaches(QvifSystem{});
    reaches(QvifConfig{});
    reaches(QvifBus{});
    reaches(QvifXptAssign{});
    // Seven calls give seven entries. A kind kept besides these would raise the count.
    EXPECT_EQ(app->status.records().size(), 7u);
}

TEST_F(FrameApps, TheKeyboardAndStatusPagesDrawTheWholeArea) {
    for (int menu : {25, 26}) {
        ASSERT_TRUE(harness.openMenu(menu));
        ASSERT_NE(QvtkPage::shown(), nullptr);
        EXPECT_STREQ(QvtkPage::shown()->name(), "XptAssign");
        EXPECT_EQ(QvtkPage::shown()->ownerDraw()->style(), 3);
    }
}

// Uses no fixture and reads the shared records as they stand, so it holds only while tests that
// write them restore them.
TEST(SharedRecords, DefaultsBeforeAnyReport) {
    const QvifSystem& s = systemRecord();
    EXPECT_EQ(s.format, 0);
    EXPECT_EQ(s.mode3D, 0);
    EXPECT_EQ(s.slotBoardType[0], 0);
    EXPECT_EQ(s.slotBoardType[1], 0);
    EXPECT_EQ(s.date[0], 2011);
    EXPECT_EQ(s.date[1], 1);
    EXPECT_EQ(s.date[2], 1);
    const QvifConfig zero{};
    EXPECT_EQ(std::memcmp(&configRecord(), &zero, sizeof zero), 0);
    EXPECT_EQ(configRecord().keystone, 0);
}

// Two apps as the format-dependent ones use the cache: the first stores the
// report, the later one reads it within the same dispatch.
int formatSeenByLaterApp = -1;
// The handlers are plain functions without captures, so they pass their results on through the
// shared records and the variable above.
void storeSystem(const QvifSystem& r) { systemRecord() = r; }
void readSystem(const QvifSystem&) { formatSeenByLaterApp = systemRecord().format; }
void storeConfig(const QvifConfig& r) { configRecord() = r; }

class CacheApp : public AppRegister {
public:
    int init(int, char**) override { return 1; }
};

TEST_F(FrameApps, AReportStoredByAnEarlierAppIsSeenByALaterOne) {
    const QvifSystem systemBefore = systemRecord();
    const QvifConfig configBefore = configRecord();
    // Locals are destroyed in reverse order, so both apps are gone before keep is. The writer is
    // constructed before the reader, which makes it the earlier app in the dispatch.
    KeepRegistry keep;
    CacheApp writer;
    CacheApp reader;
    writer.handler<QvifSystem>() = storeSystem;
    writer.handler<QvifConfig>() = storeConfig;
    reader.handler<QvifSystem>() = readSystem;
    QvifSystem report{};
    // 6 differs from the initial -1 and from the default format 0, so reading it back proves that
    // the store came first.
    report.format = 6;
    harness.deliver(report);
    EXPECT_EQ(formatSeenByLaterApp, 6);
    EXPECT_EQ(systemRecord().format, 6);

    QvifConfig config{};
    config.keystone = 1;
    config.xptShift = 1;
    harness.deliver(config);
    EXPECT_EQ(configRecord().keystone, 1);
    EXPECT_EQ(configRecord().xptShift, 1);
    // The checks above are EXPECTs, which don't leave the function, so the restore also runs after
    // a failed one.
    systemRecord() = systemBefore;
    configRecord() = configBefore;
}

}  // namespace
