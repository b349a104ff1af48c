// The input app's start-up, its QvifSystem chain, the channel selection and
// re-registration of "IN", the page choice by option board, the routing of
// reports and events, the titles and the 3D pairing of changes.
#include "InputFixture.h"
#include "QvtkOwnerDraw.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_key.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

namespace {

using namespace input_test;

template <class Kind>
bool handled() {
    return handledBy<Kind>(0);
}

TEST_F(InputApp, RegistersInUnderChannel0AndReportsVersionEntry11) {
    ASSERT_EQ(AppRegister::count, 1);
    ASSERT_TRUE(pageIdOf(harness, kInputMenuId));
    EXPECT_EQ(harness.pages().size(), 1u);
    EXPECT_EQ(harness.pages()[0].name, "IN");
    EXPECT_EQ(localIdOfIn(), 0);
    const std::vector<QvifSystem> sent = harness.requestsOf<QvifSystem>();
    // The version request has to be the very first QvifSystem sent. The comparison is by bytes, so
    // a stray mask bit or field fails as well.
    ASSERT_FALSE(sent.empty());
    const QvifSystem want = versionRequest(11);
    EXPECT_EQ(bytesOf(sent.front()), bytesOf(want));
}

TEST_F(InputApp, InstallsItsHandlersAndASecondTimer) {
    for (bool installed : {handled<QvifKey>(), handled<QvifBkgd>(), handled<QvifTime>(), handled<QvifSystem>(),
                           handled<QvifConfig>(), handled<QvifBus>(), handled<QvifXptAssign>(),
                           handled<QvifUserButtonFunctionList>(), handled<QvifInputVideo>(),
                           handled<QvifInputDvi>(), handled<QvifEvent>()})
        EXPECT_TRUE(installed);
    // Two kinds must stay without a handler; installing one for either by habit fails here.
    EXPECT_FALSE(handled<QvifKeyEvent>());
    EXPECT_FALSE(handled<QvifCbgd>());
    EXPECT_NE(AppRegister::apps[0]->timerHandler(), nullptr);
    EXPECT_EQ(AppRegister::apps[0]->timerPeriod, 1000);
}

TEST_F(InputApp, AllSixPagesShareTheStatusDrawing) {
    board(0, kAnalogBoard);
    board(1, kCompositeBoard);
    QvtkOwnerDraw* draw = inputPage().ownerDraw();
    ASSERT_NE(dynamic_cast<QvtkDefaultOwnerDraw*>(draw), nullptr);
    // One channel for each page that this pair of boards can show: SDI IN5-8, DVI, analogue,
    // composite and SDI IN1-4. The pointer must be the same on each, not just the type.
    for (int channel : {kSdiIn5, kDviIn, kInA1, kInB1, kSdiIn1}) {
        select(channel);
        EXPECT_EQ(shown().ownerDraw(), draw) << kChannelNames[channel];
    }
    // The page of an SDI input board needs such a board in a slot, so slot A changes only after
    // its analogue page has been checked.
    board(0, kSdiInBoard);
    select(kInA2);
    EXPECT_EQ(shown().ownerDraw(), draw);
    const auto& status = dynamic_cast<const QvtkDefaultOwnerDraw&>(*draw);
    // One delivery must raise the counter by exactly one. A drawing that was fed once for each
    // page sharing it would count several updates for one record.
    const auto deliveredOnce = [&](const auto& record) {
        const uint16_t kind = std::remove_cvref_t<decltype(record)>::wireKind;
        const unsigned long before = statusUpdates(status, kind);
        harness.deliver(record);
        EXPECT_EQ(statusUpdates(status, kind), before + 1) << "kind " << kind;
    };
    deliveredOnce(QvifKey{});
    deliveredOnce(QvifBkgd{});
    deliveredOnce(QvifTime{});
    deliveredOnce(QvifSystem{});
    deliveredOnce(QvifConfig{});
    deliveredOnce(QvifBus{});
    deliveredOnce(QvifXptAssign{});
    deliveredOnce(QvifUserButtonFunctionList{});
}

// ---- the QvifSystem chain ----

struct ChainCase {
    // The channel is the page channel that "Select" counts; recordChannel is the number in the
    // request, which depends on the kind. IN-B1 is page channel 11, but 10 as a video record and 3
    // as a DVI record.
    const char* name;
    int boardA, boardB;
    int channel;
    uint16_t kind;  // 0: nothing asked for
    int recordChannel;
};
// GoogleTest finds PrintTo by the type's namespace and prints the case name in failure messages;
// without it the struct would be dumped as raw bytes.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

const ChainCase kChainCases[] = {
    {"SdiIn1", kNoBoard, kNoBoard, kSdiIn1, V, 0},
    {"SdiIn6", kNoBoard, kNoBoard, kSdiIn6, V, 5},
    {"DviIn", kNoBoard, kNoBoard, kDviIn, D, 0},
    {"AnalogA1", kAnalogBoard, kNoBoard, kInA1, V, 8},
    {"SdiA2", kSdiInBoard, kNoBoard, kInA2, V, 9},
    {"DviB1", kNoBoard, kDviBoard, kInB1, D, 3},
    {"DvidB2", kNoBoard, kDvidBoard, kInB2, D, 4},
    {"CompositeB1", kSdiInBoard, kCompositeBoard, kInB1, V, 10},
};

// InputApp is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class SystemChain : public InputApp, public testing::WithParamInterface<ChainCase> {};

TEST_P(SystemChain, CachesTheRecordThenAsksForTheSelectedInputAndFlushes) {
    const ChainCase& c = GetParam();
    board(0, c.boardA);
    board(1, c.boardB);
    showInput(c.channel);
    // Starting from the stored record keeps the boards reported above, so the selected input stays
    // valid and only the format differs.
    QvifSystem s = harness.stored<QvifSystem>();
    s.format = 5;
    // Opening the page and selecting the input sent requests too. They are dropped here, so that
    // the single request counted below can only come from the system report.
    harness.clearRequests();
    const size_t batches = harness.batches();
    ASSERT_TRUE(harness.deliverOnly(s));
    EXPECT_EQ(bytesOf(systemRecord()), bytesOf(s));
    const std::vector<qv::SentRecord>& sent = harness.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, c.kind);
    EXPECT_EQ(sent[0].bytes, c.kind == V ? askFor<QvifInputVideo>(c.recordChannel)
                                         : askFor<QvifInputDvi>(c.recordChannel));
    // The test never flushes by itself, so one more batch shows that the handler did.
    EXPECT_EQ(harness.batches(), batches + 1);
}

