// The video memory app's rules at their edges: which commands the page
// sends for a memory by its state and a command still waiting for its
// result, and the File List's index-view page as the cursor moves.
#include "VmemFixture.h"

#include <unistd.h>

#include "CardFolder.h"

namespace {

using namespace vmem_test;

// Which of Rec, Play, Stop and LEAD a press sends for Clip1 in each state,
// with and without an earlier command of its still waiting for its result.
struct CommandRefusal {
    const char* name;
    int16_t state;
    bool pending;
    bool rec, play, stop, lead;
};
void PrintTo(const CommandRefusal& c, std::ostream* os) { *os << c.name; }

const CommandRefusal kCommandRefusals[] = {
    {"Idle", 0, false, true, true, true, true},
    {"IdlePending", 0, true, true, true, true, true},
    {"Recording", 1, false, false, true, true, true},
    {"RecordingPending", 1, true, false, false, true, false},
    {"Playing", 2, false, true, true, true, true},
    {"PlayingPending", 2, true, false, false, true, false},
    {"State3", 3, false, true, true, true, true},
    {"State3Pending", 3, true, false, false, false, false},
    {"State4Pending", 4, true, false, false, false, false},
    {"State5Pending", 5, true, false, false, false, false},
    {"State6", 6, false, true, true, true, true},
    {"State6Pending", 6, true, false, false, false, false},
};

class CommandRefusals : public Vmem, public testing::WithParamInterface<CommandRefusal> {};

TEST_P(CommandRefusals, ByTheStateAndThePendingCommand) {
    const CommandRefusal& c = GetParam();
    QvtkPage& page = videoMemory();
    harness.engine().setCommandHook(QvifVideoMemory::wireKind, {0, 100000});  // the answers wait for the console
    engineSets("QvifVideoMemory.select", "2");
    sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kVMem3), 3, -1)); });  // Rec Lock off
    // The command a press sends (-1: none); without a pending command each
    // one that went out is answered.
    auto commandOf = [&](int m, int pos) {
        const auto sent = videoMemoryRequestsBy([&] { menu(page, m).valueChanged(pos); });
        if (sent.empty()) return -1;
        if (!c.pending) {
            EXPECT_TRUE(harness.console("answer QvifVideoMemory 0")) << harness.consoleOutput();
        }
        return int(sent[0].command[kMemoryClip1].command);
    };
    if (c.pending) {
        ASSERT_EQ(videoMemoryRequestsBy([&] { menu(page, kVMem).valueChanged(2); }).size(), 1u);
    }
    engineSets("QvifVideoMemory.command[0].state", std::to_string(c.state));
    EXPECT_EQ(commandOf(kVMem, 1), c.rec ? 1 : -1);
    EXPECT_EQ(commandOf(kVMem, 2), c.play ? 2 : -1);
    EXPECT_EQ(commandOf(kVMem, 3), c.stop ? 3 : -1);
    EXPECT_EQ(commandOf(kVMem2, 0), c.lead ? 6 : -1);
}
INSTANTIATE_TEST_SUITE_P(Table, CommandRefusals, testing::ValuesIn(kCommandRefusals), CaseName());

// ---- the File List's index view ----

// Twenty stills in the index view (8 cells); the file encoder turned by
// `steps` from the cursor at `from`, and the files the page then shows.
struct IndexPageCase {
    const char* name;
    int from;
    int steps;
    const char* shows;  // the header's range
};
void PrintTo(const IndexPageCase& c, std::ostream* os) { *os << c.name; }

const IndexPageCase kIndexPages[] = {
    {"Cursor0", 0, 0, "   1-  8"},
    {"Cursor7", 0, 7, "   1-  8"},
    {"Cursor8ByFour", 0, 8, "   5- 12"},
    {"Cursor10ByFour", 0, 10, "   5- 12"},
    // Four past the page's last cell is not "fewer than four".
    {"Cursor11ToItsEight", 0, 11, "   9- 16"},
    {"Cursor15", 0, 15, "   9- 16"},
    // Page 16 would leave fewer than four files after its start: 12.
    {"Cursor16BackByFour", 0, 16, "  13- 20"},
    {"Cursor19", 0, 19, "  13- 20"},
    // Backwards: fewer than four before the page goes back by four.
    {"BackTo11", 19, -8, "   9- 16"},
    {"BackTo9", 19, -10, "   9- 16"},
    {"BackTo7", 19, -12, "   1-  8"},
};

class IndexPages : public Vmem, public testing::WithParamInterface<IndexPageCase> {
protected:
    void SetUp() override {
        Vmem::SetUp();
        ASSERT_TRUE(harness.console("set QvifSdCard.cardState 2"));
        for (int k = 1; k <= 20; ++k) card.bmp(std::string("S").append(std::to_string(100 + k)).append(".bmp"), 8, 8, uint8_t(k), 0, 0);
    }
    void turn(int encoder, int steps) {
        sentBy([&] { ASSERT_TRUE(harness.encoder(encoder, steps)); });
    }
    std::string header(const char* range) {
        const QvtkDrawing d = listShownWhen([&](const std::string& h) { return h.find(range) != std::string::npos; });
        for (const QvtkPaintCall& c : d.calls)
            if (c.op == QvtkPaintCall::Op::String && c.text.starts_with("TOTAL:")) return c.text;
        return "";
    }
    CardFolder card;
};

TEST_P(IndexPages, PageFollowsTheCursor) {
    const IndexPageCase& c = GetParam();
    QvtkPage& sd = open(kSdCardMenuId);
    sentBy([&] { setAndTell(*sd.submenus().at(0), 0, 0); });  // Mode: Load
    ASSERT_EQ(header("TOTAL:  20FILES").substr(0, 15), "TOTAL:  20FILES");
    turn(3, 1);  // the index view
    if (c.from != 0) turn(2, c.from);
    turn(2, c.steps);
    EXPECT_EQ(header(c.shows), std::string("TOTAL:  20FILES") + c.shows);
}
INSTANTIATE_TEST_SUITE_P(Table, IndexPages, testing::ValuesIn(kIndexPages), CaseName());

}  // namespace
