// The framing between the interface library and the engine stand-in.
//
// A frame is an 8-byte header followed by its payload, all little-endian:
//   +0 uint32_t length   payload bytes (at most kMaxPayload)
//   +4 uint16_t kind     a record or event kind (qvif::Kind) or a control kind below
//   +6 uint16_t zero     reserved, must be 0
// A record or event frame carries the record's bytes, exactly its size. The
// control frames carry the fixed structs below, except Display, whose length
// is bounded only by kMaxPayload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qvif/fields.h"

namespace qvif::wire {

inline constexpr size_t kHeaderSize = 8;
inline constexpr uint32_t kMaxPayload = 4u << 20;
inline constexpr size_t kNameSize = 32;

// Control kinds live above every record kind.
enum class Control : uint16_t {
    Hello = 0x8001,         // client -> engine
    HelloAck = 0x8002,      // engine -> client
    RegisterPage = 0x8003,  // client -> engine
    OpenPage = 0x8004,
    ChangePage = 0x8005,
    ClosePage = 0x8006,
    Display = 0x8007,       // client -> engine: text and SVG of the shown page
    TextEntry = 0x8008,     // client -> engine: open the soft keyboard for a field
    EndTextEntry = 0x8009,  // client -> engine: close the keyboard, back to the field's page
    Sync = 0x800a,          // engine -> client: answer with SyncAck once everything before is handled
    SyncAck = 0x800b,
    RegisterFunction = 0x800c,
    SetFunctionState = 0x800d,
    OpenMenu = 0x800e,      // client -> engine: open a menu by its id (a plug-in's own menu)
    MemoryTable = 0x800f,   // engine -> client: a table of the memory service (MemoryTableHeader, then its bytes)
    PadLamp = 0x8010,       // client -> engine: a lamp of the memories' numeric pad
    Alarm = 0x8011,         // client -> engine: an alarm raised through the alarm service
};

constexpr uint16_t kindNumber(Control c) { return static_cast<uint16_t>(c); }

struct Message {
    uint16_t kind = 0;
    std::vector<uint8_t> bytes;
};

struct Hello {
    char client[kNameSize] = {};
    uint32_t version = 0;
};
static_assert(sizeof(Hello) == 36 && offsetof(Hello, version) == 32);

struct HelloAck {
    enum : uint32_t { kEngineDrivesTimer = 1u << 0 };
    uint32_t accepted = 0;
    uint32_t flags = 0;
};
static_assert(sizeof(HelloAck) == 8 && offsetof(HelloAck, flags) == 4);

struct RegisterPage {
    char name[kNameSize] = {};
    int32_t menuId = 0;
    uint8_t pageId = 0;
    uint8_t pad[3] = {};
};
static_assert(sizeof(RegisterPage) == 40 && offsetof(RegisterPage, menuId) == 32 &&
              offsetof(RegisterPage, pageId) == 36);

// OpenMenu.
struct MenuRef {
    int32_t menuId = 0;
};
static_assert(sizeof(MenuRef) == 4);

// OpenPage, ChangePage.
struct PageRef {
    uint8_t pageId = 0;
    uint8_t pad[3] = {};
};
static_assert(sizeof(PageRef) == 4);

// Display payload: this header, then textLength bytes of text, then svgLength bytes of SVG.
struct DisplayHeader {
    uint32_t textLength = 0;
    uint32_t svgLength = 0;
};
static_assert(sizeof(DisplayHeader) == 8 && offsetof(DisplayHeader, svgLength) == 4);

struct TextEntry {
    static constexpr size_t kTextSize = 36;
    int32_t mode = 0;
    int32_t maxLength = 0;
    char text[kTextSize] = {};
};
static_assert(sizeof(TextEntry) == 44 && offsetof(TextEntry, maxLength) == 4 && offsetof(TextEntry, text) == 8);

struct SyncMark {
    uint32_t sequence = 0;
};
static_assert(sizeof(SyncMark) == 4);

struct RegisterFunction {
    enum : uint8_t { kGpiIn = 0, kGpiOut = 1, kUserButton = 2 };
    uint8_t list = 0;
    uint8_t pageId = 0;
    uint8_t pad[2] = {};
    char first[kNameSize] = {};
    char second[kNameSize] = {};
};
static_assert(sizeof(RegisterFunction) == 68 && offsetof(RegisterFunction, first) == 4 &&
              offsetof(RegisterFunction, second) == 36);

struct SetFunctionState {
    uint8_t list = 0;  // RegisterFunction::kGpiOut or kUserButton
    uint8_t pageId = 0;
    uint8_t pad[2] = {};
    int32_t value = 0;
};
static_assert(sizeof(SetFunctionState) == 8 && offsetof(SetFunctionState, value) == 4);

// MemoryTable payload: this header, then the table's bytes (at most 2700).
struct MemoryTableHeader {
    enum : uint32_t { kShotStatus = 0, kEventStatus = 1, kTimeline = 2 };
    static constexpr uint32_t kMaxTable = 2700;
    uint32_t table = 0;
};
static_assert(sizeof(MemoryTableHeader) == 4);

struct PadLamp {
    int32_t key = 0;  // 0-9, 11-18
    int32_t value = 0;
};
static_assert(sizeof(PadLamp) == 8 && offsetof(PadLamp, value) == 4);

// The alarm event's bytes as the app gave them.
struct Alarm {
    static constexpr size_t kBytes = 3;
    uint8_t bytes[kBytes] = {};
};
static_assert(sizeof(Alarm) == 3 && offsetof(Alarm, bytes) == 0);

// Who may send a kind.
enum class Direction : uint8_t { ToEngine = 1, ToClient = 2, Both = 3 };

struct SizeRule {
    uint32_t min;
    uint32_t max;
    Direction direction;
};

// The size rule of a kind, from the control table or the record catalog;
// nothing for a kind that is unknown.
std::optional<SizeRule> sizeRule(uint16_t kind, std::span<const RecordInfo* const> catalog);

// The kind's name for messages ("QvifSystem", "RegisterPage", or its number).
std::string kindName(uint16_t kind, std::span<const RecordInfo* const> catalog);

// Checks a whole message against its size rule for the given direction of
// travel. Gives the empty string when it is sound, else why not.
std::string check(const Message& m, Direction travelling, std::span<const RecordInfo* const> catalog);

void appendFrame(std::vector<uint8_t>& out, const Message& m);

template <class T>
Message makeMessage(uint16_t kind, const T& body) {
    Message m{kind, std::vector<uint8_t>(sizeof(T))};
    std::memcpy(m.bytes.data(), &body, sizeof(T));
    return m;
}

// The Display message of a screen: its header, the text, the SVG. The
// caller keeps it within kMaxPayload.
Message displayMessage(std::string_view text, std::string_view svg);

// Reads a fixed struct from a message already checked to be its size.
template <class T>
T bodyOf(const Message& m) {
    T out{};
    std::memcpy(&out, m.bytes.data(), m.bytes.size() < sizeof(T) ? m.bytes.size() : sizeof(T));
    return out;
}

// A TCP port as typed: decimal digits only, 0 to 65535; nothing otherwise.
std::optional<int> parsePort(std::string_view text);

// Copies a text into a fixed field, cut to leave a closing NUL.
void copyName(std::span<char> to, std::string_view from);
// Reads a fixed text field that may lack its NUL.
std::string readName(std::span<const char> from);

// Cuts a byte stream into frames, checking every header and payload.
class FrameReader {
public:
    enum class Status { NeedMore, Frame, Error };

    FrameReader(Direction travelling, std::span<const RecordInfo* const> catalog);

    void feed(std::span<const uint8_t> bytes);
    // The next whole frame, if one is buffered. After Error the reader stays failed.
    Status next(Message& out);
    // Why the stream was refused.
    const std::string& error() const { return error_; }
    // Bytes of an unfinished frame; non-zero at the end of a stream means it was cut short.
    size_t pending() const { return buffer_.size() - start_; }
    std::string truncationError() const;

private:
    Status fail(std::string why);

    Direction travelling_;
    std::span<const RecordInfo* const> catalog_;
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    std::string error_;
};

}  // namespace qvif::wire
