// QvifConnection against the in-process engine: what reaches the callbacks
// and when, what leaves and in which flush, and the operator's input.
#include <gtest/gtest.h>

#include <cstring>

#include "Harness.h"
#include "Qvtk.h"
#include "test_records.h"

namespace {

// What the callbacks below have received, in order of arrival. They are plain functions without a
// context argument, so they write to the one global, which the fixture clears for each test.
struct Seen {
    std::vector<TestSystem> systems;
    std::vector<TestMixer> mixers;
    std::vector<QvifEvent> events;
    std::vector<QvifKeyEvent> keys;
    int ticks = 0;
    std::vector<QvifImeEvent> replies;
};
Seen seen;

void onSystem(const TestSystem& r) { seen.systems.push_back(r); }
void onMixer(const TestMixer& r) { seen.mixers.push_back(r); }
void onEvent(const QvifEvent& e) { seen.events.push_back(e); }
void onKey(const QvifKeyEvent& e) { seen.keys.push_back(e); }
void onTimer(const QvifTimerEvent&) { ++seen.ticks; }

QvifConnection& connection() { return QvifConnection::instance(); }

class HarnessTest : public ::testing::Test {
protected:
    // The harness comes up with the test catalog rather than its default one, so the kinds that
    // can travel are those listed in kTestCatalog.
    HarnessTest() : h(kTestCatalog) { seen = Seen{}; }

    // Leaves a started connection with page "TEST" under menu number 99 and page id 7. The page is
    // registered before start(), whose flush carries the registration to the engine. Events that
    // start() brought in are cleared, so a test counts only its own. A failed ASSERT here returns
    // from this helper, not from the calling test.
    void startWithPage() {
        ASSERT_TRUE(h.connect());
        connection().setCallback(onEvent);
        connection().setCallback(onKey);
        connection().registerPage("TEST", 99, 7);
        h.start();
        seen.events.clear();
    }

    qv::Harness h;
};

// The engine has its TestSystem broadcast ready once connected, but holds it until start().
// Setting the callback between the two is therefore early enough to receive it.
TEST_F(HarnessTest, NothingReachesACallbackBeforeTheLoopStarts) {
    ASSERT_TRUE(h.connect());
    connection().setCallback(onSystem);
    EXPECT_TRUE(seen.systems.empty());
    h.start();
    ASSERT_EQ(seen.systems.size(), 1u);
    EXPECT_EQ(seen.systems[0].mask, 0x3u);
}

// The message is written during connect(), so the capture has to begin before the call.
TEST_F(HarnessTest, AnotherClientIsRefusedAndSaysSo) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(h.connect("MENU", 2));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "qvif: cannot connect as \"MENU\": the engine refused this client (its console says why)\n");
    EXPECT_FALSE(connection().isConnected());
}

// level changes to 2 after the first request, yet 1 is what leaves and what the engine stores for
// channel 1: request() takes a copy. Records and events share one queue, so the order mixer,
// system, event survives, and one flush gives all three the same batch number.
TEST_F(HarnessTest, RequestsCopyTheRecordWhenMadeAndKeepTheirOrderAcrossKinds) {
    ASSERT_TRUE(h.connect());
    TestMixer mixer;
    mixer.mask = 0x3;
    mixer.channel = 1;
    mixer.level = 1;
    connection().request(mixer);
    mixer.level = 2;
    TestSystem system;
    connection().request(system);
    QvifImeEvent reply;
    std::strcpy(reply.text, "abc");
    connection().sendEvent(reply);
    EXPECT_TRUE(h.requests().empty());
    connection().flush();

    const auto& sent = h.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(sent[0].is<TestMixer>());
    EXPECT_EQ(sent[0].as<TestMixer>().level, 1);
    EXPECT_TRUE(sent[1].is<TestSystem>());
    EXPECT_TRUE(sent[2].is<QvifImeEvent>());
    EXPECT_EQ(sent[0].batch, sent[2].batch);
    EXPECT_EQ(h.stored<TestMixer>(1).level, 1);
}

