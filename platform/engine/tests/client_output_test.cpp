// What the engine holds for a peer: which frames take an older copy's place,
// and that a stream with merges still tells the client every change.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ClientOutput.h"
#include "catalog/catalog.h"
#include "qvif/merge.h"
#include "qvif_cbgd.h"
#include "qvif_events.h"
#include "qvif_shot_memory.h"
#include "qvif_system.h"

namespace {

using qvengine::ClientOutput;
using qvengine::MergeRules;
using qvif::wire::Message;
using qvif::wire::kindNumber;

constexpr uint32_t kGenlockBit = 1u << 9;
constexpr uint32_t kHPhaseBit = 1u << 5;

const MergeRules& rules() {
    static const MergeRules r(qvif::recordCatalog());
    return r;
}

Message system(uint8_t genlock, uint32_t mask = kGenlockBit, uint32_t commandMask = 0) {
    QvifSystem r;
    r.mask = mask;
    r.genlock = genlock;
    r.initCommand.mask = commandMask;
    return qvif::wire::makeMessage(QvifSystem::wireKind, r);
}

constexpr uint32_t kCbgdBits = 1u << 0 | 1u << 3;  // index, wash

Message cbgd(uint8_t index, uint8_t wash) {
    QvifCbgd r;
    r.mask = kCbgdBits;
    r.index = index;
    r.wash = wash;
    return qvif::wire::makeMessage(QvifCbgd::wireKind, r);
}

Message tick(uint32_t sequence) {
    QvifTimerEvent t;
    t.sequence = sequence;
    return qvif::wire::makeMessage(QvifTimerEvent::wireKind, t);
}

Message table(uint8_t fill) {
    Message m{kindNumber(qvif::wire::Control::MemoryTable), std::vector<uint8_t>(sizeof(uint32_t) + 16, fill)};
    const uint32_t id = qvif::wire::MemoryTableHeader::kShotStatus;
    std::memcpy(m.bytes.data(), &id, sizeof id);
    return m;
}

Message shotMemory(uint8_t page) {
    QvifShotMemory r;
    r.mask = QvifShotMemory::kRegPage;
    r.regPage = page;
    return qvif::wire::makeMessage(QvifShotMemory::wireKind, r);
}

size_t frameSize(const Message& m) { return qvif::wire::kHeaderSize + m.bytes.size(); }

std::vector<Message> frames(std::span<const uint8_t> bytes) {
    qvif::wire::FrameReader reader(qvif::wire::Direction::ToClient, qvif::recordCatalog());
    reader.feed(bytes);
    std::vector<Message> out;
    Message m;
    qvif::wire::FrameReader::Status status;
    while ((status = reader.next(m)) == qvif::wire::FrameReader::Status::Frame) out.push_back(m);
    EXPECT_NE(status, qvif::wire::FrameReader::Status::Error) << reader.error();
    EXPECT_EQ(reader.pending(), 0u);
    return out;
}

template <class Record>
Record as(const Message& m) {
    EXPECT_EQ(m.kind, Record::wireKind);
    return qvif::wire::bodyOf<Record>(m);
}

TEST(ClientOutput, AReportTakesThePlaceOfItsInstancesUnsentOneWithBothMasks) {
    ClientOutput out(rules(), 0);
    out.append(system(1, kGenlockBit));
    out.append(cbgd(0, 7));
    out.append(system(2, kHPhaseBit));
    const auto held = frames(out.unsent());
    ASSERT_EQ(held.size(), 2u);
    const auto s = as<QvifSystem>(held[0]);
    EXPECT_EQ(s.genlock, 2);
    EXPECT_EQ(s.mask, kGenlockBit | kHPhaseBit);
    EXPECT_EQ(as<QvifCbgd>(held[1]).wash, 7);
    EXPECT_EQ(out.merged(), 1u);
}

TEST(ClientOutput, ATableAndItsReportTakeThePlaceOfTheirUnsentCopiesInTheirOrder) {
    ClientOutput out(rules(), 0);
    out.append(table(1));
    out.append(shotMemory(1));
    out.append(cbgd(0, 7));
    out.append(table(2));
    out.append(shotMemory(2));
    const auto held = frames(out.unsent());
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held[0].kind, kindNumber(qvif::wire::Control::MemoryTable));
    EXPECT_EQ(held[0].bytes.back(), 2);
    EXPECT_EQ(as<QvifShotMemory>(held[1]).regPage, 2);
    EXPECT_EQ(held[2].kind, QvifCbgd::wireKind);
}

// A client that takes nothing is found by what was queued for it, however
// little of it is held.
TEST(ClientOutput, FramesQueuedSinceTheLastTakeCountMergedOnesToo) {
    ClientOutput out(rules(), 0);
    const size_t frame = frameSize(system(0));
    for (uint8_t i = 0; i < 100; ++i) out.append(system(i));
    EXPECT_EQ(out.unsentSize(), frame);
    EXPECT_EQ(out.queuedSinceTaken(), 100u);
    out.taken(1);
    EXPECT_EQ(out.queuedSinceTaken(), 0u);
    out.append(tick(1));
    EXPECT_EQ(out.queuedSinceTaken(), 1u);
    EXPECT_EQ(out.unsentSize(), frame - 1 + frameSize(tick(1)));
}

