// The framing: frames out and back, cut anywhere, and every kind of bad frame.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "qvif_events.h"
#include "wire/wire.h"

namespace {

using qvif::wire::Control;
using qvif::wire::Direction;
using qvif::wire::FrameReader;
using qvif::wire::Message;
using qvif::wire::kindNumber;

// Only these three record kinds are known to the readers and checks below. Control kinds need no
// entry here, since sizeRule() finds them in its own table.
const qvif::RecordInfo* const kCatalog[] = {&kQvifEventInfo, &kQvifImeEventInfo, &kQvifBusInfo};

// Spells the header out byte by byte instead of calling appendFrame(), so the tests can compare
// against it and can state a length, kind or reserved value that appendFrame() would not write. A
// length of 24 comes out as 24, 0, 0, 0.
std::vector<uint8_t> header(uint32_t length, uint16_t kind, uint16_t reserved = 0) {
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(length >> (8 * i)));
    out.push_back(uint8_t(kind));
    out.push_back(uint8_t(kind >> 8));
    out.push_back(uint8_t(reserved));
    out.push_back(uint8_t(reserved >> 8));
    return out;
}

// A valid 24-byte record. The shift makes two reports differ in their payload, so a test can tell
// which of them came back.
Message busReport(uint8_t shift) {
    QvifBus bus;
    bus.mask = 3;
    bus.rowShift[2] = shift;
    return qvif::wire::makeMessage(QvifBus::wireKind, bus);
}

// Compares the encoder with the hand-built header; a swapped byte order or field would show here,
// while a round trip through the reader could hide it.
TEST(Framing, TheHeaderIsLengthKindAndZeroLittleEndian) {
    std::vector<uint8_t> bytes;
    qvif::wire::appendFrame(bytes, busReport(1));
    ASSERT_EQ(bytes.size(), 8u + sizeof(QvifBus));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), header(sizeof(QvifBus), QvifBus::wireKind));
}