// Turns each event into a request whose level is the event's code, so a test can tell which event
// caused which request.
void requestLevel(const QvifEvent& e) {
    TestMixer mixer;
    mixer.mask = 0x3;
    mixer.level = static_cast<uint8_t>(e.code);
    QvifConnection::instance().request(mixer);
}

// Opening the page and pressing F3 each run the callback once, which makes two requests. Their
// batch numbers differ because the queue is flushed after each callback rather than once at the
// end.
TEST_F(HarnessTest, EachReturnOfACallbackFlushesWhatItRequested) {
    startWithPage();
    connection().setCallback(requestLevel);
    connection().setCallback(onMixer);
    ASSERT_TRUE(h.openMenu(99));
    ASSERT_TRUE(h.functionKey(3));
    ASSERT_EQ(h.requests().size(), 2u);
    EXPECT_NE(h.requests()[0].batch, h.requests()[1].batch);
    // F3 arrives with code 2, since function key codes count from 0.
    EXPECT_EQ(h.requests()[1].as<TestMixer>().level, 2);
    // The engine's reports came back through the record's callback.
    ASSERT_EQ(seen.mixers.size(), 2u);
    EXPECT_EQ(seen.mixers[1].level, 2);
    EXPECT_EQ(seen.mixers[1].mask, 0x3u);
}

// start() is not called, so the connect broadcast is still waiting when the key is delivered. The
// event is built by hand, so its code 5 becomes the level directly, without the shift by one that
// functionKey() applies.
TEST_F(HarnessTest, DeliverOnlyHoldsTheEnginesAnswersBack) {
    ASSERT_TRUE(h.connect());
    connection().setCallback(onSystem);
    connection().setCallback(requestLevel);
    connection().setCallback(onMixer);
    QvifEvent key;
    key.kind = QvifEvent::kFunctionKey;
    key.code = 5;
    ASSERT_TRUE(h.deliverOnly(key));
    // The callback's request left with its flush and the engine took it...
    ASSERT_EQ(h.requests().size(), 1u);
    EXPECT_EQ(h.stored<TestMixer>(0).level, 5);
    // ...but neither its report nor the connect broadcast came in.
    EXPECT_TRUE(seen.mixers.empty());
    EXPECT_TRUE(seen.systems.empty());

    // Lets in both held messages: the connect broadcast and the report on the mixer.
    h.settle();
    ASSERT_EQ(seen.systems.size(), 1u);
    ASSERT_EQ(seen.mixers.size(), 1u);
    EXPECT_EQ(seen.mixers[0].level, 5);
}

// Ticks come from the engine, not from a clock, so the counts are exact: 3 from the harness and 4
// from the console command make 7.
TEST_F(HarnessTest, TheEngineDrivesTheTimerOneTickAtATime) {
    ASSERT_TRUE(h.connect());
    connection().setCallback(onTimer, 30);
    EXPECT_TRUE(connection().engineDrivesTimer());
    h.start();
    h.tick(3);
    EXPECT_EQ(seen.ticks, 3);
    EXPECT_TRUE(h.console("tick 4"));
    EXPECT_EQ(seen.ticks, 7);
}

// Three bytes are not the size of a TestSystem. dispatch() returns false, reports the message and
// drops the connection, and the callback does not run.
TEST_F(HarnessTest, AMalformedMessageEndsTheConnectionWithAMessage) {
    ASSERT_TRUE(h.connect());
    connection().setCallback(onSystem);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(connection().dispatch(qvif::wire::Message{TestSystem::wireKind, std::vector<uint8_t>(3)}));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("bad message from the engine"), std::string::npos);
    EXPECT_FALSE(connection().isConnected());
    EXPECT_TRUE(seen.systems.empty());
}

