// The engine stand-in on its own: merge, reports, commands, pages and the
// soft keyboard, driven by messages as menuapp would send them.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <sstream>

#include "Engine.h"
#include "qvif_restore.h"
#include "test_records.h"

namespace {

using qvengine::Engine;
using qvif::wire::Control;
using qvif::wire::Message;
using qvif::wire::kindNumber;

// The kind comes from the record type itself, so the kind and the body of the message cannot
// disagree.
template <class T>
Message record(const T& r) {
    return qvif::wire::makeMessage(T::wireKind, r);
}

// Several controls can share a body type, so the kind is passed separately and the caller must
// pair it with the right body.
template <class T>
Message control(Control c, const T& body) {
    return qvif::wire::makeMessage(kindNumber(c), body);
}

// What menuapp says first.
Message helloFromMenuapp() {
    qvif::wire::Hello hello;
    qvif::wire::copyName(hello.client, "ALL APP");
    hello.version = 2;
    return control(Control::Hello, hello);
}

// An engine over the small test catalog, not yet connected. Most cases call connect, send a
// message through receive, then take the answer with only or pageEvents, both of which empty sent
// for the next step.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : engine([this](const Message& m) { sent.push_back(m); }, log, kTestCatalog) {}

    // Says hello and drops the acknowledgement and the reports that follow it. The ASSERT leaves
    // this helper alone, so a test goes on after a failed connect and shows it in its later
    // checks.
    void connect() {
        ASSERT_TRUE(engine.receive(helloFromMenuapp()));
        sent.clear();
    }

    // Takes the single message sent since the last clearing and empties sent. It returns a value,
    // which rules out ASSERT, so failures are recorded and the copy is bounded by the smaller
    // size; bytes a short message lacks stay zero.
    template <class T>
    T only() {
        EXPECT_EQ(sent.size(), 1u);
        T out{};
        if (sent.empty()) return out;
        EXPECT_EQ(sent.back().kind, T::wireKind);
        std::memcpy(&out, sent.back().bytes.data(), std::min(sizeof out, sent.back().bytes.size()));
        sent.clear();
        return out;
    }

    // Gives a copy of one channel's record, read directly from the engine, so a test can look at
    // channels that no report mentions.
    TestMixer stored(int channel) {
        TestMixer out;
        const auto bytes = engine.stored(TestMixer::wireKind, channel);
        EXPECT_EQ(bytes.size(), sizeof out);
        std::memcpy(&out, bytes.data(), sizeof out);
        return out;
    }

    // Binds a menu id and a name to a page id as menuapp does. When the menu is already open on
    // another page, the registration itself causes page events, which land in sent.
    void registerPage(const char* name, int menuId, uint8_t id) {
        qvif::wire::RegisterPage body;
        qvif::wire::copyName(body.name, name);
        body.menuId = menuId;
        body.pageId = id;
        engine.receive(control(Control::RegisterPage, body));
    }

    // The page events sent, as (kind, page id) pairs.
    std::vector<std::pair<int, int>> pageEvents() {
        std::vector<std::pair<int, int>> out;
        for (const Message& m : sent) {
            // Other messages are left out of the result but are cleared with the rest, so a test
            // that needs them or an event's other fields must read sent first.
            if (m.kind != QvifEvent::wireKind) continue;
            const auto e = qvif::wire::bodyOf<QvifEvent>(m);
            out.emplace_back(e.kind, e.pageId);
        }
        sent.clear();
        return out;
    }

    std::ostringstream log;
    std::vector<Message> sent;
    // Last, because its callback writes to sent and its output goes to log: both must be there
    // before it and outlast it.
    Engine engine;
};

// The order matters to the client: the acknowledgement comes first, then the records. In
// TestSystem bit 0x1 stands for format and 0x2 for tag and name together, so 0x3 flags the full
// data and the client takes it as current.
TEST_F(EngineTest, ConnectAnswersAndBroadcastsTheSystemRecordAndTheBusWithAllDataBits) {
    ASSERT_TRUE(engine.receive(helloFromMenuapp()));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].kind, kindNumber(Control::HelloAck));
    EXPECT_EQ(qvif::wire::bodyOf<qvif::wire::HelloAck>(sent[0]).accepted, 1u);
    EXPECT_EQ(sent[1].kind, TestSystem::wireKind);
    EXPECT_EQ(qvif::wire::bodyOf<TestSystem>(sent[1]).mask, 0x3u);
    EXPECT_EQ(sent[2].kind, QvifBus::wireKind);
    EXPECT_EQ(qvif::wire::bodyOf<QvifBus>(sent[2]).mask, 0x3u);
}

// A client name and version pair that must be turned away. The accepted pair is ALL APP with
// version 2, so the cases change one of the two at a time, with versions on both sides of 2 and an
// empty name among them.
struct Refusal {
    const char* client;
    uint32_t version;
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.client << " " << c.version; }

class EngineRefusal : public EngineTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(EngineRefusal, RefusesOtherClientsAndVersionsWithAMessage) {
    qvif::wire::Hello hello;
    qvif::wire::copyName(hello.client, GetParam().client);
    hello.version = GetParam().version;
    // A false return tells the caller to end the connection. The refused client still gets an
    // acknowledgement, with accepted at 0, so it can learn why the link closes.
    EXPECT_FALSE(engine.receive(control(Control::Hello, hello)));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(qvif::wire::bodyOf<qvif::wire::HelloAck>(sent[0]).accepted, 0u);
    EXPECT_NE(log.str().find("refused client"), std::string::npos);
    EXPECT_FALSE(engine.clientConnected());
}

INSTANTIATE_TEST_SUITE_P(Clients, EngineRefusal,
                         ::testing::Values(Refusal{"MENU APP", 2}, Refusal{"ALL APP", 1}, Refusal{"ALL APP", 3},
                                           Refusal{"", 2}));