INSTANTIATE_TEST_SUITE_P(EveryPageKind, SystemChain, testing::ValuesIn(kChainCases), CaseName());

// Before the first QvifSystem report no input record is asked for; the
// first one asks for SDI IN1.
TEST(InputStart, TheFirstInputRequestFollowsTheFirstSystemReport) {
    // This is a plain TEST with its own harness, because it has to look at the requests before any
    // system report arrives. It therefore resets the shared cache itself, which the fixture's
    // SetUp does for the other tests.
    systemRecord() = QvifSystem{};
    qv::Harness harness;
    ASSERT_NO_FATAL_FAILURE(initAppsOn(harness));
    // Requests wait in the connection until a flush. Without this call the two checks below would
    // also pass for requests that were queued but had not left yet.
    QvifConnection::instance().flush();
    EXPECT_TRUE(harness.requestsOf<QvifInputVideo>().empty());
    EXPECT_TRUE(harness.requestsOf<QvifInputDvi>().empty());
    harness.clearRequests();
    ASSERT_TRUE(harness.deliverOnly(QvifSystem{}));
    ASSERT_EQ(harness.requests().size(), 1u);
    EXPECT_EQ(harness.requests()[0].bytes, askFor<QvifInputVideo>(0));
}

// ---- channel selection ----