// Has the wireKind that request() needs to compile, but a kind that the test catalog does not
// list.
struct Unknown {
    static constexpr uint16_t wireKind = 250;
    uint32_t mask = 0;
};

// Unlike a malformed message from the engine, a bad outgoing request costs only itself: it is
// reported and dropped, and the connection stays up.
TEST_F(HarnessTest, ARequestOfAKindTheCatalogLacksIsDroppedWithAMessage) {
    ASSERT_TRUE(h.connect());
    ::testing::internal::CaptureStderr();
    connection().request(Unknown{});
    connection().flush();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("unknown kind 250"), std::string::npos);
    EXPECT_TRUE(h.requests().empty());
    EXPECT_TRUE(connection().isConnected());
}

// One operator action and the page event it must produce. act is a plain function pointer, so the
// lambdas in the table must not capture anything.
struct Input {
    const char* name;
    bool (*act)(qv::Harness&);
    uint8_t kind;
    int16_t code;
    int16_t value;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const Input& c, std::ostream* os) { *os << c.name; }

class OperatorInput : public HarnessTest, public ::testing::WithParamInterface<Input> {};

TEST_P(OperatorInput, ReachesTheOpenPageAsAPageEvent) {
    startWithPage();
    ASSERT_TRUE(h.openMenu("TEST"));
    // Opening the page sends events of its own; without this clear the count below would include
    // them.
    seen.events.clear();
    ASSERT_TRUE(GetParam().act(h));
    ASSERT_EQ(seen.events.size(), 1u);
    EXPECT_EQ(seen.events[0].kind, GetParam().kind);
    EXPECT_EQ(seen.events[0].pageId, 7);
    EXPECT_EQ(seen.events[0].code, GetParam().code);
    EXPECT_EQ(seen.events[0].value, GetParam().value);
}