TEST_F(EngineTest, RequestsBeforeTheHelloEndTheConnection) {
    // Unlike a refused hello, this gets no answer at all: the false return is the whole reaction.
    EXPECT_FALSE(engine.receive(record(TestMixer{})));
    EXPECT_TRUE(sent.empty());
}

// In TestMixer's mask bit 0x1 flags the channel, 0x2 level, 0x4 gain and 0x8 temperature. Mask 0x3
// therefore stores level 40 in channel 2 and drops the gain of -7, which the report shows as the
// stored 0.
TEST_F(EngineTest, ARequestChangesOnlyItsFlaggedFieldsOfItsChannel) {
    connect();
    TestMixer r;
    r.mask = 0x1 | 0x2;
    r.channel = 2;
    r.level = 40;
    r.gain = -7;  // not flagged: carries no meaning
    engine.receive(record(r));

    const TestMixer report = only<TestMixer>();
    EXPECT_EQ(report.mask, 0x3u);
    EXPECT_EQ(report.timesMask, 0u);
    EXPECT_EQ(report.command.mask, 0u);
    EXPECT_EQ(report.channel, 2);
    EXPECT_EQ(report.level, 40);
    EXPECT_EQ(report.gain, 0);
    // Read from the engine and not from the report: the neighbours must be untouched, and channel
    // 3 must still carry its own number although nobody wrote to it.
    EXPECT_EQ(stored(2).level, 40);
    EXPECT_EQ(stored(0).level, 0);
    EXPECT_EQ(stored(3).channel, 3);
}

TEST_F(EngineTest, TheChannelBitAloneAsksForThatChannelAndChangesNothing) {
    connect();
    TestMixer set;
    set.mask = 0x1 | 0x4;
    set.channel = 3;
    set.gain = 12;
    engine.receive(record(set));
    sent.clear();

    // The request carries a gain of 99 without its bit 0x4. The answer must show the stored 12,
    // which proves that the fields are filled from the engine's record and not echoed from the
    // request.
    TestMixer ask;
    ask.mask = 0x1;
    ask.channel = 3;
    ask.gain = 99;
    engine.receive(record(ask));
    const TestMixer report = only<TestMixer>();
    EXPECT_EQ(report.mask, 0x1u);
    EXPECT_EQ(report.channel, 3);
    EXPECT_EQ(report.gain, 12);
}

TEST_F(EngineTest, AnEmptyRequestIsAnsweredWithTheWholeRecordAndDataMasksZero) {
    connect();
    TestSystem set;
    set.mask = 0x1;
    set.format = 6;
    engine.receive(record(set));
    sent.clear();

    // With no bit set the request asks for the record as it stands. The answer keeps the mask at
    // zero, so the client can tell a resend from a change, while format still shows the stored 6.
    engine.receive(record(TestSystem{}));
    const TestSystem report = only<TestSystem>();
    EXPECT_EQ(report.mask, 0u);
    EXPECT_EQ(report.format, 6);
}

TEST_F(EngineTest, AResendOfAChannelRecordStillNamesItsChannel) {
    connect();
    TestMixer ask;
    // The channel is filled in but its bit is not set. The engine must read the channel byte even
    // so, and it sets bit 0x1 in the answer so that the client knows which instance the data
    // belongs to.
    ask.channel = 1;
    engine.receive(record(ask));
    const TestMixer report = only<TestMixer>();
    EXPECT_EQ(report.mask, 0x1u);
    EXPECT_EQ(report.timesMask, 0u);
    EXPECT_EQ(report.channel, 1);
}

TEST_F(EngineTest, EachArrayElementHasItsOwnBit) {
    connect();
    TestMixer r;
    r.mask = 0x1;
    r.channel = 0;
    // Bit i of timesMask stands for times[i]. Here only bit 2 is set, so the 22 is stored and the
    // 11 in times[1] is dropped, leaving the 0 that was there.
    r.timesMask = 1u << 2;
    r.times[1] = 11;
    r.times[2] = 22;
    engine.receive(record(r));
    const TestMixer report = only<TestMixer>();
    EXPECT_EQ(report.timesMask, 1u << 2);
    EXPECT_EQ(report.times[1], 0);
    EXPECT_EQ(report.times[2], 22);
}

TEST_F(EngineTest, GroupedFieldsTravelUnderOneBit) {
    connect();
    TestSystem r;
    // Bit 0x2 covers tag and name together, so one flag must store both and report both. A request
    // cannot change one of them without also carrying a valid value for the other.
    r.mask = 0x2;
    r.tag = 9;
    std::strcpy(r.name, "CAM 1");
    engine.receive(record(r));
    const TestSystem report = only<TestSystem>();
    EXPECT_EQ(report.mask, 0x2u);
    EXPECT_EQ(report.tag, 9);
    EXPECT_STREQ(report.name, "CAM 1");
}

TEST_F(EngineTest, FieldsOnlyTheEngineReportsAreIgnoredInRequests) {
    connect();
    TestMixer r;
    // Bit 0x8 is set, so the field is refused for its direction and not for a missing flag. The
    // bit is also left out of the report, which would otherwise confirm a value that was not
    // stored.
    r.mask = 0x1 | 0x8;
    r.temperature = 70;
    engine.receive(record(r));
    const TestMixer report = only<TestMixer>();
    EXPECT_EQ(report.mask, 0x1u);
    EXPECT_EQ(report.temperature, 0);
}

TEST_F(EngineTest, RequestsForAChannelBeyondTheRecordsAreIgnored) {
    connect();
    TestMixer r;
    r.mask = 0x3;
    // TestMixer has channels 0 to 3. The number comes from the client and must be checked before
    // it picks an instance; a request out of range is dropped without a report.
    r.channel = 255;
    r.level = 1;
    engine.receive(record(r));
    EXPECT_TRUE(sent.empty());
}

