// Picking another video format: the format request, then the corrections
// the new format needs, over old and new format, 3D mode and option boards.
#include "SystemFixture.h"
#include "qvif_bkgd.h"
#include "qvif_input_video.h"

namespace {

using namespace sys_test;

// One expected input request: the channel and the mode it must be given.
struct Input {
    int channel;
    int fsMode;
};

// One row of the table: the state reported before the change, the format picked, and the requests
// expected after the format request. An empty input list or a false trim flag means that no such
// request may be sent.
struct FormatChangeCase {
    const char* name;
    int from;  // the reported format
    int to;    // the format picked
    int mode3D;
    uint8_t slotA;
    uint8_t slotB;
    bool trimOff;
    std::vector<Input> inputs;
    uint32_t systemMask;  // 0: no system correction
    uint8_t sync;
    uint8_t bbSetup;
};
// Lets the test framework print a failing row by its name instead of dumping its bytes.
void PrintTo(const FormatChangeCase& c, std::ostream* os) { *os << c.name; }

// Every channel's mode is Normal (0): SD formats, and 1080/24psf without 3D,
// leave no mode available or only Normal.
std::vector<Input> allNormal(std::vector<int> channels) {
    std::vector<Input> out;
    for (int ch : channels) out.push_back({ch, 0});
    return out;
}
// The eight built-in inputs, then channels 8 and 9 for a board in slot A and 10 and 11 for one in
// slot B.
const std::vector<int> kTwelve = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const std::vector<int> kBuiltIn = {0, 1, 2, 3, 4, 5, 6, 7};

// Board types as the engine reports them in the slot fields. They have to agree with the type
// numbers used for the board names on the option version page.
constexpr uint8_t kNone = 0, kSdiIn = 1, kAnaIn = 2, kDviIn = 3, kDvidIn = 4, kSdiOut = 5, kCsitIn = 8;
// The two phase corrections travel together: bits 5 and 6 give 0x60. Sync adds 0x80 and setup
// 0x100, so a row with all three expects the mask 0x1E0.
constexpr uint32_t kPhases = (1u << 5) | (1u << 6);
constexpr uint32_t kSync = 1u << 7;
constexpr uint32_t kSetup = 1u << 8;

// Rows are read as old format, new format, 3D mode, slot A, slot B. SlotAEmptyIn3D goes from 6 to
// 0 with nothing in slot A and a composite board in slot B: channels 8 and 9 are absent, and 10
// and 11 get mode 2 where built-in channels 4 to 7 get 3. In SdTo720pSkipsAnOutputBoard slot B
// holds an output board, so the list ends at channel 9.
const FormatChangeCase kCases[] = {
    {"Rate1080i59To1080i50", 0, 1, 0, kNone, kNone, false, {}, kPhases | kSetup, 0, 0},
    {"HdToSd", 0, 6, 0, kSdiIn, kAnaIn, true, allNormal(kTwelve), kPhases | kSync, 0, 0},
    {"OnlySync23_98To24psf", 3, 2, 0, kNone, kNone, false, {}, kSync, 2, 0},
    {"SameFormatNoCorrection", 4, 4, 0, kSdiIn, kSdiIn, false, {}, 0, 0, 0},
    {"SlotAEmptyIn3D", 6, 0, 1, kNone, kCsitIn, true,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {10, 2}, {11, 2}}, kPhases | kSync, 0, 0},
    {"To24psfSetsTriLevelAnd7_5Ire", 4, 2, 0, kDviIn, kDvidIn, false, allNormal(kTwelve),
     kPhases | kSync | kSetup, 2, 1},
    {"SdTo720pSkipsAnOutputBoard", 6, 4, 0, kSdiIn, kSdiOut, true,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}}, kPhases | kSync, 0, 0},
    {"Sd576To480Setup7_5", 7, 6, 0, kNone, kNone, false, {}, kPhases | kSetup, 0, 1},
    {"Sd480To576Setup0", 6, 7, 0, kNone, kNone, false, {}, kPhases | kSetup, 0, 0},
    {"UnknownFormatChangesEveryGroup", 9, 0, 0, kNone, kNone, true,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}, kPhases | kSync | kSetup, 0, 1},
    {"Hd1080iTo720pIn3DWithComposite", 0, 4, 1, kSdiIn, kCsitIn, false,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}, {10, 2}, {11, 2}}, kPhases, 0,
     0},
    {"SameFamily720p59To50", 4, 5, 0, kAnaIn, kAnaIn, false, {}, kPhases | kSetup, 0, 0},
    {"Hd1080iTo720pIn3DWithAnalogue", 1, 5, 1, kAnaIn, kNone, false,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 0}, {9, 0}}, kPhases, 0, 0},
};

class FormatChange : public SystemApp, public testing::WithParamInterface<FormatChangeCase> {};