struct SelectCase {
    const char* name;
    int boardA, boardB;
    int channel;
    const char* title;
};
void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

// Slot boards share the title prefix of the fixed inputs of their kind: an SDI board reads
// "Input(SDI)", and both DVI board types read "Input(DVI)".
const SelectCase kSelectCases[] = {
    {"SdiIn3", kNoBoard, kNoBoard, kSdiIn3, "Input(SDI) / SDI IN3"},
    {"SdiIn8", kNoBoard, kNoBoard, kSdiIn8, "Input(SDI) / SDI IN8"},
    {"DviIn", kNoBoard, kNoBoard, kDviIn, "Input(DVI) / DVI IN"},
    {"SdiBoardA1", kSdiInBoard, kNoBoard, kInA1, "Input(SDI) / IN-A1"},
    {"AnalogA2", kAnalogBoard, kNoBoard, kInA2, "Input(Analog) / IN-A2"},
    {"DviBoardB1", kNoBoard, kDviBoard, kInB1, "Input(DVI) / IN-B1"},
    {"DvidBoardB2", kNoBoard, kDvidBoard, kInB2, "Input(DVI) / IN-B2"},
    {"CompositeB2", kNoBoard, kCompositeBoard, kInB2, "Input(Composite) / IN-B2"},
};

class Selection : public InputApp, public testing::WithParamInterface<SelectCase> {};

// "IN" moves to the channel's local id, both records are asked for, and the
// page of the input's kind opens in place of the old one.
TEST_P(Selection, RegistersInAgainAndAsksForBothRecords) {
    const SelectCase& c = GetParam();
    board(0, c.boardA);
    board(1, c.boardB);
    inputPage();
    // The boards must be reported before this call, since select() looks the name up in the list
    // on offer and slot inputs appear there only with an input board.
    const std::vector<qv::SentRecord> sent = select(c.channel);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, V);
    // An input without a record of one kind is still asked for, with channel 255: SDI IN3 asks for
    // video 2 and DVI 255, DVI IN for video 255 and DVI 0. A slot input has a number in both, so
    // IN-A1 asks for video 8 and DVI 1 whatever board is fitted.
    EXPECT_EQ(sent[0].bytes, askFor<QvifInputVideo>(kVideoChannel[c.channel]));
    EXPECT_EQ(sent[1].kind, D);
    EXPECT_EQ(sent[1].bytes, askFor<QvifInputDvi>(kDviChannel[c.channel]));
    EXPECT_EQ(localIdOfIn(), c.channel);
    EXPECT_EQ(harness.openPage()->name, "IN");
    EXPECT_STREQ(shown().name(), c.title);
    EXPECT_EQ(probe::text(menu(kInput), 0), kChannelNames[c.channel]);
}

INSTANTIATE_TEST_SUITE_P(EveryPageKind, Selection, testing::ValuesIn(kSelectCases), CaseName());

// The requests leave when the callback returns, not before.
TEST_F(InputApp, SelectionIsNotFlushed) {
    QvtkPage& page = inputPage();
    harness.clearRequests();
    ASSERT_TRUE(probe::change(page, menu(kInput), 0, 2));
    probe::answerConfirmation(page, true);
    EXPECT_TRUE(harness.requests().empty());
    // Flushing by hand shows that the requests were queued all along and not lost.
    QvifConnection::instance().flush();
    EXPECT_EQ(harness.requests().size(), 2u);  // both records
}

TEST_F(InputApp, TurningSelectSendsNothingUntilConfirmed) {
    QvtkPage& page = inputPage();
    const std::vector<qv::SentRecord> sent = sentBy([&] { ASSERT_TRUE(probe::change(page, menu(kInput), 0, 3)); });
    EXPECT_TRUE(sent.empty());
    // The registration must not move either: "IN" stays under channel 0 until the operator
    // confirms.
    EXPECT_EQ(localIdOfIn(), 0);
}

