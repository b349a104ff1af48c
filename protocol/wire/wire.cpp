/*
 * Turns messages into frames and a received byte stream back into messages. A frame is an
 * eight-byte header (length, kind, a zero field, all little-endian) followed by the payload.
 * FrameReader::feed() buffers bytes and next() judges the header, waits for the payload, runs
 * check() and hands out one message; call it until it stops returning Frame. The first refusal is
 * kept in error_, after which feed() ignores input and next() returns only Error. Sizes and
 * directions come from sizeRule(), which both next() and check() use.
 */
#include "wire/wire.h"

#include <algorithm>
#include <cstring>

namespace qvif::wire {
namespace {

struct ControlRule {
    Control kind;
    const char* name;
    SizeRule rule;
};

// Minimum and maximum are both the struct's size, so a change to its layout changes what is
// accepted on the connection.
template <class T>
constexpr SizeRule fixed(Direction d) {
    return SizeRule{uint32_t(sizeof(T)), uint32_t(sizeof(T)), d};
}

// A control kind without a row here is refused as unknown unless the catalog has its number.
// Display and MemoryTable vary in size; their minimum is their header alone, with nothing after
// it.
constexpr ControlRule kControls[] = {
    {Control::Hello, "Hello", fixed<Hello>(Direction::ToEngine)},
    {Control::HelloAck, "HelloAck", fixed<HelloAck>(Direction::ToClient)},
    {Control::RegisterPage, "RegisterPage", fixed<RegisterPage>(Direction::ToEngine)},
    {Control::OpenPage, "OpenPage", fixed<PageRef>(Direction::ToEngine)},
    {Control::ChangePage, "ChangePage", fixed<PageRef>(Direction::ToEngine)},
    {Control::ClosePage, "ClosePage", SizeRule{0, 0, Direction::ToEngine}},
    {Control::Display, "Display", SizeRule{uint32_t(sizeof(DisplayHeader)), kMaxPayload, Direction::ToEngine}},
    {Control::TextEntry, "TextEntry", fixed<TextEntry>(Direction::ToEngine)},
    {Control::EndTextEntry, "EndTextEntry", SizeRule{0, 0, Direction::ToEngine}},
    {Control::Sync, "Sync", fixed<SyncMark>(Direction::ToClient)},
    {Control::SyncAck, "SyncAck", fixed<SyncMark>(Direction::ToEngine)},
    {Control::RegisterFunction, "RegisterFunction", fixed<RegisterFunction>(Direction::ToEngine)},
    {Control::SetFunctionState, "SetFunctionState", fixed<SetFunctionState>(Direction::ToEngine)},
    {Control::OpenMenu, "OpenMenu", fixed<MenuRef>(Direction::ToEngine)},
    {Control::MemoryTable, "MemoryTable",
     SizeRule{uint32_t(sizeof(MemoryTableHeader)), uint32_t(sizeof(MemoryTableHeader)) + MemoryTableHeader::kMaxTable,
              Direction::ToClient}},
    {Control::PadLamp, "PadLamp", fixed<PadLamp>(Direction::ToEngine)},
    {Control::Alarm, "Alarm", fixed<Alarm>(Direction::ToEngine)},
};

const ControlRule* findControl(uint16_t kind) {
    for (const ControlRule& c : kControls)
        if (kindNumber(c.kind) == kind) return &c;
    return nullptr;
}

// The entries are dereferenced unchecked, so the catalog must hold no null pointers.
const RecordInfo* findInfo(uint16_t kind, std::span<const RecordInfo* const> catalog) {
    for (const RecordInfo* info : catalog)
        if (info->kind == kind) return info;
    return nullptr;
}

// Built from single bytes, so neither the alignment of p nor the host's byte order matters. Each
// byte is widened before its shift, as a byte of 0x80 or more shifted by 24 would not fit an int.
uint32_t readLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t readLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void appendLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// Directions are bit sets: a rule of Both shares a bit with either way of travel.
bool allows(Direction rule, Direction travelling) {
    return (static_cast<uint8_t>(rule) & static_cast<uint8_t>(travelling)) != 0;
}

}  // namespace

// Empty when the size fits, otherwise the reason, such as "QvifBus of 23 bytes (expected 24)".
static std::string sizeProblem(uint16_t kind, size_t n, const SizeRule& rule,
                               std::span<const RecordInfo* const> catalog) {
    if (n >= rule.min && n <= rule.max) return {};
    const std::string expected = rule.min == rule.max
                                     ? std::to_string(rule.min)
                                     : std::to_string(rule.min) + " to " + std::to_string(rule.max);
    return kindName(kind, catalog) + " of " + std::to_string(n) + " bytes (expected " + expected + ")";
}

// Control kinds are looked up first, so a catalog record with the same number would be hidden.
// Records have one exact size and may travel either way.
std::optional<SizeRule> sizeRule(uint16_t kind, std::span<const RecordInfo* const> catalog) {
    if (const ControlRule* c = findControl(kind)) return c->rule;
    if (const RecordInfo* info = findInfo(kind, catalog)) return SizeRule{info->size, info->size, Direction::Both};
    return std::nullopt;
}

std::string kindName(uint16_t kind, std::span<const RecordInfo* const> catalog) {
    if (const ControlRule* c = findControl(kind)) return c->name;
    if (const RecordInfo* info = findInfo(kind, catalog)) return info->name;
    return "kind " + std::to_string(kind);
}

// The size must be judged before the Display lengths: only then is there a whole DisplayHeader to
// read, and the subtraction below cannot wrap.
std::string check(const Message& m, Direction travelling, std::span<const RecordInfo* const> catalog) {
    const std::optional<SizeRule> rule = sizeRule(m.kind, catalog);
    if (!rule) return "unknown kind " + std::to_string(m.kind);
    if (!allows(rule->direction, travelling)) return kindName(m.kind, catalog) + " sent the wrong way";
    if (std::string why = sizeProblem(m.kind, m.bytes.size(), *rule, catalog); !why.empty()) return why;
    if (m.kind == kindNumber(Control::Display)) {
        const auto head = bodyOf<DisplayHeader>(m);
        // One length is widened to 64 bits so that the sum cannot wrap round to a matching value.
        if (uint64_t(head.textLength) + head.svgLength != m.bytes.size() - sizeof(DisplayHeader))
            return "Display whose text and SVG lengths do not add up to its size";
    }
    return {};
}

// Appends without clearing, so several frames can be gathered in one buffer. It does not judge the
// message; that is what check() is for.
void appendFrame(std::vector<uint8_t>& out, const Message& m) {
    appendLe(out, uint32_t(m.bytes.size()), 4);
    appendLe(out, m.kind, 2);
    // The reserved field must be zero, or next() refuses the frame.
    appendLe(out, 0, 2);
    out.insert(out.end(), m.bytes.begin(), m.bytes.end());
}

// Lays out header, text and SVG without separators; the two lengths alone mark the border. Text of
// 3 bytes and SVG of 5 give 16 bytes, with the SVG starting at offset 11.
Message displayMessage(std::string_view text, std::string_view svg) {
    const DisplayHeader head{uint32_t(text.size()), uint32_t(svg.size())};
    Message m{kindNumber(Control::Display), std::vector<uint8_t>(sizeof head + text.size() + svg.size())};
    uint8_t* at = m.bytes.data();
    std::memcpy(at, &head, sizeof head);
    at += sizeof head;
    // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    at += text.size();
    if (!svg.empty()) std::memcpy(at, svg.data(), svg.size());
    return m;
}

std::optional<int> parsePort(std::string_view text) {
    constexpr int kMaxPort = 65535;
    constexpr size_t kMaxDigits = 5;
    // Five digits reach 99999 at most, so the sum below cannot overflow an int; "65536" then fails
    // the limit. Signs and blanks are refused, while "0" and leading zeros pass.
    if (text.empty() || text.size() > kMaxDigits) return std::nullopt;
    int port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port > kMaxPort) return std::nullopt;
    return port;
}