// Function keys and encoders count from 1 for the operator and from 0 in the event: F5 gives code
// 4, encoder 3 gives code 2. The joystick's twist and button reuse the encoder and function key
// kinds with code 5, while a move carries dx in code and dy in value. Pad codes pass unchanged.
// The names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, OperatorInput,
    ::testing::Values(Input{"F1", [](qv::Harness& h) { return h.functionKey(1); }, 0x0A, 0, 0},
                      Input{"F5", [](qv::Harness& h) { return h.functionKey(5); }, 0x0A, 4, 0},
                      Input{"Encoder3Down", [](qv::Harness& h) { return h.encoder(3, -2); }, 0x0D, 2, -2},
                      Input{"JoystickMove", [](qv::Harness& h) { return h.joystickMove(5, -3); }, 0x14, 5, -3},
                      Input{"JoystickTwist", [](qv::Harness& h) { return h.joystickTwist(4); }, 0x0D, 5, 4},
                      Input{"JoystickButton", [](qv::Harness& h) { return h.joystickButton(); }, 0x0A, 5, 0},
                      Input{"JoystickReset", [](qv::Harness& h) { return h.joystickReset(); }, 0x0C, 5, 0},
                      Input{"PadDigit", [](qv::Harness& h) { return h.padKey(7); }, 0x01, 7, 0},
                      Input{"PadAction", [](qv::Harness& h) { return h.padAction(12); }, 0x03, 12, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// With no page open there is no page to address, so the first key press is refused and leaves
// nothing in seen.keys; the two later ones are all that is counted.
TEST_F(HarnessTest, CrosspointKeysCarryTheOpenPagesId) {
    startWithPage();
    ASSERT_FALSE(h.crosspoint(105, true));
    ASSERT_TRUE(h.openMenu(99));
    ASSERT_TRUE(h.crosspoint(105, true));
    ASSERT_TRUE(h.crosspoint(105, false));
    ASSERT_EQ(seen.keys.size(), 2u);
    EXPECT_EQ(seen.keys[0].kind, QvifKeyEvent::kPressed);
    EXPECT_EQ(seen.keys[1].kind, QvifKeyEvent::kReleased);
    EXPECT_EQ(seen.keys[0].pageId, 7);
    EXPECT_EQ(seen.keys[0].key, 105);
}

// The same name and menu number registered again replace the page's id instead of adding a second
// page. The close and open events are the engine's answers, so settle() must follow the flush
// before they can be checked.
TEST_F(HarnessTest, RegisteringAgainMovesThePageToItsNewId) {
    startWithPage();
    ASSERT_TRUE(h.openMenu(99));
    seen.events.clear();
    connection().registerPage("TEST", 99, 200);
    connection().flush();
    h.settle();
    ASSERT_EQ(h.pages().size(), 1u);
    EXPECT_EQ(h.pages()[0].pageId, 200);
    // The open page hears that it closed under its old id and opened under the new.
    ASSERT_EQ(seen.events.size(), 2u);
    EXPECT_EQ(seen.events[0].kind, QvifEvent::kPageClosed);
    EXPECT_EQ(seen.events[0].pageId, 7);
    EXPECT_EQ(seen.events[1].kind, QvifEvent::kPageOpened);
    EXPECT_EQ(seen.events[1].pageId, 200);
    seen.events.clear();
    ASSERT_TRUE(h.functionKey(2));
    ASSERT_EQ(seen.events.size(), 1u);
    EXPECT_EQ(seen.events[0].pageId, 200);
}

// The keyboard page types "10.0.0.1" and answers at once; the field's page
// starts the entry on F1.
void keyboardAndField(const QvifEvent& e) {
    seen.events.push_back(e);
    QvifConnection& c = QvifConnection::instance();
    // The open event brings the entry's mode in value and its limit in maxLength; the reply hands
    // both back. The explicit flush sends the reply from inside the callback instead of on its
    // return.
    if (e.pageId == 192 && e.kind == QvifEvent::kKeyboardOpen) {
        QvifImeEvent reply;
        reply.mode = e.value;
        reply.maxLength = e.maxLength;
        std::strcpy(reply.text, "10.0.0.1");
        c.sendEvent(reply);
        c.flush();
    }
    // Starts an entry in mode 7 with a limit of 15 characters; the reply goes to the lambda, not
    // to the page's event callback.
    if (e.pageId == 212 && e.kind == QvifEvent::kFunctionKey)
        c.beginTextEntry(7, "192.168.0.8", 15, [](const QvifImeEvent& r) { seen.replies.push_back(r); });
}

TEST_F(HarnessTest, AStringFieldsEntryRoundTripsThroughTheKeyboardPage) {
    ASSERT_TRUE(h.connect());
    connection().setCallback(keyboardAndField);
    connection().registerPage("SYS", 21, 212);
    connection().registerPage("SOFTKEY", 26, 192);
    h.start();
    ASSERT_TRUE(h.openMenu(21));
    seen.events.clear();
    ASSERT_TRUE(h.functionKey(1));

    ASSERT_EQ(seen.replies.size(), 1u);
    EXPECT_STREQ(seen.replies[0].text, "10.0.0.1");
    EXPECT_EQ(seen.replies[0].mode, 7);
    // The expected order is: F1 on page 212 (0x0A), 212 closes (0x3D), keyboard page 192 opens
    // (0x3C), receives the entry (0x46) and closes, then 212 opens again. Event 3 is therefore the
    // one that carries the starting text and the limit.
    std::vector<std::pair<int, int>> events;
    for (const QvifEvent& e : seen.events) events.emplace_back(e.kind, e.pageId);
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{
                          {0x0A, 212}, {0x3D, 212}, {0x3C, 192}, {0x46, 192}, {0x3D, 192}, {0x3C, 212}}));
    EXPECT_STREQ(seen.events[3].text, "192.168.0.8");
    EXPECT_EQ(seen.events[3].maxLength, 15);
    ASSERT_TRUE(h.openPage());
    EXPECT_EQ(h.openPage()->name, "SYS");
}