// The stream is 32 + 8 + 32 = 72 bytes. Pieces of 1, 3 and 7 bytes cut through headers as well as
// payloads, and the last size delivers everything in a single feed. The middle frame has no
// payload, so it must be complete as soon as its header is.
TEST(Framing, FramesComeBackWholeHoweverTheStreamIsCut) {
    std::vector<uint8_t> stream;
    qvif::wire::appendFrame(stream, busReport(1));
    qvif::wire::appendFrame(stream, Message{kindNumber(Control::ClosePage), {}});
    qvif::wire::appendFrame(stream, busReport(0));
    for (size_t piece : {size_t(1), size_t(3), size_t(7), stream.size()}) {
        FrameReader reader(Direction::ToEngine, kCatalog);
        std::vector<Message> got;
        for (size_t at = 0; at < stream.size(); at += piece) {
            reader.feed(std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
            // One feed may complete several frames, so the reader is drained until it stops
            // answering Frame. With the uncut stream a single feed has to give all three.
            Message m;
            while (reader.next(m) == FrameReader::Status::Frame) got.push_back(m);
        }
        ASSERT_EQ(got.size(), 3u) << piece;
        EXPECT_EQ(got[0].bytes, busReport(1).bytes);
        EXPECT_EQ(got[1].kind, kindNumber(Control::ClosePage));
        EXPECT_TRUE(got[1].bytes.empty());
        EXPECT_EQ(got[2].bytes, busReport(0).bytes);
        EXPECT_EQ(reader.pending(), 0u);
    }
}

// A partial frame is not an error to next(), which cannot know that no more will come. The caller
// sees it from pending() and asks for the text itself. Here 32 - 5 = 27 bytes stay pending, header
// included.
TEST(Framing, AStreamCutInsideAFrameIsNoticed) {
    std::vector<uint8_t> stream;
    qvif::wire::appendFrame(stream, busReport(1));
    stream.resize(stream.size() - 5);
    FrameReader reader(Direction::ToEngine, kCatalog);
    reader.feed(stream);
    Message m;
    EXPECT_EQ(reader.next(m), FrameReader::Status::NeedMore);
    EXPECT_EQ(reader.pending(), stream.size());
    EXPECT_NE(reader.truncationError().find("closed inside a frame"), std::string::npos);
}

// One refused stream: `name` becomes the test's suffix, and `why` is a fragment that must occur in
// the reader's error, so that a frame refused for some other reason fails the test.
struct BadFrame {
    const char* name;
    std::vector<uint8_t> bytes;
    Direction travelling;
    const char* why;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const BadFrame& c, std::ostream* os) { *os << c.name; }

// Adds n zero bytes whatever length the header states; the two agree only if the caller passes
// matching numbers.
std::vector<uint8_t> withPayload(std::vector<uint8_t> head, size_t n) {
    head.resize(head.size() + n, 0);
    return head;
}

// The frame length is honest, 8 bytes of lengths plus `actual` bytes of body; only the two inner
// lengths can disagree with it. That gets the frame past the size rule and leaves the refusal to
// the sum of the lengths.
std::vector<uint8_t> display(uint32_t textLength, uint32_t svgLength, size_t actual) {
    std::vector<uint8_t> out = header(uint32_t(8 + actual), kindNumber(Control::Display));
    for (uint32_t v : {textLength, svgLength})
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    out.resize(out.size() + actual, 'x');
    return out;
}

class MalformedFrame : public ::testing::TestWithParam<BadFrame> {};

// The frame fed after the refusal is a good one and may travel either way, so the second Error can
// only come from the reader having failed before. It must not pick the stream up again at a later
// frame.
TEST_P(MalformedFrame, IsRefusedWithAReasonAndTheReaderStaysFailed) {
    FrameReader reader(GetParam().travelling, kCatalog);
    reader.feed(GetParam().bytes);
    Message m;
    ASSERT_EQ(reader.next(m), FrameReader::Status::Error);
    EXPECT_NE(reader.error().find(GetParam().why), std::string::npos) << reader.error();
    std::vector<uint8_t> good;
    qvif::wire::appendFrame(good, busReport(0));
    reader.feed(good);
    EXPECT_EQ(reader.next(m), FrameReader::Status::Error);
}

// Each case should break one rule and keep those judged before it, so that `why` names the
// intended one. In DisplayLengthsOverflow, 0xffffffff + 6 wraps to 5 in 32 bits, which is just the
// body's size; only a wider sum refuses it. The lambda supplies the test names, which must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Frames, MalformedFrame,
    ::testing::Values(
        BadFrame{"UnknownKind", withPayload(header(4, 999), 4), Direction::ToEngine, "unknown kind 999"},
        BadFrame{"RecordTooShort", withPayload(header(23, QvifBus::wireKind), 23), Direction::ToEngine, "23 bytes"},
        BadFrame{"RecordTooLong", withPayload(header(25, QvifBus::wireKind), 25), Direction::ToEngine, "25 bytes"},
        // Refused from the header alone: nothing is waited for or allocated.
        BadFrame{"HugeLength", header(0xffffffffu, QvifBus::wireKind), Direction::ToEngine, "more than"},
        BadFrame{"HugeRecord", header(100000, QvifBus::wireKind), Direction::ToEngine, "100000 bytes"},
        BadFrame{"Reserved", withPayload(header(24, QvifBus::wireKind, 1), 24), Direction::ToEngine, "reserved"},
        BadFrame{"WrongWay", withPayload(header(4, kindNumber(Control::Sync)), 4), Direction::ToEngine, "wrong way"},
        BadFrame{"HelloToClient", withPayload(header(36, kindNumber(Control::Hello)), 36), Direction::ToClient,
                 "wrong way"},
        BadFrame{"ClosePageWithPayload", withPayload(header(1, kindNumber(Control::ClosePage)), 1),
                 Direction::ToEngine, "1 bytes"},
        BadFrame{"DisplayLengthsTooLong", display(10, 10, 5), Direction::ToEngine, "do not add up"},
        BadFrame{"DisplayLengthsOverflow", display(0xffffffffu, 6, 5), Direction::ToEngine, "do not add up"}),
    [](const auto& p) { return std::string(p.param.name); });

// Only the eight header bytes are fed. A reader that judged the direction after the payload would
// answer NeedMore here.
TEST(Framing, AFrameTravellingTheWrongWayIsRefusedFromItsHeader) {
    FrameReader reader(Direction::ToClient, kCatalog);
    reader.feed(header(1000, kindNumber(Control::Display)));
    Message m;
    ASSERT_EQ(reader.next(m), FrameReader::Status::Error);
    EXPECT_NE(reader.error().find("wrong way"), std::string::npos) << reader.error();
}

// An empty string means the message is good. The event is refused for its 47 bytes, as a record
// has exactly one permitted size. Names come from the catalog for records and from the control
// table for the rest.
TEST(Framing, CheckJudgesWholeMessages) {
    EXPECT_EQ(qvif::wire::check(busReport(1), Direction::ToClient, kCatalog), "");
    EXPECT_NE(qvif::wire::check(Message{QvifEvent::wireKind, std::vector<uint8_t>(47)}, Direction::ToClient, kCatalog),
              "");
    EXPECT_EQ(qvif::wire::kindName(QvifBus::wireKind, kCatalog), "QvifBus");
    EXPECT_EQ(qvif::wire::kindName(kindNumber(Control::Display), kCatalog), "Display");
}

TEST(Framing, NamesAreCutToLeaveTheirNul) {
    char field[8];
    // Filling the field with 'x' first makes a missing terminator visible. Of the twelve
    // characters, seven fit beside the NUL.
    std::memset(field, 'x', sizeof field);
    qvif::wire::copyName(field, "SOFTKEY PAGE");
    EXPECT_STREQ(field, "SOFTKEY");
    // A field filled to its last byte has no NUL, so reading must end at the span's end.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(qvif::wire::readName(unterminated), "abcd");
}