// Sequences after which the last frame went to the end (merged 0) or took
// an older copy's place (merged 1). Each step queues a frame, then lets the
// socket take that many bytes.
struct Step {
    Message frame;
    size_t take = 0;
};
struct Case {
    const char* name;
    std::vector<Step> steps;
    uint64_t merged;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Merging : public testing::TestWithParam<Case> {};

TEST_P(Merging, HappensOnlyWhereNoChangeOrAnswerIsLost) {
    ClientOutput out(rules(), 0);
    for (const Step& step : GetParam().steps) {
        out.append(step.frame);
        out.taken(step.take);
    }
    EXPECT_EQ(out.merged(), GetParam().merged);
}

const Case kCases[] = {
    {"SameInstance", {{system(1)}, {system(2)}}, 1},
    {"SameChannel", {{cbgd(1, 1)}, {cbgd(1, 2)}}, 1},
    {"AnotherChannel", {{cbgd(0, 1)}, {cbgd(1, 1)}}, 0},
    {"OlderPartlySent", {{system(1), 3}, {system(2)}}, 0},
    {"NewerAnswersACommand", {{system(1)}, {system(2, 0, CommandBlock::kResult)}}, 0},
    {"OlderCarriesACommand", {{system(1, 0, CommandBlock::kCommand)}, {system(2)}}, 0},
    {"NewerReportsProgress", {{system(1)}, {system(2, 0, CommandBlock::kState)}}, 0},
    // Into the latest copy only: never past an answer to an older state.
    {"LatestCopyAnswersACommand", {{system(1)}, {system(2, 0, CommandBlock::kResult)}, {system(3)}}, 0},
    {"Events", {{tick(1)}, {tick(1)}}, 0},
    // The new table goes to the end, as its first copy has begun to leave;
    // its report must follow it there.
    {"ReportAfterATableThatWentToTheEnd", {{table(1)}, {shotMemory(1), 1}, {table(2)}, {shotMemory(2)}}, 0},
};

INSTANTIATE_TEST_SUITE_P(ClientOutput, Merging, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// A long stream with the socket taking pieces of every size, now often and
// now seldom: the client gets every tick and every command answer in order,
// each instance's reports in order ending with its last one, and every
// received report carries the mask bits of all the reports it stands for.
// Each system report names itself in hPhase.
TEST(ClientOutput, AMergedStreamLosesNoChangeNoEventAndNoAnswer) {
    ClientOutput out(rules(), 0);
    std::mt19937 engine(12);
    const auto random = [&engine] { return uint32_t(engine()); };
    std::vector<uint8_t> received;
    std::vector<uint32_t> ticksSent;
    std::vector<int16_t> answersSent;
    struct Sent {
        int16_t id;
        uint32_t mask;
    };
    std::vector<Sent> systemSent;
    std::map<int, uint8_t> lastWash;
    for (uint32_t i = 0; i < 24000; ++i) {
        const uint32_t what = random() % 10;
        const auto id = int16_t(i);
        if (what == 0) {
            ticksSent.push_back(i);
            out.append(tick(i));
        } else if (what < 5) {
            QvifSystem r;
            r.hPhase = id;
            r.mask = 1u << (random() % 9);
            if (what == 1) {
                r.mask = 0;
                r.initCommand.mask = CommandBlock::kResult;
                answersSent.push_back(id);
            }
            out.append(qvif::wire::makeMessage(QvifSystem::wireKind, r));
            systemSent.push_back({id, r.mask});
        } else {
            const auto index = uint8_t(random() % QvifCbgd::kIndexCount);
            const auto wash = uint8_t(random());
            out.append(cbgd(index, wash));
            lastWash[index] = wash;
        }
        const bool busy = (i / 4000) % 2 == 1;
        if (random() % (busy ? 64 : 4) == 0) {
            const auto pending = out.unsent();
            const size_t n = std::min<size_t>(pending.size(), random() % 2000);
            received.insert(received.end(), pending.begin(), pending.begin() + std::ptrdiff_t(n));
            out.taken(n);
        }
    }
    const auto rest = out.unsent();
    received.insert(received.end(), rest.begin(), rest.end());
    out.taken(rest.size());
    EXPECT_EQ(out.unsentSize(), 0u);
    EXPECT_GT(out.merged(), 1000u);  // the stream did merge

    std::vector<uint32_t> ticks;
    std::vector<int16_t> answers;
    std::map<int, uint8_t> wash;
    size_t next = 0;  // systemSent[next] is the first report no received one stood for yet
    for (const Message& m : frames(received)) {
        if (m.kind == QvifTimerEvent::wireKind) ticks.push_back(as<QvifTimerEvent>(m).sequence);
        if (m.kind == QvifCbgd::wireKind) wash[as<QvifCbgd>(m).index] = as<QvifCbgd>(m).wash;
        if (m.kind != QvifSystem::wireKind) continue;
        const auto s = as<QvifSystem>(m);
        if (s.initCommand.mask & CommandBlock::kResult) answers.push_back(s.hPhase);
        uint32_t standsFor = 0;
        while (next < systemSent.size() && systemSent[next].id <= s.hPhase) standsFor |= systemSent[next++].mask;
        ASSERT_TRUE(next > 0 && systemSent[next - 1].id == s.hPhase) << "report " << s.hPhase << " out of order";
        EXPECT_EQ(s.mask & standsFor, standsFor) << "report " << s.hPhase;
    }
    EXPECT_EQ(next, systemSent.size());
    EXPECT_EQ(ticks, ticksSent);
    EXPECT_EQ(answers, answersSent);
    EXPECT_EQ(wash, lastWash);
}

}  // namespace
