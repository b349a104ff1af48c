// The engine's chroma keyer with the real libkromo: the operations on the
// built-in frame, Undo, the fine-tuning sliders, and how the engine answers
// the record's commands with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "ChromaKeyer.h"
#include "Engine.h"

namespace {

using qvengine::ChromaKeyer;

// Builds a record holding just an operation, its sample mode and its area, given as left, top,
// width and height. The record's own change mask is left at its default, since the keyer is called
// directly; the engine tests add the bits they need.
QvifChromaKey command(ChromaKeyOperation operation, int sampleMode = 0,
                      std::array<uint16_t, 4> area = {0, 0, 1000, 1000}) {
    QvifChromaKey r;
    r.sampleMode = uint8_t(sampleMode);
    std::copy(area.begin(), area.end(), r.sampleArea);
    r.operation.mask = CommandBlock::kCommand;
    r.operation.command = uint16_t(operation);
    return r;
}

// The colour analysis finds the backing within 12 steps of 255 per channel.
constexpr float kNear = 12 << 8;

// Compares every byte, so even the smallest change of a radius or a flag counts as a difference.
bool same(const P_Data_QVSW& a, const P_Data_QVSW& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Reduces a shape to one number, so that growth can be tested without knowing which direction
// grew.
float sum(const float* radii) {
    float s = 0;
    for (int i = 0; i < kKromoDirections; ++i) s += radii[i];
    return s;
}

// Gives each test a new keyer with no operation behind it, so the first set-up a test reads is the
// fresh one.
class Keyer : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a library that does not load shows
    // up as its log text and not as an exception from value().
    void SetUp() override { ASSERT_TRUE(keyer.loaded()) << log.str(); }
    P_Data_QVSW now() { return keyer.setup().value(); }
    // A failed ASSERT leaves only this helper; the calling test goes on after it.
    void autoCompute() {
        ASSERT_EQ(keyer.carryOut(command(ChromaKeyOperation::AutoCompute)), QvifChromaKey::kOperationComplete);
    }

    // Declared before the keyer, which is constructed with a reference to it; members are built in
    // this order.
    std::ostringstream log;
    ChromaKeyer keyer{log};
};

// The top left corner is backing; the object stands in the middle.
constexpr std::array<uint16_t, 4> kBackingCorner = {0, 0, 1000, 1000};
// Covers 4500 to 5500 across and 5000 to 6000 down.
constexpr std::array<uint16_t, 4> kObjectMiddle = {4500, 5000, 1000, 1000};

TEST_F(Keyer, StartsFromAFreshSetUp) {
    const P_Data_QVSW d = now();
    EXPECT_EQ(sum(d.inner_radius) + sum(d.mid_radius) + sum(d.outer_radius), 0.0f);
    EXPECT_EQ(d.flags, 0x10010u);
}

TEST_F(Keyer, AutoComputeFindsTheFramesBacking) {
    autoCompute();
    const auto backing = keyer.backing();
    const auto frame = keyer.frameBacking();
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(backing[i], frame[i], kNear) << i;
    const P_Data_QVSW d = now();
    // Both sums are 0 in a fresh set-up, so this fails if the operation found a colour but built
    // no shape.
    EXPECT_GT(sum(d.outer_radius), sum(d.inner_radius));
}

TEST_F(Keyer, SelectingTheObjectMakesItTheBacking) {
    ASSERT_EQ(keyer.carryOut(command(ChromaKeyOperation::Sample, 0, kObjectMiddle)), 1);
    const auto backing = keyer.backing();
    // Channel values are scaled by 256: 200 becomes 51200, and the tolerance of 3072 accepts what
    // corresponds to 188 to 212.
    EXPECT_NEAR(backing[0], 200 << 8, kNear);
    EXPECT_NEAR(backing[1], 70 << 8, kNear);
}

TEST_F(Keyer, CleanBackgroundNoiseGrowsTheInnerShapeAndUndoTakesItBack) {
    autoCompute();
    const P_Data_QVSW before = now();
    ASSERT_EQ(keyer.carryOut(command(ChromaKeyOperation::Sample, 1, kBackingCorner)), 1);
    const P_Data_QVSW after = now();
    // The radii below may stay equal, so this is the check that the sample did something.
    EXPECT_FALSE(same(before, after));
    EXPECT_GE(sum(after.inner_radius), sum(before.inner_radius));
    ASSERT_EQ(keyer.carryOut(command(ChromaKeyOperation::Undo)), 1);
    EXPECT_TRUE(same(now(), before));
}

TEST_F(Keyer, ResetGoesBackToTheFreshSetUpAndUndoReturns) {
    const P_Data_QVSW fresh = now();
    autoCompute();
    const P_Data_QVSW computed = now();
    ASSERT_EQ(keyer.carryOut(command(ChromaKeyOperation::Reset)), 1);
    EXPECT_TRUE(same(now(), fresh));
    // Reset is a step of its own in the history: one Undo brings back the computed set-up, not the
    // one before it.
    ASSERT_EQ(keyer.carryOut(command(ChromaKeyOperation::Undo)), 1);
    EXPECT_TRUE(same(now(), computed));
}

struct RefusedCase {
    const char* name;
    QvifChromaKey request;
    int16_t result;
};

// The first two have a known mode but an unusable area, starting at the right edge or having no
// height. The last two have an area that would do, but a mode or command number the keyer does not
// know.
const RefusedCase kRefusedCases[] = {
    {"AreaRightOfTheFrame", command(ChromaKeyOperation::Sample, 1, {10000, 0, 1000, 1000}), ChromaKeyer::kRefused},
    {"AreaOfNoHeight", command(ChromaKeyOperation::Sample, 8, {0, 0, 1000, 0}), ChromaKeyer::kRefused},
    {"UnknownSampleMode", command(ChromaKeyOperation::Sample, 14), ChromaKeyer::kUnknown},
    {"UnknownCommand", command(ChromaKeyOperation(9)), ChromaKeyer::kUnknown},
};

// GoogleTest finds this by argument lookup and prints the name instead of the bytes of the record.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class KeyerRefuses : public Keyer, public testing::WithParamInterface<RefusedCase> {};

// A refused operation changes nothing, and Undo still goes back past it.
TEST_P(KeyerRefuses, AndChangesNothing) {
    const RefusedCase& c = GetParam();
    const P_Data_QVSW fresh = now();
    autoCompute();
    const P_Data_QVSW computed = now();
    EXPECT_EQ(keyer.carryOut(c.request), c.result);
    EXPECT_TRUE(same(now(), computed));
    // Had the refused operation stored an undo step, this would give back the computed set-up
    // instead of the fresh one.
    ASSERT_EQ(keyer.carryOut(command(ChromaKeyOperation::Undo)), 1);
    EXPECT_TRUE(same(now(), fresh));
}

INSTANTIATE_TEST_SUITE_P(Table, KeyerRefuses, testing::ValuesIn(kRefusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

// A sample in mode 13 registers the colour; the offsets then move the
// sliders, and 0 puts the shape back where the sample found it.
TEST_F(Keyer, FineTuningOffsetsMoveTheShapes) {
    autoCompute();
    QvifChromaKey stored = command(ChromaKeyOperation::Sample, 13, kObjectMiddle);
    ASSERT_EQ(keyer.carryOut(stored), 1);
    const P_Data_QVSW registered = now();
    // With the command block cleared, the record stands for a plain field change and not for a
    // second sample.
    stored.operation = {};
    stored.spill = 1000;
    // The second argument names the changed fields: bit 4 goes with spill, bit 5 with trans and
    // bit 6 with detail.
    keyer.fieldsChanged(stored, 1u << 4);
    const P_Data_QVSW moved = now();
    EXPECT_GT(sum(moved.outer_radius), sum(registered.outer_radius));
    // An offset is a position measured from the registered shape, not a step added to the last
    // one. If offsets added up, 0 would leave the shape where 1000 had moved it.
    stored.spill = 0;
    keyer.fieldsChanged(stored, 1u << 4);
    EXPECT_EQ(sum(now().outer_radius), sum(registered.outer_radius));
}

TEST_F(Keyer, OffsetsOutsideFineTuningMoveNothing) {
    autoCompute();
    ASSERT_EQ(keyer.carryOut(command(ChromaKeyOperation::Sample, 13, kObjectMiddle)), 1);
    const P_Data_QVSW before = now();
    // The colour was registered in mode 13, but the record handed over now says 12, and that is
    // the mode that decides. Both offsets are far from 0, so a move would show.
    QvifChromaKey stored = command(ChromaKeyOperation::Sample, 12);
    stored.trans = -1000;
    stored.detail = 700;
    keyer.fieldsChanged(stored, (1u << 5) | (1u << 6));
    EXPECT_TRUE(same(now(), before));
}

// Stands outside the fixture, whose SetUp demands a loaded library. The variable is set before the
// keyer is built and removed at the end, as later tests in the same process need the real library;
// the checks in between are EXPECTs so that a failed one still reaches the removal.
TEST(KeyerWithoutLibrary, AnswersEveryCommandWithAnError) {
    ASSERT_EQ(setenv("QV_KROMO_LIBRARY", "/nonexistent/libkromo.so", 1), 0);
    std::ostringstream log;
    ChromaKeyer keyer(log);
    EXPECT_EQ(keyer.carryOut(command(ChromaKeyOperation::AutoCompute)), ChromaKeyer::kNoLibrary);
    EXPECT_EQ(keyer.carryOut(command(ChromaKeyOperation::Undo)), ChromaKeyer::kNoLibrary);
    EXPECT_FALSE(keyer.setup());
    EXPECT_NE(keyer.describe().find("no chroma-key library (/nonexistent/libkromo.so)"), std::string::npos);
    EXPECT_NE(log.str().find("cannot load the chroma-key library"), std::string::npos);
    unsetenv("QV_KROMO_LIBRARY");
    // The path must follow the environment as it is now, not keep the value seen earlier.
    EXPECT_EQ(ChromaKeyer::libraryPath().find("/nonexistent"), std::string::npos);
}

// ---- the engine answers the record's commands with the keyer ----

class EngineKeyer : public testing::Test {
protected:
    // The callback stores what the engine sends. The engine is declared last, so the vector and
    // the log exist before it and outlive it.
    EngineKeyer() : engine([this](const qvif::wire::Message& m) { sent.push_back(m); }, log) {}
    // Introduces the client with the expected name and protocol version, as a connection does
    // before its first request.
    void SetUp() override {
        qvif::wire::Hello hello;
        qvif::wire::copyName(hello.client, qvengine::kClientName);
        hello.version = qvengine::kProtocolVersion;
        ASSERT_TRUE(engine.receive(qvif::wire::makeMessage(qvif::wire::kindNumber(qvif::wire::Control::Hello), hello)));
    }
    // As menuapp sends it; a command goes with its sample mode and area.
    void request(QvifChromaKey r) {
        if (r.operation.mask & CommandBlock::kCommand) r.mask |= (1u << 3) | (1u << 7);
        // Drops earlier messages, so reports() shows only what this request, and any ticks after
        // it, brought.
        sent.clear();
        engine.receive(qvif::wire::makeMessage(QvifChromaKey::wireKind, r));
    }
    // Copies the keyer records out of everything sent and leaves the list as it is, so it can be
    // called repeatedly.
    std::vector<QvifChromaKey> reports() const {
        std::vector<QvifChromaKey> out;
        for (const auto& m : sent) {
            if (m.kind != QvifChromaKey::wireKind) continue;
            QvifChromaKey r;
            std::memcpy(&r, m.bytes.data(), sizeof r);
            out.push_back(r);
        }
        return out;
    }
    P_Data_QVSW setup() { return engine.chromaKeyer().setup().value(); }

    std::ostringstream log;
    std::vector<qvif::wire::Message> sent;
    qvengine::Engine engine;
};

TEST_F(EngineKeyer, AnswersInTheReportOfTheRequest) {
    request(command(ChromaKeyOperation::AutoCompute));
    const auto r = reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].operation.mask & CommandBlock::kResult, CommandBlock::kResult);
    EXPECT_EQ(r[0].operation.result, 1);
    EXPECT_GT(sum(setup().outer_radius), 0.0f);
}

TEST_F(EngineKeyer, AForcedFailureLeavesTheSetUpAlone) {
    const P_Data_QVSW fresh = setup();
    // The hook holds a result and a delay in ticks. A failure such as -7 is answered in the
    // keyer's place, so the operation is never carried out.
    engine.setCommandHook(QvifChromaKey::wireKind, {-7, 0});
    request(command(ChromaKeyOperation::AutoCompute));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].operation.result, -7);
    EXPECT_TRUE(same(setup(), fresh));
}

