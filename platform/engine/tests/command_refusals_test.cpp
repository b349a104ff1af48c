// The DVI auto-adjust as the engine answers it from its own state: no DVI
// input, Digital mode, an earlier command still under way; everything
// else gets the configured answer.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Engine.h"
#include "qvif_input_dvi.h"
#include "qvif_input_video.h"
#include "qvif_system.h"

namespace {

using qvengine::Engine;
using qvif::wire::Control;
using qvif::wire::Message;

// Fixture for tests that send records to an engine as a client would and read back what it emits.
// Each test builds a fresh engine, so modes, board types and command hooks set in one test do not
// reach the next.
class AutoAdjustAnswers : public ::testing::Test {
protected:
    // The engine hands each outgoing message to this lambda, which appends it to `sent`. The Hello
    // goes in as a version 2 client, so the tests start with the client already introduced.
    AutoAdjustAnswers() : engine([this](const Message& m) { sent.push_back(m); }, log) {
        qvif::wire::Hello hello;
        qvif::wire::copyName(hello.client, "ALL APP");
        hello.version = 2;
        engine.receive(qvif::wire::makeMessage(qvif::wire::kindNumber(Control::Hello), hello));
    }

    void set(const std::string& path, const std::string& value) {
        const std::vector<std::string> values{value};
        ASSERT_EQ(engine.setField(path, values), "");
    }
    // Sends an auto-adjust for the channel; the reports that came back.
    std::vector<QvifInputDvi> adjust(int channel, uint16_t command = QvifInputDvi::kAdjustBlack) {
        QvifInputDvi r;
        r.mask = 1;
        r.channel = uint8_t(channel);
        r.autoAdjust.mask = CommandBlock::kCommand;
        r.autoAdjust.command = command;
        // Dropping earlier traffic here keeps the reports set off by `set` out of the answer, so
        // what is returned belongs to this command alone.
        sent.clear();
        engine.receive(qvif::wire::makeMessage(QvifInputDvi::wireKind, r));
        return reports();
    }
    // Draining: the kept reports are returned and `sent` is emptied, so a second call in a row
    // gives nothing new. Messages of other kinds are dropped with the rest.
    std::vector<QvifInputDvi> reports() {
        std::vector<QvifInputDvi> out;
        for (const Message& m : sent) {
            if (m.kind != QvifInputDvi::wireKind) continue;
            QvifInputDvi r;
            std::memcpy(&r, m.bytes.data(), sizeof r);
            out.push_back(r);
        }
        sent.clear();
        return out;
    }
    // The result of the one report, or 1 when it carries none.
    int16_t resultOf(const std::vector<QvifInputDvi>& r) {
        EXPECT_EQ(r.size(), 1u);
        // 1 can stand for "no result" because the results expected in these tests are zero or
        // negative. The size is tested again since EXPECT_EQ does not stop the function, and r[0]
        // must exist.
        if (r.size() != 1 || !(r[0].autoAdjust.mask & CommandBlock::kResult)) return 1;
        return r[0].autoAdjust.result;
    }

