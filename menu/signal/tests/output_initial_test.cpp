// The initial value of every output widget, read from the toolkit: each
// output's default source, the first output of "Select" and the fixed
// initial items of the other lists, as the page of that output shows them.
#include "OutputFixture.h"

namespace {

using namespace output_test;

struct InitialCase {
    const char* name;
    Switcher boards;
    int channel;
    int menu;
    const char* caption;
    const char* initial;
};
void PrintTo(const InitialCase& c, std::ostream* os) { *os << c.name; }

constexpr Switcher kSdiBoards{.slotA = kSdiOutBoard, .slotB = kSdiOutBoard};
constexpr Switcher kDaBoard{.slotA = kDaOutBoard};

const InitialCase kInitialCases[] = {
    // The default source of each output.
    {"SdiOut1Source", kSdiBoards, kSdiOut1, kAssign, "Source", "PGM"},
    {"SdiOut2Source", kSdiBoards, kSdiOut2, kAssign, "Source", "PVW"},
    {"SdiOut3Source", kSdiBoards, 2, kAssign, "Source", "AUX1"},
    {"SdiOut4Source", kSdiBoards, 3, kAssign, "Source", "AUX2"},
    {"SdiOut5Source", kSdiBoards, 4, kAssign, "Source", "AUX3"},
    {"DviOutSource", kSdiBoards, kDviOut, kAssign, "Source", "MV"},
    {"OutA1Source", kSdiBoards, kOutA1, kAssign, "Source", "AUX1"},
    {"OutA2Source", kSdiBoards, kOutA2, kAssign, "Source", "AUX2"},
    {"OutB1Source", kSdiBoards, kOutB1, kAssign, "Source", "AUX3"},
    {"OutB2Source", kSdiBoards, kOutB2, kAssign, "Source", "AUX4"},
    // The other lists.
    {"SelectOfAnOutputPastTheFirst", kSdiBoards, kOutB2, kOutput, "Select", "SDI OUT1"},
    {"SdiLimit", kSdiBoards, kSdiOut2, kOutput, "SDI Limit", "Off"},
    {"Mode", kSdiBoards, kOutA1, kAssign, "Mode", "Normal"},
    {"MoveDetect", kSdiBoards, kDviOut, kAssign, "Move Detect", "3"},
    {"DownConverterScale", kSdiBoards, kOutA1, kThird, "Scale", "Squeeze"},
    {"DownConverterDelay", kSdiBoards, kOutA1, kThird, "Delay", "90H"},
    {"DownConverterSharp", kSdiBoards, kOutA1, kThird, "Sharp", "4"},
    {"DviMode", kDaBoard, kOutA1, kThird, "Mode", "Digital"},
    {"DviSize", kDaBoard, kOutA1, kThird, "Size", "Auto"},
    {"DviScale", kSdiBoards, kDviOut, kThird, "Scale", "Full"},
};

// Every report names a source, mode and setting other than the initial ones,
// so that only the initial value can give the item looked for.
QvifOutput unlikeTheInitialValues(int channel) {
    QvifOutput r = reportOf(channel);
    r.assignSource = 66;  // CLN
    r.assignMode = 1;
    r.sdiLimit = 2;
    r.moveDetect = 5;
    r.dcScale = 2;
    r.dcDelay = 1;
    r.dcSharp = 1;
    r.dviMode = 1;
    r.dviSize = 2;
    r.dviScale = 4;
    return r;
}

class OutputInitialValue : public Output, public testing::WithParamInterface<InitialCase> {};

TEST_P(OutputInitialValue, IsTheItemTheOutputStartsFrom) {
    const InitialCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(showOutput(c.boards, c.channel, unlikeTheInitialValues(c.channel)));
    const QvtkSubmenu& m = menu(c.menu);
    const std::optional<int> pos = probe::positionOf(m, c.caption);
    ASSERT_TRUE(pos) << c.caption << " is not in " << m.name();
    EXPECT_EQ(probe::initialItem(m, *pos), std::string(c.initial));
    EXPECT_NE(probe::text(m, *pos), std::string(c.initial)) << "the report shows the initial item";
}

INSTANTIATE_TEST_SUITE_P(Table, OutputInitialValue, testing::ValuesIn(kInitialCases),
                         CaseName());

}  // namespace