TEST_F(EngineKeyer, ADelayedSuccessIsTheKeyersResultAfterTheTicks) {
    engine.setCommandHook(QvifChromaKey::wireKind, {1, 2});
    // The hook asks for success after two ticks, but the area lies outside the frame. A configured
    // success lets the keyer run, so its refusal is reported and not the 1.
    request(command(ChromaKeyOperation::Sample, 1, {20000, 0, 1000, 1000}));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].operation.mask & CommandBlock::kResult, 0u);
    sent.clear();
    engine.timerTick();
    EXPECT_TRUE(reports().empty());
    engine.timerTick();
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].operation.result, ChromaKeyer::kRefused);
}

// The offsets reach the sliders only as changes of their own in mode 13.
TEST_F(EngineKeyer, OffsetChangesInFineTuningMoveTheSliders) {
    request(command(ChromaKeyOperation::AutoCompute));
    request(command(ChromaKeyOperation::Sample, 13, kObjectMiddle));
    const P_Data_QVSW registered = setup();
    QvifChromaKey offset;
    // Only the offset is marked as changed; the sample mode is not sent again, so the engine has
    // to use the 13 it kept from the request before.
    offset.mask = 1u << 5;
    offset.trans = 1000;
    request(offset);
    EXPECT_FALSE(same(setup(), registered));
    offset.trans = 0;
    request(offset);
    EXPECT_EQ(sum(setup().mid_radius), sum(registered.mid_radius));
}

}  // namespace
