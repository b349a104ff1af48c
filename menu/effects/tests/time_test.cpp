// The transition time app on the in-process engine: times split into
// seconds and frames by the format's frame rate, joined and capped on the
// way back, the Frame unit, and the bus transition lists.
#include "AppFixture.h"
#include "qvif_config.h"
#include "qvif_system.h"
#include "qvif_time.h"

namespace {

using namespace menuapp_test;

constexpr int kTimeMenuId = 8;
// Positions of the widgets within one submenu. The first three are used on any entry, while
// kTransition holds a widget only in the bus menus, so get(kTransition) gives null elsewhere.
enum Position { kTransTime = 0, kSec = 1, kFrame = 2, kTransition = 3 };

// The position must hold a widget, because the pointer is dereferenced unchecked. A widget of
// another type makes the reference cast throw std::bad_cast, which fails the test instead of
// reading a wrong object.
const QvtkNumberField& numberAt(const QvtkSubmenu& menu, int pos) {
    return dynamic_cast<const QvtkNumberField&>(*menu.get(pos));
}

// Drives the page from both sides: format, frameUnit and time change values on the engine's side,
// while enter works the widgets as an operator would and returns the records that this sent. Tests
// compare either the widgets after an engine change or the sent bytes after an entry.
class TimeApp : public AppFixture {
protected:
    QvtkPage& page() { return open(kTimeMenuId); }
    // Goes through page() on each call, and at() throws for an entry beyond the last submenu.
    QvtkSubmenu& menu(int entry) { return *page().submenus().at(size_t(entry)); }
    void format(int f) { engineSets("QvifSystem.format", std::to_string(f)); }
    void frameUnit(bool on) { engineSets("QvifConfig.timeUnit", on ? "1" : "0"); }
    void time(int entry, int frames) {
        engineSets("QvifTime.time[" + std::to_string(entry) + "]", std::to_string(frames));
    }
    // What the operator's "Sec" and "Frame" make of a time.
    std::vector<qv::SentRecord> enter(int entry, int sec, int frame) {
        // Fetched before the capture starts, so anything sent by opening the page is not counted
        // as part of the entry.
        QvtkSubmenu& m = menu(entry);
        return sentBy([&] {
            m.get(kSec)->setValue(sec);
            m.get(kFrame)->setValue(frame);
            // Both widgets are set first and one change is then signalled, for the frame position.
            // The app has to read the seconds as well to build the one request the tests expect.
            m.valueChanged(kFrame);
        });
    }
};

QvifTime timeRequest(int entry, int frames) {
    QvifTime r;
    // The mask bit and the array index are the same number: a request for entry 4 has mask 0x10
    // and its frames in time[4].
    r.mask = 1u << entry;
    r.time[entry] = int16_t(frames);
    return r;
}

TEST_F(TimeApp, TenMenusInTheOrderOfTheEntries) {
    ASSERT_TRUE(pageIdOf(harness, kTimeMenuId));
    const std::vector<std::string> names = {"BKGD",          "Key",           "PinP1",           "PinP2", "DSK",
                                            "AUX1\n  BUS Trans", "PinP1\n  BUS Trans", "PinP2\n  BUS Trans",
                                            "Effect\n  Dissolve", "FTB"};
    QvtkPage& p = page();
    EXPECT_STREQ(p.name(), "TIME");
    // An assertion rather than an expectation, since the loop below indexes the submenus by the
    // length of the name list.
    ASSERT_EQ(p.submenus().size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(p.submenus()[i]->name(), names[i]);
        // Entries 5 to 7 are the three bus menus, and only they may have the transition list.
        const bool bus = i >= 5 && i <= 7;
        EXPECT_EQ(p.submenus()[i]->get(kTransition) != nullptr, bus) << i;
    }
}

// A reported time split by the format's frame rate, with the ranges.
struct SplitCase {
    const char* name;
    int format;
    int frames;
    int sec;
    int frame;
    int secMax;
    int frameMax;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// Seconds are the whole part of frames over rate, and frames the remainder: 999 at 24 gives 41 s
// (984 frames) and 15 left. The seconds maximum is 999 over the rate rounded down, and the frame
// maximum is the rate less one. Formats 3, 6 and 7 repeat the rates of 2, 0 and 1.
const SplitCase kSplitCases[] = {
    {"At30", 0, 999, 33, 9, 33, 29},
    {"At25", 1, 999, 39, 24, 39, 24},
    {"At24", 2, 999, 41, 15, 41, 23},
    {"At24Format3", 3, 50, 2, 2, 41, 23},
    {"At60", 4, 999, 16, 39, 16, 59},
    {"At50", 5, 999, 19, 49, 19, 49},
    {"At30Format6", 6, 61, 2, 1, 33, 29},
    {"At25Format7", 7, 26, 1, 1, 39, 24},
    {"UnknownFormatIs60", 9, 125, 2, 5, 16, 59},
};

class TimeSplit : public TimeApp, public testing::WithParamInterface<SplitCase> {};

TEST_P(TimeSplit, ShownAsSecondsAndFrames) {
    const SplitCase& c = GetParam();
    format(c.format);
    time(QvifTime::kDsk, c.frames);
    const QvtkSubmenu& m = menu(QvifTime::kDsk);
    EXPECT_EQ(probe::value(m, kSec), c.sec);
    EXPECT_EQ(probe::value(m, kFrame), c.frame);
    EXPECT_EQ(numberAt(m, kSec).maximum(), c.secMax);
    EXPECT_EQ(numberAt(m, kFrame).maximum(), c.frameMax);
    EXPECT_TRUE(probe::enabled(m, kSec));
}

INSTANTIATE_TEST_SUITE_P(EveryRate, TimeSplit, testing::ValuesIn(kSplitCases), CaseName());

// The expected number is sec * rate + frame, held to at most 999.
struct JoinCase {
    const char* name;
    int format;
    int sec;
    int frame;
    int sent;
};
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

// At 30, 33 s and 29 frames make 1019 and are cut to 999, while 33 s and 9 frames reach 999
// without the cap. At 60, 16 s and 40 frames make 1000, one too many.
const JoinCase kJoinCases[] = {
    {"At30Capped", 0, 33, 29, 999},
    {"At30Exactly999", 0, 33, 9, 999},
    {"At30", 0, 2, 15, 75},
    {"At25", 1, 3, 24, 99},
    {"At24", 2, 41, 15, 999},
    {"At60", 4, 16, 40, 999},
    {"At50", 5, 1, 1, 51},
    {"UnknownFormatIs60", 9, 1, 0, 60},
};

class TimeJoin : public TimeApp, public testing::WithParamInterface<JoinCase> {};

TEST_P(TimeJoin, SecondsAndFramesSentAsFrames) {
    const JoinCase& c = GetParam();
    format(c.format);
    const auto sent = enter(QvifTime::kKey, c.sec, c.frame);
    ASSERT_EQ(sent.size(), 1u);
    // Comparing the whole record also catches a stray mask bit or another entry's time being
    // filled in.
    EXPECT_EQ(sent[0].bytes, bytesOf(timeRequest(QvifTime::kKey, c.sent)));
}

INSTANTIATE_TEST_SUITE_P(EveryRate, TimeJoin, testing::ValuesIn(kJoinCases), CaseName());

// The ranges the format and the time unit give, at both ends.
struct TimeFieldCase {
    int format;
    bool frameUnit;
    NumberFieldCase field;
};
void PrintTo(const TimeFieldCase& c, std::ostream* os) {
    *os << "format " << c.format << (c.frameUnit ? " in frames " : " ") << testing::PrintToString(c.field);
}

// The last row is in the Frame unit, where the limit is 999 whatever the format; at 25 frames per
// second it would otherwise be 24.
const TimeFieldCase kTimeFields[] = {
    {0, false, {QvifTime::kBkgd, kSec, "Sec", 0, 33, 0}},
    {0, false, {QvifTime::kBkgd, kFrame, "Frame", 0, 29, 0}},
    {2, false, {QvifTime::kPinP1BusTrans, kSec, "Sec", 0, 41, 0}},
    {3, false, {QvifTime::kPinP1BusTrans, kFrame, "Frame", 0, 23, 0}},
    {5, false, {QvifTime::kFtb, kSec, "Sec", 0, 19, 0}},
    {4, false, {QvifTime::kFtb, kFrame, "Frame", 0, 59, 0}},
    {7, true, {QvifTime::kKey, kFrame, "Frame", 0, 999, 0}},
};

class TimeNumberFields : public TimeApp, public testing::WithParamInterface<TimeFieldCase> {};

TEST_P(TimeNumberFields, StopAtTheirBounds) {
    const TimeFieldCase& c = GetParam();
    format(c.format);
    frameUnit(c.frameUnit);
    expectNumberField(page(), c.field);
}

INSTANTIATE_TEST_SUITE_P(Table, TimeNumberFields, testing::ValuesIn(kTimeFields),
                         [](const testing::TestParamInfo<TimeFieldCase>& c) {
                             // Test names must be unique within the suite, so format and unit go
                             // in front of the field's own name.
                             return "Format" + std::to_string(c.param.format) + (c.param.frameUnit ? "Frames" : "") +
                                    NumberFieldName()({c.param.field, c.index});
                         });

// No format is set here, so the numbers rest on a starting rate of 30: 30 frames show as 1 s, two
// steps make 3 s, and 90 frames are stored.
TEST_F(TimeApp, AnEncoderChangeReachesTheEngineAndComesBack) {
    time(QvifTime::kBkgd, 30);
    QvtkPage& p = page();
    // A failed ASSERT inside the lambda leaves only the lambda; the expectations after it still
    // run.
    sentBy([&] { ASSERT_TRUE(probe::change(p, menu(QvifTime::kBkgd), kSec, 2)); });
    EXPECT_EQ(harness.stored<QvifTime>().time[QvifTime::kBkgd], 90);
    EXPECT_EQ(probe::value(menu(QvifTime::kBkgd), kSec), 3);
}

TEST_F(TimeApp, FrameUnitLocksTheSecondsAndShowsTheWholeTime) {
    time(QvifTime::kFtb, 777);
    frameUnit(true);
    const QvtkSubmenu& m = menu(QvifTime::kFtb);
    EXPECT_FALSE(probe::enabled(m, kSec));
    EXPECT_EQ(probe::value(m, kSec), 0);
    EXPECT_EQ(numberAt(m, kSec).maximum(), 0);
    EXPECT_EQ(probe::value(m, kFrame), 777);
    EXPECT_EQ(numberAt(m, kFrame).maximum(), 999);
    EXPECT_TRUE(probe::enabled(m, kFrame));
    const auto sent = enter(QvifTime::kFtb, 0, 998);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytesOf(timeRequest(QvifTime::kFtb, 998)));

