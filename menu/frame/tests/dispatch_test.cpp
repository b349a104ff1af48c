/*
 * Tests broadcast() and tickTimers() directly on probe apps, with no engine or connection. A
 * ProbeApp registers itself on construction, so the order of declaration gives the table index,
 * and each tag is chosen to equal it. The handlers write their tag, AppRegister::current and a
 * value to the shared log, from which the cases read who ran, in what order and as which app.
 * Every case starts from resetFrameState(), since table and log outlive it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Dispatch.h"
#include "FrameTestApps.h"
#include "qvif_events.h"

namespace {

// The tag is a template argument because a handler is a plain function and cannot carry the app it
// was installed for.
template <int Tag>
void onBus(const QvifBus& bus) { callLog().calls.push_back({Tag, AppRegister::current, bus.busSelect[0]}); }

template <int Tag>
void onTimer(const QvifTimerEvent&) { callLog().calls.push_back({Tag, AppRegister::current, 0}); }

class Broadcast : public testing::Test {
protected:
    void SetUp() override { resetFrameState(); }
};

TEST_F(Broadcast, EveryAppWithAHandlerInTableOrderWithCurrentSet) {
    ProbeApp a{0}, b{1}, c{2}, d{3};
    a.handler<QvifBus>() = onBus<0>;
    // The app at index 1 gets no handler, so it must be skipped without shifting current for those
    // after it.
    c.handler<QvifBus>() = onBus<2>;
    d.handler<QvifBus>() = onBus<3>;
    QvifBus bus;
    bus.busSelect[0] = 66;

    broadcast(bus);

    ASSERT_EQ(callLog().calls.size(), 3u);
    const int expected[] = {0, 2, 3};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(callLog().calls[i].app, expected[i]);
        EXPECT_EQ(callLog().calls[i].current, expected[i]);
        EXPECT_EQ(callLog().calls[i].value, 66);
    }
}

TEST_F(Broadcast, AKindWithoutHandlersIsDropped) {
    ProbeApp a{0};
    AppRegister::current = 5;
    broadcast(QvifKeyScan{});
    EXPECT_TRUE(callLog().calls.empty());
}

TEST(Registry, TheThirtyThirdAppIsNotRegistered) {
    resetFrameState();
    std::vector<std::unique_ptr<ProbeApp>> made;
    // One app more than the table holds. The last object is still built and usable, but at() does
    // not find it.
    for (int i = 0; i < AppRegister::kMaxApps + 1; ++i) made.push_back(std::make_unique<ProbeApp>(i));
    EXPECT_EQ(AppRegister::count, AppRegister::kMaxApps);
    EXPECT_EQ(AppRegister::apps[AppRegister::kMaxApps - 1], made[AppRegister::kMaxApps - 1].get());
    EXPECT_EQ(AppRegister::at(AppRegister::kMaxApps), nullptr);
    EXPECT_EQ(made.back()->timerPeriod, 0);
    EXPECT_EQ(made.back()->handler<QvifBus>(), nullptr);
}

// Ticks 1..n on one app with the given period; returns the ticks on which
// the handler ran.
std::vector<int> firingTicks(int period, int ticks, ProbeApp& app) {
    // Set directly on the app, without AppConnection's check of the period, so that tickTimers()
    // can be given a period of 0.
    app.timerHandler() = onTimer<0>;
    app.timerPeriod = period;
    std::vector<int> fired;
    for (int t = 1; t <= ticks; ++t) {
        const size_t before = callLog().calls.size();
        tickTimers(QvifTimerEvent{});
        // A run shows only as growth of the log, so the app under test should be the only one with
        // a timer.
        if (callLog().calls.size() > before) fired.push_back(t);
    }
    return fired;
}

class Timers : public testing::Test {
protected:
    void SetUp() override { resetFrameState(); }
};

TEST_F(Timers, OneSecondPeriodRunsOnTicks34And67And101) {
    ProbeApp app{0};
    // Each run subtracts the period and keeps the rest: tick 34 reaches 1020 and leaves 20, tick
    // 67 reaches 1010 and leaves 10, tick 100 reaches exactly 1000.
    EXPECT_EQ(firingTicks(1000, 100, app), (std::vector<int>{34, 67}));
    EXPECT_EQ(app.timerElapsed, 1000);  // exactly the period: not yet
    tickTimers(QvifTimerEvent{});
    EXPECT_EQ(callLog().calls.size(), 3u);
    EXPECT_EQ(app.timerElapsed, 30);
}

TEST_F(Timers, FiftyMillisecondPeriodRunsOnThreeTicksOutOfFive) {
    ProbeApp app{0};
    // Elapsed 60 (10), 40, 70 (20), 50 (no: exactly), 80 (30), 60 (10), ...
    EXPECT_EQ(firingTicks(50, 12, app), (std::vector<int>{2, 4, 6, 7, 9, 11, 12}));
    // The rest is 10 after ticks 2, 7 and 12, so the pattern repeats every five ticks.
    EXPECT_EQ(app.timerElapsed, 10);
}

TEST_F(Timers, EachAppCountsItsOwnPeriodWithCurrentSet) {
    ProbeApp none{0}, slow{1}, fast{2};
    slow.timerHandler() = onTimer<1>;
    slow.timerPeriod = 1000;
    fast.timerHandler() = onTimer<2>;
    fast.timerPeriod = 50;
    for (int t = 0; t < 34; ++t) tickTimers(QvifTimerEvent{});
    EXPECT_EQ(none.timerElapsed, 0);
    EXPECT_EQ(slow.timerElapsed, 20);
    int slowCalls = 0, fastCalls = 0;
    for (const CallLog::Call& c : callLog().calls) {
        EXPECT_EQ(c.current, c.app);
        slowCalls += c.app == 1;
        fastCalls += c.app == 2;
    }
    EXPECT_EQ(slowCalls, 1);
    // 34 ticks are 1020 ms, which is 20 periods of 50 with 20 left over.
    EXPECT_EQ(fastCalls, 20);
}

TEST_F(Timers, ALateTimerCountsFromTheElapsedTimeItHad) {
    ProbeApp app{0};
    for (int t = 0; t < 50; ++t) tickTimers(QvifTimerEvent{});
    // Without a handler no time builds up; otherwise the 1500 ms passed here would make the new
    // timer run on its first tick.
    EXPECT_EQ(app.timerElapsed, 0);
    EXPECT_EQ(firingTicks(1000, 34, app), (std::vector<int>{34}));
}

TEST_F(Timers, ANonPositivePeriodNeverRunsAndNeverDividesByZero) {
    ProbeApp app{0};
    EXPECT_TRUE(firingTicks(0, 5, app).empty());
    // The app is passed over before any time is added, as the 150 ms of five ticks leave no trace.
    EXPECT_EQ(app.timerElapsed, 0);
}

}  // namespace