// Without a hook a command is answered in the report of its own request. The engine sets kResult
// beside kCommand and overwrites the client's -9 with its success code, 0 for this record.
TEST_F(EngineTest, ACommandIsAnsweredWithSuccessInTheReportOfItsRequest) {
    connect();
    TestMixer r;
    r.mask = 0x1;
    r.channel = 1;
    r.command.mask = CommandBlock::kCommand;
    r.command.command = 5;
    r.command.result = -9;  // the result is the engine's
    engine.receive(record(r));
    const TestMixer answer = only<TestMixer>();
    EXPECT_EQ(answer.command.mask, CommandBlock::kCommand | CommandBlock::kResult);
    EXPECT_EQ(answer.command.command, 5);
    EXPECT_EQ(answer.command.result, 0);

    // The command and its result belong to one report. A later request on the same channel must
    // not bring them back, or the client would take an old answer for a new one.
    TestMixer next;
    next.mask = 0x3;
    next.channel = 1;
    next.level = 2;
    engine.receive(record(next));
    const TestMixer later = only<TestMixer>();
    EXPECT_EQ(later.command.mask, 0u);
    EXPECT_EQ(later.command.result, 0);
}

TEST_F(EngineTest, AConfiguredCommandResultComesAfterItsTicksInAReportOfItsOwn) {
    connect();
    // The hook holds the result and the number of timer ticks before it: -3 after two ticks. The
    // first report then confirms just the command, tick one is silent, tick two brings the result
    // with the channel bit, and tick three shows that it is not sent again.
    engine.setCommandHook(TestMixer::wireKind, {-3, 2});
    TestMixer r;
    r.mask = 0x1;
    r.channel = 2;
    r.command.mask = CommandBlock::kCommand;
    r.command.command = 1;
    engine.receive(record(r));
    EXPECT_EQ(only<TestMixer>().command.mask, CommandBlock::kCommand);

    engine.timerTick();
    EXPECT_TRUE(sent.empty());
    engine.timerTick();
    const TestMixer answer = only<TestMixer>();
    EXPECT_EQ(answer.channel, 2);
    EXPECT_EQ(answer.mask, 0x1u);
    EXPECT_EQ(answer.command.mask, CommandBlock::kResult);
    EXPECT_EQ(answer.command.result, -3);
    engine.timerTick();
    EXPECT_TRUE(sent.empty());
}

// A long delay of 50 ticks leaves the command pending while answerCommand sends -1 at once. The 60
// ticks that follow outlast the delay, so a pending answer that had not been removed would show up
// as a second result.
TEST_F(EngineTest, AForcedAnswerReplacesThePendingOne) {
    connect();
    engine.setCommandHook(TestMixer::wireKind, {0, 50});
    TestMixer r;
    r.mask = 0x1;
    r.command.mask = CommandBlock::kCommand;
    r.command.command = 1;
    engine.receive(record(r));
    sent.clear();
    ASSERT_TRUE(engine.answerCommand(TestMixer::wireKind, 0, -1));
    EXPECT_EQ(only<TestMixer>().command.result, -1);
    for (int i = 0; i < 60; ++i) engine.timerTick();
    EXPECT_TRUE(sent.empty());
    // No command is waiting on this record, so there is nothing to answer and the call returns
    // false.
    EXPECT_FALSE(engine.answerCommand(TestSystem::wireKind, 0, 0));
}

// The success code depends on the record kind: 1 for the chroma key record and 0 for the SD card
// record. Code that handles results must not treat 0 as success for every kind.
TEST(EngineCommands, TheChromaKeyRecordSucceedsWithOne) {
    EXPECT_EQ(qvengine::successCode(qvif::kindNumber(qvif::Kind::ChromaKey)), 1);
    EXPECT_EQ(qvengine::successCode(qvif::kindNumber(qvif::Kind::SdCard)), 0);
}

// setField is the engine's own way to change a record, so it may write temperature, which a client
// request cannot. It returns an empty string on success and reports the channel bit together with
// the field's bit, here 0x1 and 0x8.
TEST_F(EngineTest, SettingAFieldByNameStoresAndReportsItWithItsBit) {
    connect();
    const std::vector<std::string> hot{"70"};
    EXPECT_EQ(engine.setField("TestMixer@1.temperature", hot), "");
    TestMixer report = only<TestMixer>();
    EXPECT_EQ(report.mask, 0x1u | 0x8u);
    EXPECT_EQ(report.temperature, 70);
    EXPECT_EQ(report.channel, 1);

    const std::vector<std::string> minus{"-5"};
    EXPECT_EQ(engine.setField("TestMixer@1.times[3]", minus), "");
    report = only<TestMixer>();
    // Element 3 has bit 1 << 3, which is 0x8 in timesMask; it is unrelated to the 0x8 of
    // temperature in mask.
    EXPECT_EQ(report.timesMask, 0x8u);
    EXPECT_EQ(report.times[3], -5);

    const std::vector<std::string> text{"CAM 2"};
    EXPECT_EQ(engine.setField("TestSystem.name", text), "");
    EXPECT_STREQ(only<TestSystem>().name, "CAM 2");
    EXPECT_EQ(engine.compareField("TestSystem.name", text), "");
    EXPECT_EQ(engine.compareField("TestMixer@1.times[3]", minus), "");
    // times[2] was not written and still holds 0, so comparing it with -5 must give a reason. This
    // also shows that compareField looks at the element named and not at the array as a whole.
    EXPECT_NE(engine.compareField("TestMixer@1.times[2]", minus), "");
}

// A path and values that setField must refuse, with a fragment of the expected reason. Matching a
// fragment leaves the rest of the wording free to change.
struct BadSet {
    const char* path;
    std::vector<std::string> values;
    const char* why;
};
void PrintTo(const BadSet& c, std::ostream* os) { *os << c.path << ": " << c.why; }

class EngineBadSet : public EngineTest, public ::testing::WithParamInterface<BadSet> {};

TEST_P(EngineBadSet, IsRefusedWithAReasonAndReportsNothing) {
    connect();
    const std::string why = engine.setField(GetParam().path, GetParam().values);
    EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
    // A refused change must not reach the client, so the values have to be checked before anything
    // is reported.
    EXPECT_TRUE(sent.empty());
}

