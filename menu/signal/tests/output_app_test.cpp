// The output app's start, its choice of output, the page each output gets
// from the boards in the option slots, and what it asks the engine for.
#include "OutputFixture.h"
#include "PageIds.h"
#include "qvif_system.h"

namespace {

using namespace output_test;

// The system-wide id of the output page under a channel (the output app is
// the only app of this binary: index 0).
uint8_t idOfChannel(int channel) { return uint8_t(toGlobalId(0, channel)); }

std::optional<qvengine::Page> outPage(const qv::Harness& h) {
    for (const qvengine::Page& p : h.pages())
        if (p.menuId == kOutputMenuId) return p;
    return std::nullopt;
}

TEST_F(Output, StartsOnSdiOut1WithItsVersion) {
    const auto registered = outPage(harness);
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->name, "OUT");
    EXPECT_EQ(registered->pageId, idOfChannel(0));

    const QvifSystem version = versionRequest(12);
    const auto& sent = harness.requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent[0].is<QvifSystem>());
    EXPECT_EQ(sent[0].bytes, bytesOf(version));
    // The engine's first system report asks for SDI OUT1, flushed at once.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[1].bytes, bytesOf(requestOf(0)));
    EXPECT_EQ(page().name(), std::string("Output(SDI) / SDI OUT1"));
}

TEST_F(Output, ASystemReportAsksForTheSelectedOutputAgain) {
    ASSERT_NO_FATAL_FAILURE(showOutput({}, kDviOut));
    harness.clearRequests();
    harness.deliverOnly(systemOf({}));
    const std::vector<qv::SentRecord> sent = harness.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytesOf(requestOf(kDviOut)));
}

// ---- the page of each output ----

struct PageCase {
    const char* name;
    Switcher switcher;
    int channel;
    const char* title;
    std::vector<std::string> menus;
};

const std::vector<std::string> kSdiMenus = {"Output", "Assign"};
const std::vector<std::string> kSlotSdiMenus = {"Output", "Assign", "Down\n  Converter"};
const std::vector<std::string> kDviMenus = {"Output", "Assign", "DVI Output"};