// Random streams, some pure noise, some frames of every kind with random
// payloads and now and then a damaged byte: whatever arrives, the reader
// hands out only frames that pass check(), never more bytes than it was fed,
// and stays failed once it has refused the stream.
std::vector<uint8_t> randomStream(std::mt19937& rng) {
    // 999 has neither a control rule nor a catalog entry and stands for the unknown kinds.
    const uint16_t kinds[] = {QvifEvent::wireKind,
                              QvifImeEvent::wireKind,
                              QvifBus::wireKind,
                              kindNumber(Control::Hello),
                              kindNumber(Control::HelloAck),
                              kindNumber(Control::RegisterPage),
                              kindNumber(Control::ClosePage),
                              kindNumber(Control::Display),
                              kindNumber(Control::Sync),
                              kindNumber(Control::SyncAck),
                              999};
    // A number from 0 to n - 1; n must not be zero.
    auto below = [&rng](size_t n) { return size_t(rng() % n); };
    std::vector<uint8_t> out;
    if (below(4) == 0) {
        out.resize(below(200));
        for (uint8_t& b : out) b = uint8_t(rng());
        return out;
    }
    for (size_t frames = below(6); frames > 0; --frames) {
        const uint16_t kind = kinds[below(std::size(kinds))];
        // Starts from a length the rule permits, up to 64 bytes above the minimum, or most frames
        // would be refused by size. For a fixed size the range is below(1), which adds nothing.
        const std::optional<qvif::wire::SizeRule> rule = qvif::wire::sizeRule(kind, kCatalog);
        uint32_t length = rule ? rule->min + uint32_t(below(std::min<uint32_t>(rule->max - rule->min, 64) + 1))
                               : uint32_t(below(64));
        // One frame in eight states an arbitrary 32-bit length.
        if (below(8) == 0) length = uint32_t(rng());
        std::vector<uint8_t> frame = header(length, kind);
        // At most 256 payload bytes are written, so a huge stated length costs no memory. Such a
        // frame is shorter than its header says.
        frame.resize(frame.size() + std::min<uint32_t>(length, 256));
        for (size_t i = 8; i < frame.size(); ++i) frame[i] = uint8_t(rng());
        // Random inner lengths would hardly ever add up, so about half of the Display frames get
        // matching ones: for a length of 40, text 10 and SVG 22. A frame of 16 bytes or more
        // implies a length of at least 8, which keeps length - 8 from wrapping.
        if (kind == kindNumber(Control::Display) && frame.size() >= 16 && below(2) == 0) {
            const uint32_t text = uint32_t(below(length - 8 + 1));
            for (int i = 0; i < 4; ++i) {
                frame[8 + size_t(i)] = uint8_t(text >> (8 * i));
                frame[12 + size_t(i)] = uint8_t((length - 8 - text) >> (8 * i));
            }
        }
        // The damaged byte may fall in the header as well as in the payload. A frame is never
        // empty, so below() gets at least 8.
        if (below(10) == 0) frame[below(frame.size())] = uint8_t(rng());
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

TEST(Framing, RandomStreamsNeverYieldAnUncheckedFrameOrOverrun) {
    // The fixed seed gives the same streams on each run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(730);
    size_t frames = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        const Direction way = rng() % 2 ? Direction::ToEngine : Direction::ToClient;
        const std::vector<uint8_t> stream = randomStream(rng);
        FrameReader reader(way, kCatalog);
        // `fed` counts bytes given to the reader, `taken` those of the frames it returned, headers
        // included. The difference must be what it still holds.
        size_t fed = 0, taken = 0;
        bool failed = false;
        while (fed < stream.size() && !failed) {
            const size_t piece = std::min(stream.size() - fed, size_t(1 + rng() % 40));
            reader.feed(std::span(stream).subspan(fed, piece));
            fed += piece;
            Message m;
            for (;;) {
                const FrameReader::Status status = reader.next(m);
                if (status == FrameReader::Status::NeedMore) break;
                if (status == FrameReader::Status::Error) {
                    EXPECT_FALSE(reader.error().empty());
                    failed = true;
                    break;
                }
                ++frames;
                taken += qvif::wire::kHeaderSize + m.bytes.size();
                ASSERT_EQ(qvif::wire::check(m, way, kCatalog), "") << "round " << round;
                ASSERT_LE(taken, fed) << "round " << round;
            }
            if (!failed) {
                ASSERT_EQ(reader.pending(), fed - taken) << "round " << round;
            }
        }
        if (failed) {
            ++refused;
            Message m;
            EXPECT_EQ(reader.next(m), FrameReader::Status::Error);
        }
    }
    // The streams reach both outcomes often, or the test proves little.
    EXPECT_GT(frames, 1000u);
    EXPECT_GT(refused, 300u);
}

}  // namespace
