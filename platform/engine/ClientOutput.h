// What the engine holds for one peer until the peer's socket takes it.
//
// Reports are state. Once a backlog has built up, a report of a record
// instance whose latest report is still wholly unsent here takes that
// report's place, with the bytes of the newer one and both reports' mask
// words ORed, so no change is lost and the client learns the newer state no
// later than it would have learnt the older. A memory table takes the place
// of the unsent copy of its table the same way; the report that follows a
// table (its record's report) stays behind it. Frames that are not state
// (events, timer ticks, sync marks) and reports that carry a command, its
// result or its progress are never merged: each of them counts.
//
// For a client that reads, however slowly, what is held then stays near the
// backlog at which merging starts. A client that does not read is found by
// how many frames were queued for it since it last took anything, merged or
// not: one that reads takes bytes again after working through what the
// kernel buffered for it, which asks for some tens of thousands of frames
// at most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "catalog/catalog.h"
#include "wire/wire.h"

namespace qvengine {

// Which frames carry state and how two copies of one state merge, worked
// out once from the catalog.
class MergeRules {
public:
    explicit MergeRules(std::span<const qvif::RecordInfo* const> catalog);

    struct State {
        uint64_t key = 0;       // the record instance or memory table
        bool table = false;
        bool mergeable = false;  // false: goes out as it is (and stops later copies merging into earlier ones)
    };
    // Nothing for a frame that is no state.
    std::optional<State> stateOf(const qvif::wire::Message& m) const;
    // Writes the newer report over the older one, mask words ORed. Both are
    // payloads of one kind, checked by stateOf to be its size.
    void combine(uint16_t kind, std::span<uint8_t> older, std::span<const uint8_t> newer) const;

private:
    struct Shape {
        const qvif::RecordInfo* info;
        int instanceOffset;
        std::vector<uint16_t> commandWords;  // mask offsets of the command blocks
    };
    std::map<uint16_t, Shape> shapes_;
};

class ClientOutput {
public:
    // Frames merge only while at least mergeFrom bytes are held: below
    // that, what comes goes out as it came, in writes of many frames each (a
    // peer with a tiny receive buffer was seen to stall on single frames).
    static constexpr size_t kMergeFrom = 64 * 1024;
    explicit ClientOutput(const MergeRules& rules, size_t mergeFrom = kMergeFrom) : rules_(&rules), mergeFrom_(mergeFrom) {}

    void append(const qvif::wire::Message& m);
    std::span<const uint8_t> unsent() const {
        return std::span<const uint8_t>(bytes_).subspan(sentFrom_);
    }
    size_t unsentSize() const { return bytes_.size() - sentFrom_; }
    // The socket took the first n bytes of unsent().
    void taken(size_t n);
    // Frames queued (merged or not) since the socket last took any bytes.
    uint64_t queuedSinceTaken() const { return queuedSinceTaken_; }
    // Frames that took an older copy's place so far.
    uint64_t merged() const { return merged_; }

private:
    struct Copy {
        uint64_t at;      // stream position of its frame
        uint32_t length;  // of its payload
        bool mergeable;
    };

    bool mergeInto(const MergeRules::State& state, const qvif::wire::Message& m);

    const MergeRules* rules_;
    size_t mergeFrom_;
    std::vector<uint8_t> bytes_;
    size_t sentFrom_ = 0;   // bytes_[0, sentFrom_) has left already
    uint64_t base_ = 0;     // stream position of bytes_[0]
    uint64_t queuedSinceTaken_ = 0;
    uint64_t merged_ = 0;
    bool tableAppended_ = false;  // the last table went to the end, so its report goes there too
    std::unordered_map<uint64_t, Copy> latest_;
};

}  // namespace qvengine
