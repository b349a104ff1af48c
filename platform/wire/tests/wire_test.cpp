// The framing: frames out and back, cut anywhere, and every kind of bad frame.
#include <gtest/gtest.h>

#include <cstring>

#include "qvif_events.h"
#include "wire/wire.h"

namespace {

using qvif::wire::Control;
using qvif::wire::Direction;
using qvif::wire::FrameReader;
using qvif::wire::Message;
using qvif::wire::kindNumber;

// The tests use this small catalog instead of the program's, so a kind outside these records and
// the control kinds counts as unknown.
const qvif::RecordInfo* const kCatalog[] = {&kQvifEventInfo, &kQvifImeEventInfo, &kQvifBusInfo};

// Builds the eight header bytes by hand, low byte first, so that appendFrame is checked against
// something other than itself. Kind 999 is 0x03e7 and becomes e7 03.
std::vector<uint8_t> header(uint32_t length, uint16_t kind, uint16_t reserved = 0) {
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(length >> (8 * i)));
    out.push_back(uint8_t(kind));
    out.push_back(uint8_t(kind >> 8));
    out.push_back(uint8_t(reserved));
    out.push_back(uint8_t(reserved >> 8));
    return out;
}

// The shift makes reports distinguishable, so a test can tell the first frame from the last one.
Message busReport(uint8_t shift) {
    QvifBus bus;
    bus.mask = 3;
    bus.rowShift[2] = shift;
    return qvif::wire::makeMessage(QvifBus::wireKind, bus);
}

TEST(Framing, TheHeaderIsLengthKindAndZeroLittleEndian) {
    std::vector<uint8_t> bytes;
    qvif::wire::appendFrame(bytes, busReport(1));
    ASSERT_EQ(bytes.size(), 8u + sizeof(QvifBus));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), header(sizeof(QvifBus), QvifBus::wireKind));
}

TEST(Framing, FramesComeBackWholeHoweverTheStreamIsCut) {
    std::vector<uint8_t> stream;
    qvif::wire::appendFrame(stream, busReport(1));
    qvif::wire::appendFrame(stream, Message{kindNumber(Control::ClosePage), {}});
    qvif::wire::appendFrame(stream, busReport(0));
    // Single bytes cut every header and payload, and pieces of 7 make the cuts drift through the
    // frames. The whole stream at once puts three frames into one feed, which is why next() is
    // called until it has no more.
    for (size_t piece : {size_t(1), size_t(3), size_t(7), stream.size()}) {
        FrameReader reader(Direction::ToEngine, kCatalog);
        std::vector<Message> got;
        for (size_t at = 0; at < stream.size(); at += piece) {
            reader.feed(std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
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

TEST(Framing, AStreamCutInsideAFrameIsNoticed) {
    std::vector<uint8_t> stream;
    qvif::wire::appendFrame(stream, busReport(1));
    // The frame loses its last 5 bytes. To next() that is just NeedMore, since the rest could
    // still arrive; only the caller knows the stream has ended, and it then asks
    // truncationError().
    stream.resize(stream.size() - 5);
    FrameReader reader(Direction::ToEngine, kCatalog);
    reader.feed(stream);
    Message m;
    EXPECT_EQ(reader.next(m), FrameReader::Status::NeedMore);
    EXPECT_EQ(reader.pending(), stream.size());
    EXPECT_NE(reader.truncationError().find("closed inside a frame"), std::string::npos);
}

struct BadFrame {
    const char* name;
    std::vector<uint8_t> bytes;
    Direction travelling;
    const char* why;
};

std::vector<uint8_t> withPayload(std::vector<uint8_t> head, size_t n) {
    head.resize(head.size() + n, 0);
    return head;
}

// The header's length is always true (8 bytes for the two lengths plus the actual text), so only
// the inner lengths can be wrong and the refusal must come from the Display check.
std::vector<uint8_t> display(uint32_t textLength, uint32_t svgLength, size_t actual) {
    std::vector<uint8_t> out = header(uint32_t(8 + actual), kindNumber(Control::Display));
    for (uint32_t v : {textLength, svgLength})
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    out.resize(out.size() + actual, 'x');
    return out;
}

class MalformedFrame : public ::testing::TestWithParam<BadFrame> {};

TEST_P(MalformedFrame, IsRefusedWithAReasonAndTheReaderStaysFailed) {
    FrameReader reader(GetParam().travelling, kCatalog);
    reader.feed(GetParam().bytes);
    Message m;
    ASSERT_EQ(reader.next(m), FrameReader::Status::Error);
    EXPECT_NE(reader.error().find(GetParam().why), std::string::npos) << reader.error();
    // A sound frame after the bad one must not revive the reader: once a header is refused, there
    // is no telling where the next frame starts.
    std::vector<uint8_t> good;
    qvif::wire::appendFrame(good, busReport(0));
    reader.feed(good);
    EXPECT_EQ(reader.next(m), FrameReader::Status::Error);
}

// QvifBus has 24 bytes, so 23 and 25 are the nearest wrong sizes. In DisplayLengthsOverflow,
// 0xffffffff + 6 wraps to 5 in 32 bits, exactly the actual length, so the sum must be checked
// without wrapping.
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

TEST(Framing, CheckJudgesWholeMessages) {
    // An empty string means the message is accepted. The bus report passes here towards the
    // client, while the framing tests send it to the engine, so its kind may travel both ways.
    EXPECT_EQ(qvif::wire::check(busReport(1), Direction::ToClient, kCatalog), "");
    EXPECT_NE(qvif::wire::check(Message{QvifEvent::wireKind, std::vector<uint8_t>(47)}, Direction::ToClient, kCatalog),
              "");
    EXPECT_EQ(qvif::wire::kindName(QvifBus::wireKind, kCatalog), "QvifBus");
    EXPECT_EQ(qvif::wire::kindName(kindNumber(Control::Display), kCatalog), "Display");
}

TEST(Framing, NamesAreCutToLeaveTheirNul) {
    // The field is filled with x first so that a missing NUL would show. Eight bytes leave room
    // for seven characters, hence "SOFTKEY".
    char field[8];
    std::memset(field, 'x', sizeof field);
    qvif::wire::copyName(field, "SOFTKEY PAGE");
    EXPECT_STREQ(field, "SOFTKEY");
    // With no NUL in the array, readName must stop at its end and return all four characters.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(qvif::wire::readName(unterminated), "abcd");
}

}  // namespace