// The limits are tried just past their ends: channel 4 of 0 to 3, element 4 of 0 to 3, and 256 for
// a field that holds up to 255. The channel byte is fixed because it identifies its instance, and
// events have no stored record to set.
INSTANTIATE_TEST_SUITE_P(
    Paths, EngineBadSet,
    ::testing::Values(BadSet{"NoSuch.level", {"1"}, "no record"}, BadSet{"TestMixer.volume", {"1"}, "no field"},
                      BadSet{"TestMixer@4.level", {"1"}, "no channel"}, BadSet{"TestMixer.times", {"1"}, "element"},
                      BadSet{"TestMixer.times[4]", {"1"}, "4 elements"}, BadSet{"TestMixer.level", {"256"}, "fit"},
                      BadSet{"TestMixer.channel", {"1"}, "fixed"}, BadSet{"TestSystem.name", {"far too long"}, "longer"},
                      BadSet{"TestMixer.gain", {"1", "2", "3"}, "takes one number"}, BadSet{"QvifEvent.kind", {"1"}, "event"}));

TEST_F(EngineTest, DumpListsEveryFieldAndElement) {
    connect();
    const std::vector<std::string> v{"-5"};
    engine.setField("TestMixer@2.times[1]", v);
    // The dump starts with the record and channel, then gives one indented line per field or
    // element, with nested fields written as block.field. The channel line shows 2 although
    // nothing set it, since each instance carries its number from the start.
    const std::string text = engine.dump("TestMixer@2");
    EXPECT_NE(text.find("TestMixer@2\n"), std::string::npos);
    EXPECT_NE(text.find("  times[1] = -5\n"), std::string::npos);
    EXPECT_NE(text.find("  channel = 2\n"), std::string::npos);
    EXPECT_NE(text.find("  command.result = 0\n"), std::string::npos);
}

TEST_F(EngineTest, OpeningAMenuClosesTheOpenPageAndOpensTheNew) {
    connect();
    registerPage("BKGD", 0, 0);
    registerPage("Key", 2, 80);
    // Menu 7 has no registered page, so openMenu returns false and nothing is opened; the next
    // check would show a stray event.
    EXPECT_FALSE(engine.openMenu(7));
    ASSERT_TRUE(engine.openMenu(0));
    // Event kind 0x3C opens a page and 0x3D closes one. Page id 0 is a valid page here, so a zero
    // id must not be read as no page being open.
    EXPECT_EQ(pageEvents(), (std::vector<std::pair<int, int>>{{0x3C, 0}}));
    ASSERT_TRUE(engine.openMenu("Key"));
    // The close of the old page comes before the open of the new one, so the client does not see
    // two pages open at once.
    EXPECT_EQ(pageEvents(), (std::vector<std::pair<int, int>>{{0x3D, 0}, {0x3C, 80}}));
}

TEST_F(EngineTest, ARegistrationAgainRebindsTheMenuAndInputFollows) {
    connect();
    registerPage("IN", 18, 64);
    engine.openMenu(18);
    sent.clear();
    // Menu 18 is open on page 64 when it is registered again with page 65. The entry is replaced,
    // not added, and because the menu is open the client gets a close for 64 and an open for 65.
    registerPage("IN", 18, 65);
    ASSERT_EQ(engine.pages().size(), 1u);
    EXPECT_EQ(pageEvents(), (std::vector<std::pair<int, int>>{{0x3D, 64}, {0x3C, 65}}));
    // The same registration once more changes nothing, so the open page must not be closed and
    // opened again.
    registerPage("IN", 18, 65);
    EXPECT_TRUE(pageEvents().empty());
    // The key event leaves its page id unset. The engine fills in the page that is open now, 65,
    // and leaves the key code as it was.
    QvifEvent key;
    key.kind = QvifEvent::kFunctionKey;
    key.code = 2;
    ASSERT_TRUE(engine.toOpenPage(key));
    const QvifEvent routed = only<QvifEvent>();
    EXPECT_EQ(routed.pageId, 65);
    EXPECT_EQ(routed.code, 2);

    registerPage("SYS", 21, 212);
    // The menu id decides which entry is replaced: the new name and page take the place of the old
    // ones for menu 21. As that menu is not open, no page events follow.
    registerPage("SYS LOCKED", 21, 2);
    ASSERT_EQ(engine.pages().size(), 2u);
    EXPECT_EQ(engine.pages().back().name, "SYS LOCKED");
    EXPECT_TRUE(pageEvents().empty()) << "menu 21 is not open";
}

TEST_F(EngineTest, CrosspointKeysGoToTheOpenPage) {
    connect();
    QvifKeyEvent press;
    press.kind = QvifKeyEvent::kPressed;
    press.key = 203;
    // With no page open there is nobody to receive the key, so the call returns false.
    EXPECT_FALSE(engine.toOpenPage(press));
    registerPage("Time", 8, 224);
    engine.openMenu(8);
    sent.clear();
    // Crosspoint keys use a record of their own, but they are routed like function keys: the page
    // id is filled in, while key and kind pass through.
    ASSERT_TRUE(engine.toOpenPage(press));
    const QvifKeyEvent routed = only<QvifKeyEvent>();
    EXPECT_EQ(routed.pageId, 224);
    EXPECT_EQ(routed.key, 203);
    EXPECT_EQ(routed.kind, QvifKeyEvent::kPressed);
}

