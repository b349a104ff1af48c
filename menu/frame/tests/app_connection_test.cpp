/*
 * Drives the calls an app makes to the frame and checks their effect both in the frame's own
 * tables and in what the harness's engine received. Each case starts the linked apps plus two
 * probes, makes one probe the current app with `as`, makes the call under test, and uses `send`
 * where the engine has to see the result. The calls name no app: they act for
 * AppRegister::current, so a case that skips `as` works for whichever app ran last. The app table,
 * id table, call log and timer counter outlive a case, which is why the fixture resets or restores
 * them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AppConnection.h"
#include "FrameTestApps.h"
#include "MenuAppTest.h"
#include "PageIds.h"
#include "QvifConnection.h"
#include "VersionReport.h"

namespace {

using namespace menuapp_test;

// A plain function pointer carries no state, so the count is a global that SetUp puts back to
// zero.
int timerCalls = 0;
void onTimer(const QvifTimerEvent&) { ++timerCalls; }

// Two apps after the frame's three (indices 3 and 4), started with them.
class AppConnectionOnEngine : public testing::Test {
protected:
    // The log has to be emptied before startApps, because the apps' init is what fills it.
    void SetUp() override {
        callLog().calls.clear();
        timerCalls = 0;
        ASSERT_NO_FATAL_FAILURE(startApps(harness));
    }
    // Leaves the current app as it was when the given one is not in the table.
    void as(const ProbeApp& app) {
        for (int i = 0; i < AppRegister::count; ++i)
            if (AppRegister::apps[i] == &app) AppRegister::current = i;
    }
    void send() {
        QvifConnection::instance().flush();
        harness.settle();
    }
    // Has to stay the first member: it reads the table's length before the probes register, and
    // being destroyed last it shortens the table once both are gone.
    KeepRegistry keep;
    ProbeApp first{3};
    ProbeApp second{4};
    qv::Harness harness;
};

TEST_F(AppConnectionOnEngine, EveryAppIsInitialisedOnceInTableOrderWithCurrentSet) {
    ASSERT_EQ(AppRegister::count, 5);
    ASSERT_EQ(callLog().calls.size(), 2u);
    EXPECT_EQ(callLog().calls[0].app, 3);
    EXPECT_EQ(callLog().calls[0].current, 3);
    EXPECT_EQ(callLog().calls[1].app, 4);
    EXPECT_EQ(callLog().calls[1].current, 4);
}

TEST_F(AppConnectionOnEngine, RegisteringAgainKeepsTheSystemWideId) {
    as(second);
    AppConnection::registerPage("PROBE", 90, 2);
    AppConnection::registerPage("PROBE", 90, 2);
    send();
    // The start index is 4 * local id + 16 * app index: 8 + 64 = 72. A second entry for the same
    // pair would have gone to the next free one, 73, which must still be empty.
    EXPECT_EQ(pageIdOf(harness, 90), (4 * 2 + 16 * 4) % 256);
    EXPECT_EQ(fromGlobalId(72).appIndex, 4);
    EXPECT_EQ(fromGlobalId(73).appIndex, -1);
}

TEST_F(AppConnectionOnEngine, OpenPageTranslatesTheLocalId) {
    as(first);
    AppConnection::registerPage("PROBE", 91, 1);
    AppConnection::openPage(1);
    send();
    ASSERT_TRUE(harness.openPage());
    EXPECT_EQ(harness.openPage()->menuId, 91);
}

TEST_F(AppConnectionOnEngine, AFullTableFailsTheRegistrationVisibly) {
    const GlobalIdTable before = globalIdTable();
    // Fills only the free entries, with a pair this case never asks for, so that the search finds
    // neither a match nor a gap.
    for (GlobalIdEntry& e : globalIdTable())
        if (e.appIndex == -1) e = {0, 200};
    as(first);
    testing::internal::CaptureStderr();
    AppConnection::registerPage("PROBE", 92, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    send();
    EXPECT_NE(said.find("no free page id"), std::string::npos) << said;
    EXPECT_FALSE(pageIdOf(harness, 92));
    globalIdTable() = before;  // the later cases register pages again
}

TEST_F(AppConnectionOnEngine, HandlersLandInTheCallingAppsTable) {
    as(second);
    AppConnection::setCallback<QvifBus>([](const QvifBus&) {});
    EXPECT_NE(second.handler<QvifBus>(), nullptr);
    EXPECT_EQ(first.handler<QvifBus>(), nullptr);
}

TEST_F(AppConnectionOnEngine, TimerRunsAtItsPeriodOnTheConnectionsTicks) {
    as(first);
    AppConnection::setCallback(&onTimer, 1000);
    EXPECT_EQ(first.timerPeriod, 1000);
    // 33 ticks are not enough and the 34th leaves 20 over: at 30 a tick that is 990, then 1020
    // against a period of 1000. The remainder is kept for the next period, not dropped.
    harness.tick(33);
    EXPECT_EQ(timerCalls, 0);
    harness.tick(1);
    EXPECT_EQ(timerCalls, 1);
    EXPECT_EQ(first.timerElapsed, 20);
}

TEST_F(AppConnectionOnEngine, ANonPositivePeriodIsRefused) {
    as(first);
    testing::internal::CaptureStderr();
    AppConnection::setCallback(&onTimer, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // A refused call leaves no half-set timer: neither the handler nor the period is stored.
    EXPECT_EQ(first.timerHandler(), nullptr);
    EXPECT_EQ(first.timerPeriod, 0);
    EXPECT_NE(said.find("refused"), std::string::npos);
}

TEST_F(AppConnectionOnEngine, VersionReportOfTheSystemAppsEntry) {
    harness.clearRequests();
    const size_t before = harness.batches();
    VersionReport report;
    report.send(14);
    harness.settle();

    const auto sent = harness.requestsOf<QvifSystem>();
    ASSERT_EQ(sent.size(), 1u);
    QvifSystem expected{};
    // Bit 14 alone. The memcmp below covers the whole record, so any other field that was set
    // would fail the case too.
    expected.versionMask = 0x4000;
    expected.versions[14][0] = 2;
    expected.versions[14][1] = 1;
    EXPECT_EQ(std::memcmp(&sent[0], &expected, sizeof expected), 0);
    EXPECT_EQ(harness.batches(), before + 1);
}

TEST_F(AppConnectionOnEngine, VersionReportKeepsEarlierPendingEntries) {
    VersionReport report;
    report.version[2] = 1;  // the video memory app's 2.01.01
    report.send(8);
    report.send(3);
    const auto sent = harness.requestsOf<QvifSystem>();
    ASSERT_GE(sent.size(), 2u);
    // Startup requests are not cleared here, so only the newest record is looked at. It has to
    // carry both entries, as the second send adds to the pending record.
    const QvifSystem& last = sent.back();
    EXPECT_EQ(last.mask, 0u);
    EXPECT_EQ(last.versionMask, (1u << 8) | (1u << 3));
    EXPECT_EQ(last.versions[8][2], 1);
    EXPECT_EQ(last.versions[3][0], 2);
}

TEST_F(AppConnectionOnEngine, VersionReportOutsideTheTableSendsNothing) {
    harness.clearRequests();
    VersionReport report;
    // One past the last valid entry, then one before the first.
    report.send(24);
    report.send(-1);
    EXPECT_TRUE(harness.requestsOf<QvifSystem>().empty());
}

}  // namespace