TEST_F(HarnessTest, TheScreenAndTheFunctionRegistrationsReachTheEngine) {
    ASSERT_TRUE(h.connect());
    connection().showScreen("BKGD\n  Border: 3\n", "<svg/>");
    EXPECT_EQ(h.screenText(), "");  // the screen leaves with the flush
    connection().flush();
    EXPECT_EQ(h.screenText(), "BKGD\n  Border: 3\n");
    EXPECT_EQ(h.screenSvg(), "<svg/>");
    connection().registerGpiInFunction("Cut", "Auto", 5);
    connection().flush();
    ASSERT_EQ(h.engine().functions().size(), 1u);
    EXPECT_EQ(h.engine().functions()[0].first, "Cut");
    EXPECT_EQ(h.engine().functions()[0].pageId, 5);
    // The console sets a field in the engine's stored record, and expect-field then reads the same
    // field back.
    EXPECT_TRUE(h.console("set TestSystem.format 4"));
    EXPECT_TRUE(h.console("expect-field TestSystem.format 4"));
}

// An alarm raised through the toolkit's alarm service leaves with the next
// flush and is counted by the engine and shown at its console.
TEST_F(HarnessTest, AnAlarmReachesTheEngineAndItsConsole) {
    ASSERT_TRUE(h.connect());
    h.start();
    QvtkAlarm& service = QvtkAlarm::instance();
    // The service is one instance for the whole process, so its counter is compared with its
    // earlier value, while the engine belongs to this harness and counts from 0.
    const unsigned long before = service.requests();
    QvifAlarmEvent alarm;
    service.request(alarm);
    service.request(alarm);
    EXPECT_EQ(h.engine().alarmRequests(), 0u);  // not before the flush
    connection().flush();
    EXPECT_EQ(service.requests(), before + 2);
    EXPECT_EQ(h.engine().alarmRequests(), 2u);
    EXPECT_EQ(h.badMessages(), 0u);
    ASSERT_TRUE(h.console("alarms"));
    EXPECT_NE(h.consoleOutput().find("alarm requests: 2\n"), std::string::npos) << h.consoleOutput();
    // The command takes no argument, so this form must fail.
    EXPECT_FALSE(h.console("alarms 2"));
}

// An owner draw whose picture follows a record, as the status drawings do.
class FormatDraw : public QvtkOwnerDraw {
public:
    FormatDraw() : QvtkOwnerDraw(3) {}
    // Reads format at the moment of painting, so the picture is only as new as the last repaint.
    void paint() override {
        const std::string text = "format " + std::to_string(format);
        QvtkPaint::instance().drawString(0, 0, 100, 20, text.c_str());
    }
    int format = 0;
};
QvtkPage formatPage("FORMAT");
FormatDraw formatDraw;

// Changes the field and nothing else: no widget is touched and no repaint is requested, which is
// the case the test below is about.
void onFormat(const TestSystem& r) { formatDraw.format = r.format; }
void onFormatPage(const QvifEvent& e) { formatPage.dispatchEvent(e); }

TEST_F(HarnessTest, AHandlerThatOnlyChangesAnOwnerDrawRedrawsTheScreen) {
    ASSERT_TRUE(h.connect());
    formatPage.set(formatDraw);
    connection().setCallback(onFormat);
    connection().setCallback(onFormatPage);
    connection().registerPage("FORMAT", 98, 9);
    h.start();
    ASSERT_TRUE(h.openMenu("FORMAT"));
    EXPECT_NE(h.screenSvg().find("format 0"), std::string::npos);

    // The engine reports the changed record, onFormat stores 4, and the screen sent after that
    // callback must already show it.
    ASSERT_TRUE(h.console("set TestSystem.format 4"));
    EXPECT_NE(h.screenSvg().find("format 4"), std::string::npos) << h.screenSvg();
}

}  // namespace