// Builds the expected requests in the order they must leave: format, trim, inputs by rising
// channel, then one system request for phase, sync and setup together. Order matters, as the
// comparison below goes by position.
TEST_P(FormatChange, SendsTheFormatThenItsCorrections) {
    const FormatChangeCase& c = GetParam();
    QvtkPage& page = systemPage();
    // The old state comes in as an engine report, since the corrections depend on the last
    // reported format, 3D mode and boards. The page is opened before it so that the opening
    // request stays out of the capture.
    report(reportWith([&](QvifSystem& s) {
        s.format = uint8_t(c.from), s.mode3D = uint8_t(c.mode3D);
        s.slotBoardType[0] = c.slotA, s.slotBoardType[1] = c.slotB;
    }));
    QvtkSubmenu& format = menuOf(page, kFormat);
    const auto sent = sentBy([&] {
        // Setting the value alone changes just the field; the callback on the next line is what
        // makes the app act on it.
        format.get(0)->setValue(c.to);
        format.valueChanged(0);
    });

    std::vector<qv::SentRecord> want;
    QvifSystem formatRequest;
    // Bits 0 and 3 make 9. Nothing but the format is filled in, so whatever bit 3 covers is sent
    // at its default.
    formatRequest.mask = 1u | (1u << 3);
    formatRequest.format = uint8_t(c.to);
    want.push_back({QvifSystem::wireKind, bytesOf(formatRequest), 0});
    if (c.trimOff) {
        QvifBkgd trim;
        // The trim request has bit 4 of its first mask set and the other fields left at their
        // defaults.
        trim.maskA = 1u << 4;
        want.push_back({QvifBkgd::wireKind, bytesOf(trim), 0});
    }
    for (const Input& in : c.inputs) {
        QvifInputVideo r;
        // The same mask, 9, goes with each input request. The channel says which input the record
        // is for.
        r.mask = 1u | (1u << 3);
        r.channel = uint8_t(in.channel);
        r.fsMode = uint8_t(in.fsMode);
        want.push_back({QvifInputVideo::wireKind, bytesOf(r), 0});
    }
    if (c.systemMask) {
        QvifSystem r;
        r.mask = c.systemMask;
        r.sync = c.sync;
        r.bbSetup = c.bbSetup;
        want.push_back({QvifSystem::wireKind, bytesOf(r), 0});
    }
    // The count is checked with an assertion that stops the test, because the loop below indexes
    // the sent list by the length of the expected one.
    ASSERT_EQ(sent.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(sent[i].kind, want[i].kind) << "request " << i;
        EXPECT_EQ(sent[i].bytes, want[i].bytes) << "request " << i;
        EXPECT_EQ(sent[i].batch, sent[0].batch) << "all leave when the callback returns";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FormatChange, testing::ValuesIn(kCases), CaseName());

// The corrections start from the last report, whatever the list showed.
TEST_F(SystemApp, TheOldFormatIsTheLastReported) {
    QvtkPage& page = systemPage();
    report(reportWith([](QvifSystem& s) { s.format = 0; }));
    report(reportWith([](QvifSystem& s) { s.format = 3; }));
    QvtkSubmenu& format = menuOf(page, kFormat);
    const auto sent = sentBy([&] {
        format.get(0)->setValue(2);
        format.valueChanged(0);
    });
    // From 3 to 2 the table expects a sync correction and nothing else, so one format request and
    // one system request with just the sync bit show that the second report, format 3, was the
    // starting point.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].as<QvifSystem>().mask, kSync);
}

// Through the operator's confirmation, the engine ends with the new format,
// 3D mode off and the corrections applied.
TEST_F(SystemApp, AConfirmedFormatReachesTheEngineWithItsCorrections) {
    QvtkPage& page = systemPage();
    // Phase and 3D mode start at non-zero values. If they were 0 already, the zeros checked at the
    // end would prove nothing.
    engineSets("QvifSystem.hPhase", "100");
    engineSets("QvifSystem.mode3D", "1");
    QvtkSubmenu& format = menuOf(page, kFormat);
    sentBy([&] {
        // Inside a lambda a failed assertion leaves just the lambda, not the test, so the checks
        // below still run.
        ASSERT_TRUE(probe::change(page, format, 0, 4));
        probe::answerConfirmation(page, true);
    });
    const QvifSystem stored = harness.stored<QvifSystem>();
    EXPECT_EQ(stored.format, 4);
    EXPECT_EQ(stored.mode3D, 0);
    EXPECT_EQ(stored.hPhase, 0);
    EXPECT_EQ(stored.bbSetup, 1);
    // Channel 5 is one of the built-in inputs 4 to 7, which get mode 3 for this format.
    EXPECT_EQ(harness.stored<QvifInputVideo>(5).fsMode, 3);
    EXPECT_EQ(shown(page, kFormat, 0), "720/59.94p");
}

}  // namespace