    frameUnit(false);
    EXPECT_TRUE(probe::enabled(menu(QvifTime::kFtb), kSec));
    // The earlier 777 frames would show 25 s, so 33 also proves that the entered 998 was stored
    // and reported back.
    EXPECT_EQ(probe::value(menu(QvifTime::kFtb), kSec), 33);  // 998 frames at 30
}

// One bus: its menu entry, the steps to turn the list, and the mask bit, array element and value
// expected in the request.
struct TransitionCase {
    const char* name;
    int entry;
    int steps;
    uint32_t mask;
    int k;
    uint8_t value;
};
void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }

// The bus bits follow the ten time bits: element k goes with bit 10 + k, so k = 2 has mask 0x1000.
// One step back from "Disable" selects "Enable", whose record value is 1.
const TransitionCase kTransitionCases[] = {
    {"Aux1Enable", QvifTime::kAux1BusTrans, -1, 0x400, 0, 1},
    {"PinP1Enable", QvifTime::kPinP1BusTrans, -1, 0x800, 1, 1},
    {"PinP2Enable", QvifTime::kPinP2BusTrans, -1, 0x1000, 2, 1},
};

class BusTransition : public TimeApp, public testing::WithParamInterface<TransitionCase> {};

TEST_P(BusTransition, OwnBitAndElement) {
    const TransitionCase& c = GetParam();
    QvtkPage& p = page();
    // The step count is relative, so the case holds only if the list starts at "Disable".
    EXPECT_EQ(probe::text(menu(c.entry), kTransition), "Disable");
    const auto sent = sentBy([&] { ASSERT_TRUE(probe::change(p, menu(c.entry), kTransition, c.steps)); });
    ASSERT_EQ(sent.size(), 1u);
    QvifTime want;
    want.mask = c.mask;
    want.busTransition[c.k] = c.value;
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
    EXPECT_EQ(harness.stored<QvifTime>().busTransition[c.k], 1);
    EXPECT_EQ(probe::text(menu(c.entry), kTransition), "Enable");
}