const PageCase kPageCases[] = {
    {"SdiOut1", {}, kSdiOut1, "Output(SDI) / SDI OUT1", kSdiMenus},
    {"SdiOut5", {}, 4, "Output(SDI) / SDI OUT5", kSdiMenus},
    {"DviOut", {}, kDviOut, "Output(DVI-D) / DVI OUT", kDviMenus},
    {"SdiBoardInSlotA", {.slotA = kSdiOutBoard}, kOutA2, "Output(SDI) / OUT A2", kSlotSdiMenus},
    {"AnalogBoardInSlotA", {.slotA = kAnalogOutBoard}, kOutA1, "Output(Analog) / OUT A1", kSdiMenus},
    {"DaBoardFirstOutputIsDviI", {.slotA = kDaOutBoard}, kOutA1, "Output(DVI-I) / OUT A1", kDviMenus},
    {"DaBoardSecondOutputIsAnalog", {.slotA = kDaOutBoard}, kOutA2, "Output(Analog) / OUT A2", kSdiMenus},
    {"DaBoardInSlotB", {.slotB = kDaOutBoard}, kOutB1, "Output(DVI-I) / OUT B1", kDviMenus},
    {"AnalogBoardInSlotB", {.slotB = kAnalogOutBoard}, kOutB2, "Output(Analog) / OUT B2", kSdiMenus},
    {"Board9InSlotB", {.slotB = kSdiOutBoardB}, kOutB2, "Output(SDI) / OUT B2", kSlotSdiMenus},
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class OutputPages : public Output, public testing::WithParamInterface<PageCase> {};

TEST_P(OutputPages, FollowTheChannelAndTheSlotsBoard) {
    const PageCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(showOutput(c.switcher, c.channel));
    QvtkPage& p = shown();
    EXPECT_STREQ(p.name(), c.title);
    std::vector<std::string> captions;
    for (const QvtkSubmenu* m : p.submenus()) captions.push_back(m->name());
    EXPECT_EQ(captions, c.menus);
    // "OUT" now answers under the channel's own id.
    EXPECT_EQ(outPage(harness)->pageId, idOfChannel(c.channel));
}

INSTANTIATE_TEST_SUITE_P(Table, OutputPages, testing::ValuesIn(kPageCases), CaseName());

// ---- "Select" ----

struct SelectCase {
    const char* name;
    int slotA, slotB;
    std::vector<std::string> items;
};

const std::vector<std::string> kFixed = {"SDI OUT1", "SDI OUT2", "SDI OUT3", "SDI OUT4", "SDI OUT5", "DVI OUT"};
std::vector<std::string> fixedAnd(std::vector<std::string> more) {
    std::vector<std::string> all = kFixed;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

const SelectCase kSelectCases[] = {
    {"NoBoards", kNoBoard, kNoBoard, kFixed},
    {"SdiOutputBoardInA", kSdiOutBoard, kNoBoard, fixedAnd({"OUT-A1", "OUT-A2"})},
    {"AnalogInAAndDaInB", kAnalogOutBoard, kDaOutBoard, fixedAnd({"OUT-A1", "OUT-A2", "OUT-B1", "OUT-B2"})},
    {"Board9InAIsNoOutput", kSdiOutBoardB, kNoBoard, kFixed},
    {"Board9InBIsAnOutput", kNoBoard, kSdiOutBoardB, fixedAnd({"OUT-B1", "OUT-B2"})},
    {"InputBoardsAreNoOutputs", kSdiInBoard, 3, kFixed},
    {"UnknownBoard", 200, 8, kFixed},
};

void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class OutputSelect : public Output, public testing::WithParamInterface<SelectCase> {};

TEST_P(OutputSelect, OffersTheOutputsThatHaveAPage) {
    const SelectCase& c = GetParam();
    page();
    boards({.slotA = c.slotA, .slotB = c.slotB});
    EXPECT_EQ(itemsOf(menu(kOutput), 0), c.items);
    EXPECT_EQ(probe::text(menu(kOutput), 0), "SDI OUT1");
}

INSTANTIATE_TEST_SUITE_P(Table, OutputSelect, testing::ValuesIn(kSelectCases), CaseName());

TEST_F(Output, SelectingDviOutRegistersItsChannelAndAsksForIt) {
    boards({});
    QvtkPage& p = page();
    harness.clearRequests();
    ASSERT_TRUE(probe::change(p, menu(kOutput), 0, kDviOut));
    EXPECT_TRUE(harness.requests().empty()) << "the change waits for F4";
    ASSERT_TRUE(harness.functionKey(4));
    const std::vector<QvifOutput> asked = harness.requestsOf<QvifOutput>();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(bytesOf(asked[0]), bytesOf(requestOf(kDviOut)));
    EXPECT_EQ(outPage(harness)->pageId, idOfChannel(kDviOut));
    EXPECT_STREQ(shown().name(), "Output(DVI-D) / DVI OUT");
    EXPECT_EQ(probe::text(menu(kOutput), 0), "DVI OUT");
}

// Page events come back under the channel's id and reach its page.
TEST_F(Output, EventsReachThePageOfTheSelectedOutput) {
    ASSERT_NO_FATAL_FAILURE(showOutput({.slotA = kDaOutBoard}, kOutA1));
    QvtkPage& p = shown();
    ASSERT_TRUE(probe::focus(p, menu(kOutput)));
    ASSERT_TRUE(harness.functionKey(2));
    EXPECT_EQ(probe::focusedMenu(p), &menu(kAssign));
}

// A report for another output changes nothing, not even the report the DVI
// mode change reads its size from.
TEST_F(Output, AReportForAnotherOutputChangesNothing) {
    QvifOutput xga = reportOf(kOutA1);
    xga.dviSize = 1;
    ASSERT_NO_FATAL_FAILURE(showOutput({.slotA = kDaOutBoard}, kOutA1, xga));
    const std::vector<WidgetState> before = snapshot(shown());
    QvifOutput other = reportOf(kOutA2);
    other.dviSize = 5;
    other.assignSource = 99;
    other.dviMode = 1;
    harness.deliver(other);
    EXPECT_EQ(snapshot(shown()), before);
    const auto sent = sentBy([&] { ASSERT_TRUE(probe::change(shown(), menu(kThird), 0, 1)); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].as<QvifOutput>().dviMask, 1u) << "XGA stays in Analog";
}

// The selected output's board leaves its slot: SDI OUT1 is selected again,
// "OUT" answers under its id and its page is shown.
TEST_F(Output, WhenTheBoardGoesAwayOutput0IsSelectedAgain) {
    ASSERT_NO_FATAL_FAILURE(showOutput({.slotA = kAnalogOutBoard}, kOutA2));
    harness.clearRequests();
    boards({});
    const std::vector<QvifOutput> asked = harness.requestsOf<QvifOutput>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(bytesOf(asked[0]), bytesOf(requestOf(kSdiOut1)));
    EXPECT_EQ(outPage(harness)->pageId, idOfChannel(kSdiOut1));
    EXPECT_STREQ(shown().name(), "Output(SDI) / SDI OUT1");
    EXPECT_EQ(probe::text(menu(kOutput), 0), "SDI OUT1");
}

// Another output board in the same slot keeps the output selected; the
// page of the new kind takes over the screen and the keys, and the output's
// next report is drawn on it.
TEST_F(Output, AnotherOutputBoardKeepsTheOutput) {
    ASSERT_NO_FATAL_FAILURE(showOutput({.slotA = kSdiOutBoard}, kOutA1));
    EXPECT_STREQ(shown().name(), "Output(SDI) / OUT A1");
    harness.clearRequests();
    boards({.slotA = kDaOutBoard});
    const std::vector<QvifOutput> asked = harness.requestsOf<QvifOutput>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(bytesOf(asked[0]), bytesOf(requestOf(kOutA1)));
    EXPECT_EQ(outPage(harness)->pageId, idOfChannel(kOutA1));
    EXPECT_STREQ(shown().name(), "Output(DVI-I) / OUT A1");
    std::vector<std::string> captions;
    for (const QvtkSubmenu* m : shown().submenus()) captions.push_back(m->name());
    EXPECT_EQ(captions, (std::vector<std::string>{"Output", "Assign", "DVI Output"}));
    ASSERT_TRUE(probe::focus(shown(), menu(kOutput)));
    ASSERT_TRUE(harness.functionKey(2));
    EXPECT_EQ(probe::focusedMenu(shown()), &menu(kAssign));
    // The same when an app before this one stored the report first.
    const QvifSystem analog = systemOf({.slotA = kAnalogOutBoard});
    systemRecord() = analog;
    harness.deliver(analog);
    EXPECT_STREQ(shown().name(), "Output(Analog) / OUT A1");
}

// ---- before the first report ----

using OutputBeforeAnyReport = BeforeAnyReport;

// The page of SDI OUT1 as built: its construction title, no outputs to
// select and no sources yet, the rest at its initial values.
TEST_F(OutputBeforeAnyReport, TheFirstPageStartsAsBuilt) {
    QvtkPage& p = openLocal(0);
    EXPECT_STREQ(p.name(), "Output(SDI)");
    EXPECT_EQ(snapshot(p), (std::vector<WidgetState>{{"", true}, {"Off", true}, {"", true}, {"", true}}));
    EXPECT_TRUE(itemsOf(*p.submenus()[kOutput], 0).empty());
    EXPECT_TRUE(itemsOf(*p.submenus()[kAssign], 0).empty());
    EXPECT_NE(p.ownerDraw(), nullptr);
}

// Init asks for no output: the system report is the first to. A change
// before it is for SDI OUT1; the empty lists send nothing.
TEST_F(OutputBeforeAnyReport, ChangesAreForSdiOut1AndEmptyListsSendNothing) {
    ASSERT_EQ(fromInit.size(), 1u);
    EXPECT_TRUE(fromInit[0].is<QvifSystem>());
    QvtkPage& p = openLocal(0);
    harness.clearRequests();
    ASSERT_TRUE(probe::change(p, *p.submenus()[kAssign], 0, 1));
    ASSERT_TRUE(probe::change(p, *p.submenus()[kOutput], 0, 1));
    probe::functionKey(p, 4);
    QvifConnection::instance().flush();
    EXPECT_TRUE(harness.requests().empty());
    ASSERT_TRUE(probe::change(p, *p.submenus()[kOutput], 3, 2));
    QvifConnection::instance().flush();
    const std::vector<QvifOutput> sent = harness.requestsOf<QvifOutput>();
    ASSERT_EQ(sent.size(), 1u);
    QvifOutput want = requestOf(kSdiOut1);
    want.mask |= 1u << 4;
    want.sdiLimit = 2;
    EXPECT_EQ(bytesOf(sent[0]), bytesOf(want));
}

}  // namespace