TEST_F(EngineTest, ClosingAPageThatMenuappOpenedReturnsToTheOneBelow) {
    connect();
    registerPage("SD Card", 13, 244);
    registerPage("File List", 45, 248);
    engine.openMenu(13);
    sent.clear();
    // Menuapp names the page by its page id here, where the engine's openMenu takes a menu id or a
    // name. The page that was open, 244, is closed but remembered under the new one.
    qvif::wire::PageRef ref;
    ref.pageId = 248;
    engine.receive(control(Control::OpenPage, ref));
    EXPECT_EQ(pageEvents(), (std::vector<std::pair<int, int>>{{0x3D, 244}, {0x3C, 248}}));
    // ClosePage has no body: it acts on the page that is open. The first close uncovers 244 and
    // opens it again; the second finds nothing below, so it sends a close alone and leaves no page
    // open.
    engine.receive(Message{kindNumber(Control::ClosePage), {}});
    EXPECT_EQ(pageEvents(), (std::vector<std::pair<int, int>>{{0x3D, 248}, {0x3C, 244}}));
    engine.receive(Message{kindNumber(Control::ClosePage), {}});
    EXPECT_EQ(pageEvents(), (std::vector<std::pair<int, int>>{{0x3D, 244}}));
    EXPECT_FALSE(engine.openPage());
}

TEST_F(EngineTest, TextEntryOpensTheKeyboardAndReturnsToTheFieldsPage) {
    connect();
    registerPage("SYS", 21, 212);
    registerPage("SOFTKEY", 26, 192);
    engine.openMenu(21);
    sent.clear();

    qvif::wire::TextEntry entry;
    entry.mode = 7;
    entry.maxLength = 15;
    qvif::wire::copyName(entry.text, "192.168.0.8");
    engine.receive(control(Control::TextEntry, entry));
    ASSERT_EQ(sent.size(), 3u);
    // Copied before pageEvents empties sent, because the pairs it returns leave out the mode,
    // length and text that are checked below. These travel in the third event, 0x46, after the
    // keyboard page has been opened.
    const QvifEvent open = qvif::wire::bodyOf<QvifEvent>(sent[2]);
    EXPECT_EQ(pageEvents(), (std::vector<std::pair<int, int>>{{0x3D, 212}, {0x3C, 192}, {0x46, 192}}));
    EXPECT_EQ(open.value, 7);
    EXPECT_EQ(open.maxLength, 15);
    EXPECT_STREQ(open.text, "192.168.0.8");

    // The keyboard page's reply comes in as a record and is sent back to the client for the field
    // that asked. only allows a single message, so the reply does not close the keyboard by
    // itself; EndTextEntry does that and returns to page 212.
    QvifImeEvent reply;
    reply.mode = 7;
    reply.maxLength = 15;
    std::strcpy(reply.text, "10.0.0.1");
    engine.receive(record(reply));
    EXPECT_STREQ(only<QvifImeEvent>().text, "10.0.0.1");
    engine.receive(Message{kindNumber(Control::EndTextEntry), {}});
    EXPECT_EQ(pageEvents(), (std::vector<std::pair<int, int>>{{0x3D, 192}, {0x3C, 212}}));
}

TEST_F(EngineTest, TextEntryWithoutAKeyboardPageIsCancelledAtOnce) {
    connect();
    qvif::wire::TextEntry entry;
    entry.mode = 1;
    entry.maxLength = 8;
    qvif::wire::copyName(entry.text, "abc");
    engine.receive(control(Control::TextEntry, entry));
    // With no keyboard page registered, nobody could ever finish the entry. The engine therefore
    // replies at once with the text it was given, so the field keeps its value and the client is
    // not left waiting.
    const QvifImeEvent reply = only<QvifImeEvent>();
    EXPECT_EQ(reply.kind, QvifImeEvent::kReply);
    EXPECT_STREQ(reply.text, "abc");
    EXPECT_NE(log.str().find("no soft keyboard page"), std::string::npos);
}

TEST_F(EngineTest, AKeyboardReplyWithNoEntryOpenIsIgnored) {
    connect();
    // A reply is passed on just while an entry is open; without one there is no field it could
    // belong to.
    engine.receive(record(QvifImeEvent{}));
    EXPECT_TRUE(sent.empty());
}

TEST_F(EngineTest, TheScreenKeepsTheLastDescription) {
    connect();
    int changes = 0;
    engine.setScreenListener([&] { ++changes; });
    const std::string text = "BKGD\n", svg = "<svg/>";
    const Message m = qvif::wire::displayMessage(text, svg);
    // The same description arrives twice but the listener runs once, since the screen did not
    // change the second time.
    engine.receive(m);
    engine.receive(m);
    EXPECT_EQ(engine.screenText(), text);
    EXPECT_EQ(engine.screenSvg(), svg);
    EXPECT_EQ(changes, 1);
}

// An engine over every record of the build, with menuapp connected.
class BuildEngineTest : public ::testing::Test {
protected:
    BuildEngineTest() : engine([this](const Message& m) { sent.push_back(m); }, log) {}
    // The connect reports stay in sent, unlike after EngineTest::connect. A test that counts later
    // messages has to clear them first.
    void SetUp() override { ASSERT_TRUE(engine.receive(helloFromMenuapp())); }

    std::ostringstream log;
    std::vector<Message> sent;
    Engine engine;
};

// The key memory is no channel record, but the engine keeps one coupling per
// target and reports both at connect.
TEST_F(BuildEngineTest, KeyMemoryKeepsOneCouplingPerTarget) {
    const uint16_t kind = qvif::kindNumber(qvif::Kind::KeyMemory);
    const qvif::RecordInfo* info = qvif::findRecord(kind);
    ASSERT_NE(info, nullptr);
    std::vector<int> targets;
    // In this record the mask word fills the first four bytes, byte 4 names the target and byte 5
    // holds the coupling. The reports are those sent at connect, and they must come in target
    // order.
    for (const Message& m : sent)
        if (m.kind == kind) targets.push_back(m.bytes[4]);
    EXPECT_EQ(targets, (std::vector<int>{0, 1}));

    // Target 0 is given coupling 1 and target 1 coupling 2. The values differ, so a request stored
    // under the wrong target, or one overwriting the other, would show in the checks below.
    for (uint8_t target : {uint8_t(0), uint8_t(1)}) {
        std::vector<uint8_t> request(info->size, 0);
        request[0] = 0x3;  // target and coupling
        request[4] = target;
        request[5] = uint8_t(target + 1);
        engine.receive(Message{kind, request});
    }
    // The second argument of stored picks the target here, although the record has no channel
    // byte.
    EXPECT_EQ(engine.stored(kind, 0)[5], 1);
    EXPECT_EQ(engine.stored(kind, 1)[5], 2);
}