INSTANTIATE_TEST_SUITE_P(ThreeBuses, BusTransition, testing::ValuesIn(kTransitionCases), CaseName());

TEST_F(TimeApp, OtherPositionsAskForTheWholeRecord) {
    // First, middle and last of the menus that have no transition list.
    for (int entry : {0, 4, 9}) {
        const auto sent = sentBy([&] { menu(entry).valueChanged(kTransTime); });
        ASSERT_EQ(sent.size(), 1u);
        // A default record has an empty mask, which asks for a report and changes nothing.
        EXPECT_EQ(sent[0].bytes, bytesOf(QvifTime{}));
        // A menu without the "Transition" list sends no bus bit for position 3.
        const auto none = sentBy([&] { menu(entry).valueChanged(kTransition); });
        ASSERT_EQ(none.size(), 1u);
        EXPECT_EQ(none[0].bytes, bytesOf(QvifTime{}));
    }
}

TEST_F(TimeApp, SystemAndConfigReportsAskForTheTimesAgain) {
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and the braced list could not be deduced. Being captureless, they get
    // the harness as an argument.
    for (auto deliver : {+[](qv::Harness& h) { h.deliver(QvifSystem{}); },
                         +[](qv::Harness& h) { h.deliver(QvifConfig{}); }}) {
        const auto sent = sentBy([&] { deliver(harness); });
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].bytes, bytesOf(QvifTime{}));
    }
}

// Only the format changes after the time is set: 600 frames are 20 s at 30 and must become 10 s
// and 0 frames at 60.
TEST_F(TimeApp, AFormatChangeResplitsTheShownTime) {
    time(QvifTime::kPinP1, 600);
    EXPECT_EQ(probe::value(menu(QvifTime::kPinP1), kSec), 20);
    format(4);
    EXPECT_EQ(probe::value(menu(QvifTime::kPinP1), kSec), 10);
    EXPECT_EQ(probe::value(menu(QvifTime::kPinP1), kFrame), 0);
}

class TimeBeforeAnyReport : public BeforeAnyReport {};

// Until a report arrives the fields have their widest ranges: 41 s is the limit at 24, the slowest
// rate, and 999 is the frame limit of the Frame unit.
TEST_F(TimeBeforeAnyReport, ConstructionRangesAndDisable) {
    QvtkPage& p = openLocal(0);
    const QvtkSubmenu& m = *p.submenus().at(QvifTime::kAux1BusTrans);
    EXPECT_EQ(numberAt(m, kSec).maximum(), 41);
    EXPECT_EQ(numberAt(m, kFrame).maximum(), 999);
    EXPECT_EQ(probe::text(m, kTransition), "Disable");
}

}  // namespace