void copyName(std::span<char> to, std::string_view from) {
    // Clears the whole field, which supplies the terminator and leaves no old bytes behind the
    // name.
    std::fill(to.begin(), to.end(), '\0');
    if (to.empty()) return;
    const size_t n = std::min(from.size(), to.size() - 1);
    std::memcpy(to.data(), from.data(), n);
}

std::string readName(std::span<const char> from) {
    const auto end = std::find(from.begin(), from.end(), '\0');
    return std::string(from.begin(), end);
}

FrameReader::FrameReader(Direction travelling, std::span<const RecordInfo* const> catalog)
    : travelling_(travelling), catalog_(catalog) {}

void FrameReader::feed(std::span<const uint8_t> bytes) {
    if (!error_.empty()) return;
    // Drop what was read already, so that a long stream does not pile up.
    if (start_ > 0) {
        // start_ counts the bytes already handed out as frames. Erasing them here, not in next(),
        // moves the remainder once per feed instead of once per frame.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// `why` must not be empty, since a non-empty error_ is what marks the reader as failed.
FrameReader::Status FrameReader::fail(std::string why) {
    error_ = std::move(why);
    return Status::Error;
}

// `out` is written only when the result is Frame. NeedMore consumes nothing, so the same header is
// judged again on the next call.
FrameReader::Status FrameReader::next(Message& out) {
    if (!error_.empty()) return Status::Error;
    if (pending() < kHeaderSize) return Status::NeedMore;
    const uint8_t* head = buffer_.data() + start_;
    const uint32_t length = readLe32(head);
    const uint16_t kind = readLe16(head + 4);
    if (readLe16(head + 6) != 0) return fail("frame header with a non-zero reserved field");
    if (length > kMaxPayload)
        return fail("frame of " + std::to_string(length) + " bytes, more than " + std::to_string(kMaxPayload));
    // Judge the header before waiting for the payload, so that a bad length
    // is refused at once instead of being waited for.
    const std::optional<SizeRule> rule = sizeRule(kind, catalog_);
    if (!rule) return fail("frame of unknown kind " + std::to_string(kind));
    if (!allows(rule->direction, travelling_)) return fail(kindName(kind, catalog_) + " sent the wrong way");
    if (std::string why = sizeProblem(kind, length, *rule, catalog_); !why.empty()) return fail(std::move(why));
    if (pending() < kHeaderSize + length) return Status::NeedMore;
    Message m{kind, std::vector<uint8_t>(head + kHeaderSize, head + kHeaderSize + length)};
    // Repeats the header's rules on the whole message and adds the one that needs the payload, the
    // Display lengths.
    if (std::string why = check(m, travelling_, catalog_); !why.empty()) return fail(std::move(why));
    // Moves on only after the frame has passed; the payload was copied, so the message outlives
    // later changes to the buffer.
    start_ += kHeaderSize + length;
    out = std::move(m);
    return Status::Frame;
}

// Meant for a connection that closed while pending() is not zero; it only builds the text and does
// not mark the reader as failed.
std::string FrameReader::truncationError() const {
    return "connection closed inside a frame (" + std::to_string(pending()) + " bytes of it received)";
}

}  // namespace qvif::wire