    // Order matters: members are built top down and destroyed bottom up, so `log` and `sent` exist
    // before the engine that uses them and outlive it.
    std::ostringstream log;
    std::vector<Message> sent;
    Engine engine;
};

// One row: the board types for slots 0 and 1, the channel asked, its mode, and the result the
// engine must report.
struct AnswerCase {
    const char* name;
    int boardA, boardB;
    int channel;
    int mode;
    int16_t result;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

// Channel 0 needs no board: with both slots 0 it gives 0 in mode 1 and -1100 in mode 0. The other
// channels depend on the boards: type 3 in slot 0 serves channels 1 and 2, type 4 in slot 1 serves
// channel 4. In OutputBoard the type 3 in slot 0 does not help channel 4, which gets -1000.
const AnswerCase kAnswerCases[] = {
    {"DviInAnalog", 0, 0, 0, 1, 0},
    {"DviInDigital", 0, 0, 0, 0, -1100},
    {"DviBoardAnalog", 3, 0, 1, 1, 0},
    {"DvidBoardAnalog", 0, 4, 4, 1, 0},
    {"DviBoardDigital", 3, 0, 2, 0, -1100},
    {"NoBoard", 0, 0, 3, 1, -1000},
    {"AnalogueBoard", 2, 0, 1, 1, -1000},
    {"OutputBoard", 3, 5, 4, 1, -1000},
};

class AutoAdjustCases : public AutoAdjustAnswers, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AutoAdjustCases, AreAnsweredFromTheBoardsAndTheMode) {
    const AnswerCase& c = GetParam();
    set("QvifSystem.slotBoardType[0]", std::to_string(c.boardA));
    set("QvifSystem.slotBoardType[1]", std::to_string(c.boardB));
    set("QvifInputDvi@" + std::to_string(c.channel) + ".mode", std::to_string(c.mode));
    EXPECT_EQ(resultOf(adjust(c.channel)), c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, AutoAdjustCases, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& c) { return std::string(c.param.name); });

// The configured answer applies to what the engine does not refuse; the
// refusals come at once even then.
TEST_F(AutoAdjustAnswers, RefusalsComeBeforeTheConfiguredAnswer) {
    set("QvifInputDvi.mode", "1");
    // The hook holds a result and a number of ticks to wait; 0 ticks answers within the same
    // receive. It stays set below, where mode 0 still yields -1100 instead of -1200.
    engine.setCommandHook(QvifInputDvi::wireKind, {QvifInputDvi::kAdjustTimeOut, 0});
    EXPECT_EQ(resultOf(adjust(0)), -1200);
    set("QvifInputDvi.mode", "0");
    EXPECT_EQ(resultOf(adjust(0)), -1100);
}

TEST_F(AutoAdjustAnswers, ASecondCommandWhileTheFirstIsPendingIsBusy) {
    set("QvifInputDvi@0.mode", "1");
    engine.setCommandHook(QvifInputDvi::wireKind, {0, 3});
    EXPECT_EQ(resultOf(adjust(0)), 1) << "no result yet";
    EXPECT_EQ(resultOf(adjust(0, QvifInputDvi::kAdjustInit)), -1);
    // With 3 ticks configured, the first two must stay silent and the third must bring the result.
    // The refused second command neither shortens the wait nor replaces the pending answer.
    engine.timerTick();
    engine.timerTick();
    EXPECT_TRUE(reports().empty());
    engine.timerTick();
    EXPECT_EQ(resultOf(reports()), 0) << "the first one's answer";
    EXPECT_EQ(resultOf(adjust(0)), 1) << "no longer busy";
}

// Requests for channel 255, the input app's "no such input", are ignored.
TEST_F(AutoAdjustAnswers, Channel255IsIgnored) {
    sent.clear();
    QvifInputVideo video;
    video.mask = 1;
    video.channel = 255;
    engine.receive(qvif::wire::makeMessage(QvifInputVideo::wireKind, video));
    EXPECT_TRUE(adjust(255).empty());
    EXPECT_TRUE(sent.empty());
}

TEST_F(AutoAdjustAnswers, TheMeasuredValuesAreSetAndReported) {
    sent.clear();
    set("QvifInputDvi@2.width", "1024");
    set("QvifInputDvi@2.hFrequency", "483");
    const std::vector<QvifInputDvi> r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].channel, 2);
    EXPECT_EQ(r[1].width, 1024);
    EXPECT_EQ(r[1].hFrequency, 483);
    // The mask names bits 0 and 11 only. The width set before is still in the record as 1024, but
    // it is not marked again, so each report flags just its own change.
    EXPECT_EQ(r[1].mask, (1u << 0) | (1u << 11));
}

// Other records' commands keep the configured answer.
TEST_F(AutoAdjustAnswers, OtherCommandsAreNotRefused) {
    QvifSystem s;
    s.initCommand.mask = CommandBlock::kCommand;
    s.initCommand.command = QvifSystem::kInitialiseWithoutPlugins;
    sent.clear();
    engine.receive(qvif::wire::makeMessage(QvifSystem::wireKind, s));
    ASSERT_EQ(sent.size(), 1u);
    QvifSystem answer;
    std::memcpy(&answer, sent[0].bytes.data(), sizeof answer);
    EXPECT_EQ(answer.initCommand.result, 0);
    // A result of 0 could also be an untouched field; the kResult bit is what shows that the
    // command was answered.
    EXPECT_TRUE(answer.initCommand.mask & CommandBlock::kResult);
}

}  // namespace