// A restore request has no mask words: the engine keeps it whole, as it
// came, and answers nothing.
TEST_F(BuildEngineTest, RestoreIsTakenWholeAndReportsNothing) {
    sent.clear();
    // The line about the request being taken whole is looked for in the log, so tracing is turned
    // on first.
    engine.setTrace(true);
    // Reads the record afresh at each call and returns a copy, so the first request and the one
    // replacing it can be checked separately. A size mismatch is recorded without stopping, hence
    // the second test before the copy.
    const auto storedRestore = [&] {
        QvifRestore out;
        const auto bytes = std::as_const(engine).stored(QvifRestore::wireKind);
        EXPECT_EQ(bytes.size(), sizeof out);
        if (bytes.size() == sizeof out) std::memcpy(&out, bytes.data(), sizeof out);
        return out;
    };

    EXPECT_TRUE(engine.receive(record(kRestoreAtStart)));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(storedRestore().command, 3);
    EXPECT_EQ(storedRestore().parts, 15u);
    // The log shows the body as 32-bit words in hexadecimal: command 3, then parts 15 as 0000000f,
    // then a zero word.
    EXPECT_NE(log.str().find("<- QvifRestore request taken whole: 00000003 0000000f 00000000"), std::string::npos);
    EXPECT_EQ(log.str().find("ignored"), std::string::npos);

    // The second request replaces the first completely. With no mask to say which fields count,
    // parts must drop from 15 to 0 instead of keeping its old value.
    EXPECT_TRUE(engine.receive(record(kRestoreAbort)));
    EXPECT_TRUE(sent.empty());
    const QvifRestore abort = storedRestore();
    EXPECT_EQ(abort.command, 2);
    EXPECT_EQ(abort.parts, 0u);
    EXPECT_EQ(abort.flag, 1);
}