struct ListCase {
    const char* name;
    int boardA, boardB;
    std::vector<std::string> optional;  // after DVI IN
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// The types that add inputs are 1 to 4 and 8. The output boards 5, 6 and 7 and the types 9 and 200
// add nothing, and one slot's board does not affect the other slot's inputs.
const ListCase kListCases[] = {
    {"NoBoards", kNoBoard, kNoBoard, {}},
    {"InputBoardsInBoth", kAnalogBoard, kDvidBoard, {"IN-A1", "IN-A2", "IN-B1", "IN-B2"}},
    {"OutputBoardInB", kCompositeBoard, kSdiOutBoard, {"IN-A1", "IN-A2"}},
    {"OutputBoardInA", 7, kSdiInBoard, {"IN-B1", "IN-B2"}},
    {"UnknownBoards", 9, 200, {}},
    {"DviBoardInA", kDviBoard, 6, {"IN-A1", "IN-A2"}},
};

class SelectList : public InputApp, public testing::WithParamInterface<ListCase> {};

TEST_P(SelectList, OffersTheInputsOfInputBoardsOnly) {
    const ListCase& c = GetParam();
    board(0, c.boardA);
    board(1, c.boardB);
    inputPage();
    // The nine fixed inputs, SDI IN1 to SDI IN8 and DVI IN, come first whatever the slots hold.
    // The whole list is compared, so the order counts too.
    std::vector<std::string> want(kChannelNames, kChannelNames + 9);
    want.insert(want.end(), c.optional.begin(), c.optional.end());
    EXPECT_EQ(itemsOf(menu(kInput), 0), want);
}

INSTANTIATE_TEST_SUITE_P(Boards, SelectList, testing::ValuesIn(kListCases), CaseName());

// ---- routing ----

TEST_F(InputApp, AnOtherChannelsReportRefreshesNothingShown) {
    showInput(kSdiIn6);
    const auto before = snapshot(shown());
    // Record channel 3 is SDI IN4, while the page shows SDI IN6. The freeze and name type are set
    // so that a report drawn by mistake would alter the snapshot or the title.
    QvifInputVideo r = videoDefaults(3);
    r.freeze = 1;
    r.nameType = 1;
    harness.deliver(r);
    EXPECT_EQ(snapshot(shown()), before);
    EXPECT_STREQ(shown().name(), "Input(SDI) / SDI IN6");
}

TEST_F(InputApp, AReportForChannel255ChangesNothing) {
    showInput(kSdiIn2);
    const auto before = snapshot(shown());
    QvifInputVideo r = videoDefaults(kNoInput);
    r.freeze = 1;
    harness.deliver(r);
    // SDI IN2 has no DVI record, so its own DVI channel is 255 as well. Matching the report's
    // channel against the selected input's alone would accept this report; 255 has to be refused
    // as such.
    QvifInputDvi d = dviDefaults(kNoInput);
    d.freeze = 1;
    harness.deliver(d);
    EXPECT_EQ(snapshot(shown()), before);
}

// An analogue board in slot A: IN-A1's DVI report is not drawn.
TEST_F(InputApp, ADviReportOfAnAnalogueSlotIsDropped) {
    board(0, kAnalogBoard);
    showInput(kInA1);
    ASSERT_STREQ(shown().name(), "Input(Analog) / IN-A1");
    QvifInputDvi d = dviDefaults(1);
    d.nameType = 1;
    std::strcpy(d.name, "DVI");
    harness.deliver(d);
    EXPECT_STREQ(shown().name(), "Input(Analog) / IN-A1");
    harness.deliver(dviDefaults(1));
    // The counter-check: video channel 8 is the same input IN-A1, and its report is drawn. The
    // title therefore stayed unchanged before because of the record's kind, not because the page
    // had stopped listening.
    QvifInputVideo v = videoDefaults(8);
    v.nameType = 1;
    std::strcpy(v.name, "CAM 1");
    harness.deliver(v);
    EXPECT_STREQ(shown().name(), "Input(Analog) / IN-A1(CAM 1)");
}

TEST_F(InputApp, EventsGoToThePageOfTheirChannel) {
    board(1, kCompositeBoard);
    showInput(kInB1);
    ASSERT_TRUE(harness.functionKey(2));
    // The FS menu of the composite page has the focus, so the key event reached the page object
    // that belongs to the board in slot B.
    EXPECT_EQ(probe::focusedMenu(shown()), &menu(kFs));
    EXPECT_STREQ(shown().name(), "Input(Composite) / IN-B1");
}

// Slot B holds an output board; an event that still carries page channel
// 11 reaches no page.
TEST_F(InputApp, AnEventForAChannelWithoutABoardIsDropped) {
    board(1, kDviBoard);
    showInput(kInB1);
    QvtkPage& dvi = shown();
    // Built while "IN" is still registered under IN-B1, so the event keeps that page id after the
    // board has changed.
    QvifEvent e = pageEvent(harness, kInputMenuId, QvifEvent::kFunctionKey, 1);
    harness.deliverOnly(QvifSystem{});  // not via the engine: "IN" stays where it is
    board(1, kSdiOutBoard);
    e.kind = QvifEvent::kFunctionKey;
    harness.deliver(e);
    // The DVI page is checked through the reference taken earlier, because shown() may by now
    // return another page.
    EXPECT_EQ(probe::focusedMenu(dvi), dvi.submenus()[0]);
}

// ---- the selected board goes away ----

TEST_F(InputApp, LosingTheSelectedBoardSelectsSdiIn1Again) {
    board(1, kAnalogBoard);
    showInput(kInB2);
    ASSERT_EQ(localIdOfIn(), kInB2);
    // Cleared after the selection, so that what is counted below was sent because the board went
    // away.
    harness.clearRequests();
    board(1, kNoBoard);
    EXPECT_EQ(localIdOfIn(), 0);
    const std::vector<QvifInputVideo> asked = harness.requestsOf<QvifInputVideo>();
    // Exactly one video request may go out; asking for SDI IN1 twice would fail here.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(bytesOf(asked[0]), askFor<QvifInputVideo>(0));
    EXPECT_STREQ(shown().name(), "Input(SDI) / SDI IN1");
    EXPECT_EQ(probe::text(menu(kInput), 0), "SDI IN1");
    // The page takes the operator's keys again.
    ASSERT_TRUE(harness.functionKey(2));
    EXPECT_EQ(probe::focusedMenu(shown()), &menu(kFs));
}

// Another input board in the same slot keeps the input selected; its next
// report is drawn on the page of the new kind.
TEST_F(InputApp, AnotherInputBoardKeepsTheInput) {
    board(0, kAnalogBoard);
    showInput(kInA2);
    board(0, kCompositeBoard);
    EXPECT_EQ(localIdOfIn(), kInA2);
    harness.clearRequests();
    harness.deliver(videoDefaults(9));
    // Drawing the report must not trigger a request of its own.
    EXPECT_TRUE(harness.requests().empty());
    // The composite page took over the screen and takes the keys.
    EXPECT_STREQ(shown().name(), "Input(Composite) / IN-A2");
    const auto& menus = shown().submenus();
    // Compares positions rather than menu pointers, so that the expected next menu can be
    // computed, with a wrap from the last to the first.
    const auto focused = [&] {
        return std::find(menus.begin(), menus.end(), probe::focusedMenu(shown())) - menus.begin();
    };
    const auto before = focused();
    ASSERT_TRUE(harness.functionKey(2));
    EXPECT_EQ(focused(), (before + 1) % ptrdiff_t(menus.size()));
    // The same when an app before this one stored the report first.
    QvifSystem s = harness.stored<QvifSystem>();
    s.slotBoardType[0] = kAnalogBoard;
    // The cache already equals the report when the handler sees it. A handler that looked for a
    // board change by comparing the two would find none and leave the composite page on screen.
    systemRecord() = s;
    harness.deliver(s);
    EXPECT_STREQ(shown().name(), "Input(Analog) / IN-A2");
}

// ---- titles ----

struct TitleCase {
    const char* name;
    int nameType;
    // Held as separate characters and not as a string literal, so that a case can fill eight bytes
    // with no terminator.
    std::vector<char> userName;  // the bytes of the record's name field
    const char* title;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

// The brackets depend on the name type alone, so an empty user name still gives "()". The last
// case would go wrong if the name were used as a printf format instead of as an argument.
const TitleCase kTitleCases[] = {
    {"DefaultName", 0, {'C', 'A', 'M'}, "Input(SDI) / SDI IN4"},
    {"UserName", 1, {'C', 'A', 'M', ' ', '4'}, "Input(SDI) / SDI IN4(CAM 4)"},
    {"EmptyUserName", 1, {}, "Input(SDI) / SDI IN4()"},
    {"EightCharactersWithoutAnEndShowSeven", 1, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'},
     "Input(SDI) / SDI IN4(ABCDEFG)"},
    {"PercentSignsAreText", 1, {'%', 's', '%', 'n'}, "Input(SDI) / SDI IN4(%s%n)"},
};

class Titles : public InputApp, public testing::WithParamInterface<TitleCase> {};

TEST_P(Titles, ShowTheUserNameOnlyWhileTheTypeIsUser) {
    const TitleCase& c = GetParam();
    showInput(kSdiIn4);
    QvifInputVideo r = videoDefaults(3);
    r.nameType = uint8_t(c.nameType);
    // Copies only the given characters and adds no terminator; for the eight-letter case the page
    // has to end the text itself.
    std::copy(c.userName.begin(), c.userName.end(), r.name);
    harness.deliver(r);
    EXPECT_STREQ(shown().name(), c.title);
    // At most seven characters are shown: "ABCDEFGH" becomes "ABCDEFG", while "CAM 4" stays whole.
    const std::string shownName(c.userName.begin(), c.userName.begin() + std::min<ptrdiff_t>(7, ptrdiff_t(c.userName.size())));
    // The Name menu shows the stored user name even while the title does not: with type 0 the
    // title ends at "SDI IN4", but this item reads "CAM".
    EXPECT_EQ(probe::text(menu(kName), 1), shownName);
}

INSTANTIATE_TEST_SUITE_P(Cases, Titles, testing::ValuesIn(kTitleCases), CaseName());

// ---- 3D pairing ----

struct PairCase {
    const char* name;
    int boardA, boardB;
    int channel;
    int mode3D;
    // The item is given by its menu and its position there; negative steps turn it back.
    int menu, pos, steps;
    uint16_t kind;
    std::vector<int> channels;  // in the order sent
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

// Partners are neighbours: video channels 0 and 1, 4 and 5, 8 and 9, 10 and 11, and DVI channels 1
// and 2, 3 and 4. DVI IN, channel 0, has no partner. FS mode, freeze, move detect, limiter, DVI
// mode and DVI scale go to both in 3D mode 1; FS delay, name type, gain, video processing and
// phase stay with the selected input.
const PairCase kPairCases[] = {
    {"FsModeOfSdiIn2", kNoBoard, kNoBoard, kSdiIn2, 1, kFs, 1, 1, V, {1, 0}},
    {"FsModeWithout3D", kNoBoard, kNoBoard, kSdiIn2, 0, kFs, 1, 1, V, {1}},
    {"FsDelayOfSdiIn8Alone", kNoBoard, kNoBoard, kSdiIn8, 1, kFs, 2, 1, V, {7}},
    {"FreezeOfSdiIn5", kNoBoard, kNoBoard, kSdiIn5, 1, kFreeze, 1, 1, V, {4, 5}},
    {"NameTypeAlone", kNoBoard, kNoBoard, kSdiIn3, 1, kName, 0, 1, V, {2}},
    {"MoveDetectOfInB2GoesToInB1", kNoBoard, kAnalogBoard, kInB2, 1, kUc1, 1, 1, V, {11, 10}},
    {"LimiterOfInA1", kSdiInBoard, kNoBoard, kInA1, 1, kUc2, 2, 1, V, {8, 9}},
    {"AnalogueGainAlone", kAnalogBoard, kNoBoard, kInA1, 1, kOwn, 0, 1, V, {8}},
    {"VideoProcessAlone", kNoBoard, kNoBoard, kSdiIn7, 1, kOwn, 0, -1, V, {6}},
    {"DviScaleOfInB1", kNoBoard, kDviBoard, kInB1, 1, kDviInput, 1, -1, D, {3, 4}},
    {"DviModeOfInA2", kDviBoard, kNoBoard, kInA2, 1, kDviInput, 0, -1, D, {2, 1}},
    {"DviFreezeOfInA1", kDvidBoard, kNoBoard, kInA1, 1, kDviFreeze, 0, 1, D, {1, 2}},
    {"DviFreezeOfDviInAlone", kNoBoard, kNoBoard, kDviIn, 1, kDviFreeze, 0, 1, D, {0}},
    {"DviFreezeOfInB2GoesToInB1", kNoBoard, kDviBoard, kInB2, 1, kDviFreeze, 1, 1, D, {4, 3}},
    {"DviScaleOfInB2GoesToInB1", kNoBoard, kDvidBoard, kInB2, 1, kDviInput, 1, -1, D, {4, 3}},
    {"DviModeOfInA1GoesToInA2", kDviBoard, kNoBoard, kInA1, 1, kDviInput, 0, -1, D, {1, 2}},
    {"DviScaleOfInB2Without3D", kNoBoard, kDviBoard, kInB2, 0, kDviInput, 1, -1, D, {4}},
    {"DviPhaseAlone", kNoBoard, kDviBoard, kInB2, 1, kDviPhase, 0, 1, D, {4}},
};

class Pairing : public InputApp, public testing::WithParamInterface<PairCase> {};

TEST_P(Pairing, PairedChangesGoToThePartnerToo) {
    const PairCase& c = GetParam();
    board(0, c.boardA);
    board(1, c.boardB);
    systemSets("mode3D", c.mode3D);
    systemSets("phaseSystem", 1);
    showInput(c.channel);
    // Everything enabled: FS off with mode Normal (Auto for the
    // up-converters), video processing on, DVI inputs in Analog mode.
    if (c.kind == V) {
        const std::string input = "QvifInputVideo@" + std::to_string(kVideoChannel[c.channel]);
        // Mode 3 is needed just for the kUc1 menu of slot inputs. On SDI IN1-4 that position holds
        // a video-process menu, and the limiter case at kUc2 runs with mode 0.
        engineSets(input + ".fsMode", c.menu == kUc1 && c.channel > kSdiIn8 ? "3" : "0");
        engineSets(input + ".videoProcess", "1");
    } else {
        // Mode 1 is "Analog", the last item of its list, which is why the DVI mode cases turn by
        // -1, to "Digital".
        engineSets("QvifInputDvi@" + std::to_string(kDviChannel[c.channel]) + ".mode", "1");
    }
    QvtkPage& page = shown();
    const std::vector<qv::SentRecord> sent =
        sentBy([&] { ASSERT_TRUE(probe::change(page, menu(c.menu), c.pos, c.steps)); });
    // Must stop the test on a mismatch, because the loop indexes c.channels by the number of
    // requests sent.
    ASSERT_EQ(sent.size(), c.channels.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].kind, c.kind);
        // Byte 4 of either record holds the channel. The selected input comes first and its
        // partner second, so a change on IN-B2 gives 11 and then 10.
        EXPECT_EQ(sent[i].bytes[4], c.channels[i]) << i;
        // Takes the first request, puts in the other one's channel and compares the rest. The
        // partner must get the same mask and value, not a request built from its own state.
        std::vector<uint8_t> mine = sent[0].bytes;
        mine[4] = sent[i].bytes[4];
        EXPECT_EQ(sent[i].bytes, mine) << "the same field and value";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Pairing, testing::ValuesIn(kPairCases), CaseName());

}  // namespace
