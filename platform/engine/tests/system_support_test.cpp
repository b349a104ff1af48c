// The engine's own part in the system record: the fader initialisation it
// carries out, the progress of a system initialisation, and the versions
// the apps reported.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "Console.h"
#include "Engine.h"
#include "SystemSupport.h"
#include "qvif_system.h"

namespace {

using qvengine::Engine;
using qvif::wire::Message;

// This name and version are a pair the engine accepts; SetUp asserts it before any test body runs.
Message helloFromMenuapp() {
    qvif::wire::Hello hello;
    qvif::wire::copyName(hello.client, "ALL APP");
    hello.version = 2;
    return qvif::wire::makeMessage(qvif::wire::kindNumber(qvif::wire::Control::Hello), hello);
}

class SystemEngine : public ::testing::Test {
protected:
    // The engine's answers are appended to sent in the order it gives them; nothing is delivered
    // anywhere else.
    SystemEngine() : engine([this](const Message& m) { sent.push_back(m); }, log) {}
    void SetUp() override {
        ASSERT_TRUE(engine.receive(helloFromMenuapp()));
        // Whatever the engine answers to the hello is thrown away, so the first reports() call in
        // a test holds only what that test caused.
        sent.clear();
    }

    void request(const QvifSystem& r) { engine.receive(qvif::wire::makeMessage(QvifSystem::wireKind, r)); }
    // Drains sent: it returns the system records and drops everything else, so each call covers
    // only the time since the call before. The size check comes before the copy because a record
    // is rebuilt from exactly its own number of bytes.
    std::vector<QvifSystem> reports() {
        std::vector<QvifSystem> out;
        for (const Message& m : sent) {
            if (m.kind != QvifSystem::wireKind || m.bytes.size() != sizeof(QvifSystem)) continue;
            QvifSystem r;
            std::memcpy(&r, m.bytes.data(), sizeof r);
            out.push_back(r);
        }
        sent.clear();
        return out;
    }
    QvifSystem stored() const {
        QvifSystem r;
        const auto bytes = engine.stored(QvifSystem::wireKind);
        std::memcpy(&r, bytes.data(), sizeof r);
        return r;
    }

    // log and sent stand before engine because the engine is handed both. Members are built in
    // this order and destroyed in reverse, so the two outlive it.
    std::ostringstream log;
    std::vector<Message> sent;
    Engine engine;
};

TEST_F(SystemEngine, TheFaderInitialisationIsCarriedOutAndNotKept) {
    QvifSystem r;
    r.mask = 1u << 19;
    r.faderInitial = 1;
    request(r);
    const auto answered = reports();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].mask, 1u << 19);
    EXPECT_EQ(answered[0].faderInitial, 1);
    // The answer above still says 1, but the stored record reads 0 again: the request is an action
    // done once, not a state to be read back later.
    EXPECT_EQ(stored().faderInitial, 0);
    EXPECT_NE(log.str().find("qvengine: fader initialised"), std::string::npos);
}

TEST_F(SystemEngine, OtherRequestsInitialiseNoFader) {
    QvifSystem r;
    r.mask = 1u << 5;
    r.hPhase = 12;
    request(r);
    EXPECT_EQ(stored().hPhase, 12);
    // Searches for the bare word, which is wider than the exact message that the test above
    // expects.
    EXPECT_EQ(log.str().find("fader"), std::string::npos);
}

// While the initialisation runs, each tick reports the ticks left as a
// positive result; then the configured result.
TEST_F(SystemEngine, AnInitialisationReportsItsProgressThenItsResult) {
    // The pair is the final result and the number of ticks until it arrives. With 3, the first
    // tick reports 2, the second 1 and the third -1020.
    engine.setCommandHook(QvifSystem::wireKind, {-1020, 3});
    QvifSystem r;
    r.initCommand.mask = CommandBlock::kCommand;
    r.initCommand.command = 2;
    request(r);
    // The request itself is answered at once. Reading that answer here also empties sent, so the
    // loop sees only what the ticks cause.
    ASSERT_EQ(reports().size(), 1u);
    std::vector<int> results;
    // One tick more than the hook needs: the fourth must add nothing to results.
    for (int tick = 0; tick < 4; ++tick) {
        engine.timerTick();
        for (const QvifSystem& report : reports()) {
            // A progress report marks only the result, and its outer mask is 0, so no other field
            // of the record counts as changed.
            EXPECT_EQ(report.initCommand.mask, CommandBlock::kResult);
            EXPECT_EQ(report.mask, 0u);
            results.push_back(report.initCommand.result);
        }
    }
    EXPECT_EQ(results, (std::vector<int>{2, 1, -1020}));
    EXPECT_EQ(stored().initCommand.command, 2);
}

TEST_F(SystemEngine, AnImmediateAnswerReportsNoProgress) {
    QvifSystem r;
    r.initCommand.mask = CommandBlock::kCommand;
    r.initCommand.command = 1;
    request(r);
    const auto answered = reports();
    ASSERT_EQ(answered.size(), 1u);
    // With no hook set, command and result 0 come back together in a single report, and the later
    // tick has nothing to add.
    EXPECT_EQ(answered[0].initCommand.mask, CommandBlock::kCommand | CommandBlock::kResult);
    EXPECT_EQ(answered[0].initCommand.result, 0);
    engine.timerTick();
    EXPECT_TRUE(reports().empty());
}

TEST_F(SystemEngine, TheVersionReportNamesEachReportedEntry) {
    QvifSystem r;
    // The bits are set out of order, yet the report lists the entries by rising index. Of the four
    // bytes three are printed, the second and third padded to two digits: {1, 2, 30, 0} becomes
    // 1.02.30.
    r.versionMask = (1u << 14) | (1u << 18) | (1u << 8);
    const uint8_t system[4] = {2, 1, 0, 0}, fpga[4] = {1, 2, 30, 0}, vmem[4] = {2, 1, 1, 0};
    std::memcpy(r.versions[14], system, 4);
    std::memcpy(r.versions[18], fpga, 4);
    std::memcpy(r.versions[8], vmem, 4);
    request(r);
    EXPECT_EQ(qvengine::versionReport(engine.stored(QvifSystem::wireKind)),
              " 8 VMEM         2.01.01\n"
              "14 System       2.01.00\n"
              "18 Main1        1.02.30\n");
}

TEST_F(SystemEngine, NoVersionsSaysSo) {
    EXPECT_EQ(qvengine::versionReport(engine.stored(QvifSystem::wireKind)), "no versions reported\n");
    // No bytes at all gives an empty text, unlike a stored record without version bits, which
    // gives a sentence.
    EXPECT_EQ(qvengine::versionReport({}), "");
}

// Answers every wait with success and delivers nothing; the console needs a pump to be built, but
// these commands only read the engine.
class NoPump : public qvengine::Pump {
public:
    bool waitIdle() override { return true; }
    bool deliverTimer() override { return true; }
    bool waitClient() override { return true; }
};

TEST_F(SystemEngine, TheConsolePrintsTheVersions) {
    QvifSystem r;
    r.versionMask = 1u << 2;
    r.versions[2][0] = 2;
    r.versions[2][1] = 1;
    request(r);
    NoPump pump;
    std::ostringstream out;
    qvengine::Console console(engine, pump, out, ".");
    EXPECT_EQ(console.execute("versions"), qvengine::Console::Result::Ok);
    EXPECT_EQ(out.str(), " 2 BKGD         2.01.00\n");
    // A word too many fails the command instead of being ignored.
    EXPECT_EQ(console.execute("versions now"), qvengine::Console::Result::Failed);
}

}  // namespace