// The alarm service's requests cross as a control message of their own: the
// engine logs each with its bytes, counts it and answers nothing.
TEST_F(BuildEngineTest, AnAlarmIsLoggedWithItsBytesAndCounted) {
    sent.clear();
    EXPECT_EQ(engine.alarmRequests(), 0u);
    qvif::wire::Alarm alarm;
    alarm.bytes[0] = 0x6e;
    alarm.bytes[2] = 0x06;
    EXPECT_TRUE(engine.receive(control(Control::Alarm, alarm)));
    // The same body is sent again with just the middle byte changed, so the second log line must
    // read 6e a5 06. The first line had 00 there, which shows that zero bytes are logged too.
    alarm.bytes[1] = 0xa5;
    EXPECT_TRUE(engine.receive(control(Control::Alarm, alarm)));
    EXPECT_EQ(engine.alarmRequests(), 2u);
    EXPECT_TRUE(sent.empty());
    EXPECT_NE(log.str().find("qvengine: alarm requested: 6e 00 06\n"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("qvengine: alarm requested: 6e a5 06\n"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("ignored"), std::string::npos);
}

// Messages menuapp might send, of every kind, with odd contents that pass
// the framing's checks (the engine takes no other).
class RandomClient {
public:
    // The pool holds the kinds of the catalog's records and the listed controls. Hello is not
    // among them, so the engine must be connected before these messages are fed to it. The catalog
    // is kept as a view and has to outlive this object.
    RandomClient(unsigned seed, std::span<const qvif::RecordInfo* const> catalog) : rng_(seed), catalog_(catalog) {
        for (const qvif::RecordInfo* info : catalog) kinds_.push_back(info->kind);
        for (Control c : {Control::RegisterPage, Control::OpenPage, Control::ChangePage, Control::ClosePage,
                          Control::Display, Control::TextEntry, Control::EndTextEntry, Control::RegisterFunction,
                          Control::SetFunctionState, Control::OpenMenu})
            kinds_.push_back(kindNumber(c));
    }

    // Draws messages until one passes the framing check for its direction, so kinds that the check
    // refuses toward the engine are drawn and thrown away. It gives no message just when a drawn
    // kind has no size rule.
    std::optional<Message> next() {
        for (;;) {
            Message m{kinds_[rng_() % kinds_.size()], {}};
            const auto rule = qvif::wire::sizeRule(m.kind, catalog_);
            if (!rule) return std::nullopt;
            // A display message has an 8-byte head and here 0 to 63 bytes after it. The other
            // kinds use the smallest size their rule allows.
            const size_t size = m.kind == kindNumber(Control::Display) ? 8 + rng_() % 64 : rule->min;
            m.bytes.resize(size);
            // Three bytes in four fall in 0 to 3, the rest anywhere in 0 to 255. Small values
            // often hit real channels, mask bits and ids, so the messages reach deep into the
            // engine; the others bring in the values out of range.
            for (uint8_t& b : m.bytes) b = uint8_t(rng_() % 4 ? rng_() % 4 : rng_());
            if (m.kind == kindNumber(Control::Display)) {
                // The two lengths must add up to the bytes after the head, or the check would
                // refuse the message. With a size of 20 there are 12 such bytes: a text length of
                // 5 leaves 7 for the drawing.
                const uint32_t text = uint32_t(rng_() % (size - 8 + 1)), svg = uint32_t(size - 8 - text);
                std::memcpy(m.bytes.data(), &text, 4);
                std::memcpy(m.bytes.data() + 4, &svg, 4);
            }
            if (qvif::wire::check(m, qvif::wire::Direction::ToEngine, catalog_).empty()) return m;
        }
    }
    // Draws from the same generator as the messages, so a whole run still follows from its seed. n
    // must not be zero, as it is the divisor.
    unsigned pick(unsigned n) { return unsigned(rng_() % n); }

private:
    // The standard fixes this generator's sequence for a given seed, and the draws use plain
    // remainders instead of a library distribution, whose results may differ between
    // implementations.
    std::mt19937 rng_;
    std::span<const qvif::RecordInfo* const> catalog_;
    std::vector<uint16_t> kinds_;
};

// Whatever menuapp sends within the framing's rules, however odd its
// contents (channels out of range, texts without their NUL, pages never
// registered, replies out of turn), the engine keeps going, answers only with
// frames that pass the checks, and keeps each instance's channel byte.
TEST_F(BuildEngineTest, RandomInputKeepsEveryReportSoundAndEveryChannelInPlace) {
    engine.setTrace(true);
    // The fixed seed makes a failure repeatable: the message number in the failure text leads to
    // the same message on the next run.
    RandomClient client(26, engine.catalog());
    for (int n = 0; n < 20000; ++n) {
        const std::optional<Message> m = client.next();
        ASSERT_TRUE(m);
        ASSERT_TRUE(engine.receive(*m)) << "message " << n;
        // Ticks are mixed in between the messages, so that work waiting on the timer also runs
        // amid odd input.
        if (n % 97 == 0) engine.timerTick();
        for (const Message& out : sent)
            ASSERT_EQ(qvif::wire::check(out, qvif::wire::Direction::ToClient, engine.catalog()), "") << "message " << n;
        // Cleared after each round, so that a bad frame is blamed on the message that led to it
        // and the list does not grow over 20000 rounds.
        sent.clear();
    }
    for (const qvif::RecordInfo* info : engine.catalog()) {
        if (info->channelOffset < 0) continue;
        for (int ch = 0; ch < info->channelCount; ++ch) {
            const auto bytes = std::as_const(engine).stored(info->kind, ch);
            ASSERT_EQ(bytes.size(), info->size) << info->name;
            // The channel byte can be written to by a request with odd contents. If it moved,
            // later reports would name the wrong channel, so each instance is checked after the
            // whole run.
            EXPECT_EQ(bytes[size_t(info->channelOffset)], ch) << info->name;
        }
    }
}

// Everything a session can leave in an engine, as the client and the
// console see it.
struct EngineView {
    std::vector<Message> sent;
    std::vector<std::vector<uint8_t>> stored;
    std::vector<std::string> pages;
    std::vector<std::string> functions;
    std::optional<int> openMenu;
    std::string screen;
    uint64_t screens = 0;
    // The configured result for each catalog record, in catalog order. A hook left over from an
    // earlier session would show here even if no command had used it.
    std::vector<int16_t> hookResults;
    bool connected = false;
};

// The same client talking to the engine: a connect, odd messages, timer
// ticks and command answers; then what it left.
EngineView probe(Engine& engine, std::vector<Message>& sent, unsigned seed) {
    // sent must be the list that this engine's callback fills. It is emptied once here and not
    // again during the run, so the view holds the complete traffic in order, from the
    // acknowledgement on.
    sent.clear();
    RandomClient client(seed, engine.catalog());
    engine.receive(helloFromMenuapp());
    for (int n = 0; n < 3000; ++n) {
        if (const std::optional<Message> m = client.next()) engine.receive(*m);
        if (n % 31 == 0) engine.timerTick();
        // Menus 0 to 63 are tried from the engine's side as well. The draw comes from the client's
        // generator, so two probes with the same seed open the same menus.
        if (n % 101 == 0) engine.openMenu(int(client.pick(64)));
    }
    EngineView view;
    view.sent = sent;
    for (const qvif::RecordInfo* info : engine.catalog()) {
        // At least two instances are read for each record, because the key memory keeps a second
        // one without being a channel record. The explicit int lets std::max compare the count
        // with the literal 2.
        for (int ch = 0; ch < std::max<int>(info->channelCount, 2); ++ch) {
            const auto bytes = std::as_const(engine).stored(info->kind, ch);
            view.stored.emplace_back(bytes.begin(), bytes.end());
        }
        view.hookResults.push_back(engine.commandHook(info->kind).result);
    }
    for (const qvengine::Page& p : engine.pages())
        view.pages.push_back(p.name + "/" + std::to_string(p.menuId) + "/" + std::to_string(p.pageId));
    for (const qvengine::FunctionRegistration& f : engine.functions()) view.functions.push_back(f.first + "/" + f.second);
    // openMenu stays empty when no page is open, which differs from menu 0 being open.
    if (const auto open = engine.openPage()) view.openMenu = open->menuId;
    view.screen = engine.screenText();
    view.screens = engine.screenCount();
    view.connected = engine.clientConnected();
    return view;
}

// Menu ids come from the peer: the ends of int open nothing and break nothing.
TEST_F(BuildEngineTest, MenuIdsAtTheEndsOfIntOpenNothing) {
    // No page has been registered in this test, so both ids must simply not be found. Any
    // arithmetic on an id at either end could overflow, which makes them worth trying.
    EXPECT_FALSE(engine.openMenu(std::numeric_limits<int>::min()));
    EXPECT_FALSE(engine.openMenu(std::numeric_limits<int>::max()));
    EXPECT_FALSE(engine.openPage());
}

// A harness may run many sessions on one engine, resetting it in between:
// after a reset the engine must answer a client exactly as a new one does.
TEST(EngineReset, AResetEngineAnswersAsANewOne) {
    std::ostringstream log;
    std::vector<Message> freshSent, usedSent;
    Engine fresh([&](const Message& m) { freshSent.push_back(m); }, log);
    Engine used([&](const Message& m) { usedSent.push_back(m); }, log);
    // Both engines get the same timer setting, so it cannot be the cause of a difference between
    // them.
    for (Engine* e : {&fresh, &used}) e->setDrivesTimer(true);
    // A session that leaves much behind: records changed, pages registered
    // and opened, commands pending with configured answers.
    for (const qvif::RecordInfo* info : used.catalog()) used.setCommandHook(info->kind, {3, 5});
    probe(used, usedSent, 1);
    used.reset();

    // Both engines now run the same seed, which differs from the earlier session's. With the same
    // seed throughout, leftovers could pass unnoticed because they would equal the new data.
    const EngineView expected = probe(fresh, freshSent, 2);
    const EngineView got = probe(used, usedSent, 2);
    // The counts must agree before the loop, which indexes both lists by the length of one.
    // Comparing message by message then names the first place where the two engines part.
    ASSERT_EQ(got.sent.size(), expected.sent.size());
    for (size_t i = 0; i < got.sent.size(); ++i) {
        EXPECT_EQ(got.sent[i].kind, expected.sent[i].kind) << "message " << i;
        EXPECT_EQ(got.sent[i].bytes, expected.sent[i].bytes) << "message " << i;
    }
    EXPECT_EQ(got.stored, expected.stored);
    EXPECT_EQ(got.hookResults, expected.hookResults);
    EXPECT_EQ(got.pages, expected.pages);
    EXPECT_EQ(got.functions, expected.functions);
    EXPECT_EQ(got.openMenu, expected.openMenu);
    EXPECT_EQ(got.screen, expected.screen);
    EXPECT_EQ(got.screens, expected.screens);
    EXPECT_EQ(got.connected, expected.connected);
    EXPECT_FALSE(expected.pages.empty());  // the probe does reach the state it compares
    EXPECT_FALSE(expected.sent.empty());
}

}  // namespace

namespace {

// The second name is the same for each registration, so the tests vary the list, the first name
// and the page id.
Message functionRegistration(uint8_t list, const char* first, uint8_t pageId) {
    qvif::wire::RegisterFunction body;
    body.list = list;
    body.pageId = pageId;
    qvif::wire::copyName(body.first, first);
    qvif::wire::copyName(body.second, "Auto");
    return control(Control::RegisterFunction, body);
}

TEST_F(EngineTest, FunctionRegistrationsAreKeptOnceAndGoWithTheClient) {
    connect();
    engine.receive(functionRegistration(0, "Cut", 5));
    // An exact repeat is not stored again, while the same name in list 1 counts as another
    // registration. Three messages therefore leave two entries.
    engine.receive(functionRegistration(0, "Cut", 5));
    engine.receive(functionRegistration(1, "Cut", 5));
    EXPECT_EQ(engine.functions().size(), 2u);
    // The registrations belong to the client's session and go when it does. connect then says
    // hello again, and the new session has to start with an empty list and be able to register Cut
    // afresh.
    engine.clientGone();
    connect();
    EXPECT_TRUE(engine.functions().empty()) << "a reconnecting menuapp inherited the registrations";
    engine.receive(functionRegistration(0, "Cut", 5));
    EXPECT_EQ(engine.functions().size(), 1u);
}

TEST_F(EngineTest, FunctionRegistrationsAreBoundedWhileTheClientStays) {
    connect();
    // The first name is the running number, so no two registrations are repeats even though the
    // list and page id wrap around. The 100 beyond the limit must be dropped, or a client could
    // make the list grow without end.
    for (size_t n = 0; n < qvengine::kMaxFunctions + 100; ++n)
        engine.receive(functionRegistration(uint8_t(n % 3), std::to_string(n).c_str(), uint8_t(n)));
    EXPECT_EQ(engine.functions().size(), qvengine::kMaxFunctions);
    EXPECT_EQ(log.str().find("more than"), log.str().rfind("more than")) << "said once";
}

TEST_F(EngineTest, ThePagesOpenedOverOthersAreRememberedUpToTheBound) {
    connect();
    registerPage("A", 1, 10);
    registerPage("B", 2, 20);
    qvif::wire::PageRef a, b;
    a.pageId = 10;
    b.pageId = 20;
    // Pages A and B are opened in turn, each over the other, four times as often as the history
    // can remember.
    for (size_t n = 0; n < 4 * qvengine::kMaxPageHistory; ++n)
        engine.receive(control(Control::OpenPage, n % 2 ? b : a));
    size_t closes = 0;
    // The second condition ends the loop even if closing never empties the history. With a history
    // that kept everything, the count would come out near four times the bound.
    while (engine.openPage() && closes <= 4 * qvengine::kMaxPageHistory) {
        engine.receive(Message{kindNumber(Control::ClosePage), {}});
        ++closes;
    }
    // One close for each remembered page, and one more for the page that was open on top of them.
    EXPECT_EQ(closes, qvengine::kMaxPageHistory + 1);
}

TEST_F(EngineTest, PagesAreFoundByMenuNameAndIdAfterManyRegistrations) {
    connect();
    for (int menu = 0; menu < 2000; ++menu) {
        std::string name = "P";
        name += std::to_string(menu);
        // The page id is one byte and wraps: menus 0, 256 and 512 all get page 0. Pages must
        // therefore be told apart by menu id and name, not by page id.
        registerPage(name.c_str(), menu, uint8_t(menu));
    }
    ASSERT_EQ(engine.pages().size(), 2000u);
    ASSERT_TRUE(engine.openMenu("P1999"));
    EXPECT_EQ(engine.openPage()->menuId, 1999);
    // The new entry takes menu 1999 from P1999 and the name P5 from menu 5. Two entries go and one
    // is added, so 2000 becomes 1999, and neither menu 5 nor the name P1999 may be found
    // afterwards.
    registerPage("P5", 1999, 7);  // rebinds both menu 1999 and the name P5
    EXPECT_EQ(engine.pages().size(), 1999u);
    ASSERT_TRUE(engine.openMenu("P5"));
    EXPECT_EQ(engine.openPage()->menuId, 1999);
    EXPECT_FALSE(engine.openMenu(5));
    EXPECT_FALSE(engine.openMenu("P1999"));
}

}  // namespace
