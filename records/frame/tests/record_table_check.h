// Checks of a record's field table against the record itself and against
// what a test states of the record (its mask words, their bits, padding).
// Shared by the records tests of every subsystem.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "qvif/fields.h"
#include "qvif/merge.h"

namespace qvif::test {

// Bits first..last of a mask word, and bit b alone.
constexpr uint32_t bitRange(int first, int last) {
    return uint32_t((uint64_t(1) << (last + 1)) - (uint64_t(1) << first));
}
constexpr uint32_t bit(int b) { return 1u << b; }

struct ByteRange {
    uint16_t offset;
    uint16_t size;
};

// One mask word as the record's definition gives it: the bits that flag
// fields, and which of them only the engine sets.
struct ExpectedMask {
    uint16_t offset;
    uint32_t bits;
    uint32_t engineOnly = 0;
};

struct ExpectedLayout {
    const RecordInfo* info;
    uint16_t size;
    std::vector<ExpectedMask> masks;
    std::vector<ByteRange> padding;
    int channelOffset = -1;
    uint16_t channelCount = 1;
};

inline void PrintTo(const ExpectedLayout& layout, std::ostream* os) { *os << layout.info->name; }

// For INSTANTIATE_TEST_SUITE_P: names each case after its record.
inline std::string recordName(const ::testing::TestParamInfo<ExpectedLayout>& p) { return p.param.info->name; }

// The bits of the mask word at `mask` that the table uses; with
// `engineOnly`, those of the fields only the engine sets.
inline uint32_t bitsOf(const RecordInfo& info, uint16_t mask, bool engineOnly = false) {
    uint32_t bits = 0;
    for (const Field& f : info.fields) {
        if (engineOnly && !(f.flags & kEngineOnly)) continue;
        for (uint16_t e = 0; e < f.count; ++e)
            if (f.maskOf(e) == mask) bits |= 1u << f.bitOf(e);
    }
    return bits;
}

// Every byte of the record is a mask word, padding, or part of exactly one
// field; checkLayout holds at run time as well.
inline void expectCoversRecord(const RecordInfo& info, std::span<const ByteRange> padding) {
    EXPECT_TRUE(checkLayout(info.size, info.masks, info.fields));
    std::vector<std::string> owner(info.size);
    auto claim = [&](uint32_t offset, uint32_t size, const std::string& who) {
        for (uint32_t b = offset; b < offset + size; ++b) {
            ASSERT_LT(b, info.size) << who << " lies outside " << info.name;
            EXPECT_TRUE(owner[b].empty()) << info.name << " byte " << b << ": " << who << " and " << owner[b];
            owner[b] = who;
        }
    };
    for (uint16_t m : info.masks) claim(m, 4, "mask word " + std::to_string(m));
    for (const ByteRange& p : padding) claim(p.offset, p.size, "padding " + std::to_string(p.offset));
    for (const Field& f : info.fields)
        for (uint16_t e = 0; e < f.count; ++e) claim(f.offsetOf(e), f.size, f.name);
    for (uint32_t b = 0; b < info.size; ++b) EXPECT_FALSE(owner[b].empty()) << info.name << " byte " << b << " is in no field";
}

// Bit k of a mask word stands for the k-th field of its block in offset
// order: the bits follow the offsets and leave no gap (members of a group
// share one bit).
inline void expectBitsInOffsetOrder(const RecordInfo& info) {
    for (uint16_t m : info.masks) {
        std::vector<std::pair<uint16_t, int>> byOffset;  // offset, bit
        for (const Field& f : info.fields)
            for (uint16_t e = 0; e < f.count; ++e)
                if (f.maskOf(e) == m) byOffset.emplace_back(f.offsetOf(e), f.bitOf(e));
        std::sort(byOffset.begin(), byOffset.end());
        int last = -1;
        for (const auto& [offset, bit] : byOffset) {
            EXPECT_TRUE(bit == last || bit == last + 1)
                << info.name << " mask " << m << ": bit " << bit << " at offset " << offset << " follows bit " << last;
            last = bit;
        }
    }
}

// The bytes each (mask word, bit) flags.
inline std::map<std::pair<uint16_t, uint8_t>, std::vector<bool>> bytesPerBit(const RecordInfo& info,
                                                                               bool skipEngineOnly) {
    std::map<std::pair<uint16_t, uint8_t>, std::vector<bool>> flagged;
    for (const Field& f : info.fields)
        for (uint16_t e = 0; e < f.count; ++e) {
            auto& bytes = flagged[{f.maskOf(e), f.bitOf(e)}];
            bytes.resize(info.size);
            if (skipEngineOnly && (f.flags & kEngineOnly)) continue;
            for (uint16_t b = 0; b < f.size; ++b) bytes[f.offsetOf(e) + b] = true;
        }
    return flagged;
}

// A request that flags one bit changes exactly that bit's bytes of the
// stored record (none for a field only the engine sets) and reports that
// bit alone as applied; a request without bits changes nothing.
inline void expectOneFieldMerges(const RecordInfo& info) {
    constexpr uint8_t kStored = 0x11;
    constexpr uint8_t kRequested = 0xee;
    const auto flagged = bytesPerBit(info, true);
    for (const auto& [maskBit, expected] : flagged) {
        const auto [mask, bit] = maskBit;
        std::vector<uint8_t> stored(info.size, kStored);
        std::vector<uint8_t> request(info.size, kRequested);
        for (uint16_t m : info.masks) writeMask(request, m, 0);
        writeMask(request, mask, 1u << bit);
        std::vector<uint32_t> applied(info.masks.size(), 0);
        merge(info, stored, request, applied);

        bool anyFlagged = false;
        for (uint32_t b = 0; b < info.size; ++b) {
            const bool changed = stored[b] != kStored;
            anyFlagged = anyFlagged || expected[b];
            EXPECT_EQ(changed, bool(expected[b])) << info.name << " mask " << mask << " bit " << int(bit) << " byte " << b;
            if (changed) {
                EXPECT_EQ(stored[b], kRequested);
            }
        }
        for (size_t i = 0; i < info.masks.size(); ++i) {
            const uint32_t want = anyFlagged && info.masks[i] == mask ? 1u << bit : 0;
            EXPECT_EQ(applied[i], want) << info.name << " mask " << mask << " bit " << int(bit);
        }
    }

    std::vector<uint8_t> stored(info.size, kStored);
    std::vector<uint8_t> request(info.size, kRequested);
    for (uint16_t m : info.masks) writeMask(request, m, 0);
    EXPECT_TRUE(isResend(info, request));
    std::vector<uint32_t> applied(info.masks.size(), 0);
    merge(info, stored, request, applied);
    EXPECT_EQ(stored, std::vector<uint8_t>(info.size, kStored)) << info.name << ": a resend request changed the record";
}

// Everything above, and the mask words, bits and channel against the layout.
inline void expectRecordMatches(const ExpectedLayout& layout) {
    const RecordInfo& info = *layout.info;
    EXPECT_EQ(info.size, layout.size);
    EXPECT_EQ(info.size % 4, 0u);
    EXPECT_EQ(info.channelOffset, layout.channelOffset);
    EXPECT_EQ(info.channelCount, layout.channelCount);
    ASSERT_EQ(info.masks.size(), layout.masks.size()) << info.name;
    for (size_t i = 0; i < layout.masks.size(); ++i) {
        const ExpectedMask& m = layout.masks[i];
        EXPECT_EQ(info.masks[i], m.offset) << info.name;
        EXPECT_EQ(bitsOf(info, m.offset), m.bits) << info.name << " mask " << m.offset;
        EXPECT_EQ(bitsOf(info, m.offset, true), m.engineOnly) << info.name << " mask " << m.offset;
    }
    expectCoversRecord(info, layout.padding);
    expectBitsInOffsetOrder(info);
    expectOneFieldMerges(info);
}

namespace detail {
// Not inlined, so that the compiler cannot drop the fill as a store into
// storage that the constructor will overwrite anyway.
[[gnu::noinline]] inline void fill(unsigned char* bytes, size_t size, unsigned char value) {
    std::memset(bytes, value, size);
}
}  // namespace detail

// The bytes a record has after default initialisation (`Record r;`), built
// over storage full of a marker so that a byte the constructor leaves alone
// shows. Every record must start fully defined.
template <class Record>
std::vector<uint8_t> defaultInitialisedBytes(unsigned char marker = 0xa5) {
    std::vector<unsigned char> storage(sizeof(Record) + alignof(Record));
    void* at = storage.data();
    size_t room = storage.size();
    at = std::align(alignof(Record), sizeof(Record), at, room);
    detail::fill(static_cast<unsigned char*>(at), sizeof(Record), marker);
    Record* record = new (at) Record;
    std::vector<uint8_t> bytes(sizeof(Record));
    std::memcpy(bytes.data(), record, sizeof(Record));
    record->~Record();
    return bytes;
}

// The bytes of any object, for comparing a record with its expectation.
template <class Record>
std::vector<uint8_t> bytesOf(const Record& record) {
    std::vector<uint8_t> bytes(sizeof(Record));
    std::memcpy(bytes.data(), &record, sizeof(Record));
    return bytes;
}

// A value at a byte offset of a record, little-endian.
struct Put {
    uint16_t offset;
    uint8_t width;
    int32_t value;
};

// A record of `size` bytes, zero but for the values put.
inline std::vector<uint8_t> recordWith(size_t size, std::initializer_list<Put> puts) {
    std::vector<uint8_t> bytes(size, 0);
    for (const Put& p : puts)
        for (uint8_t i = 0; i < p.width; ++i) bytes[p.offset + i] = uint8_t(uint32_t(p.value) >> (8 * i));
    return bytes;
}

// A record full of a marker, so that what a default function leaves alone
// shows.
template <class Record>
Record overGarbage(unsigned char marker = 0xcc) {
    Record record;
    std::memset(static_cast<void*>(&record), marker, sizeof record);
    return record;
}

// Merges a typed request into a typed stored record as the engine does;
// returns the bits applied per mask word.
template <class Record>
std::vector<uint32_t> mergeRecord(Record& stored, const Record& request) {
    const RecordInfo& info = RecordTraits<Record>::info;
    std::vector<uint32_t> applied(info.masks.size(), 0);
    merge(info, std::span(reinterpret_cast<uint8_t*>(&stored), sizeof stored),
          std::span(reinterpret_cast<const uint8_t*>(&request), sizeof request), applied);
    return applied;
}

// A record's defaults as bytes against the bytes its definition gives.
struct DefaultCase {
    std::string name;
    std::function<std::vector<uint8_t>()> actual;
    std::vector<uint8_t> expected;
};

inline void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }
inline std::string defaultCaseName(const ::testing::TestParamInfo<DefaultCase>& p) { return p.param.name; }

// What default initialisation leaves in the record.
template <class Record>
DefaultCase constructed(const std::string& name, std::initializer_list<Put> puts) {
    return {name, [] { return defaultInitialisedBytes<Record>(); }, recordWith(sizeof(Record), puts)};
}

// What a default function writes over a record full of a marker.
template <class Record>
DefaultCase filled(const std::string& name, void (*fill)(Record&), std::initializer_list<Put> puts) {
    return {name,
            [fill] {
                Record record = overGarbage<Record>();
                fill(record);
                return bytesOf(record);
            },
            recordWith(sizeof(Record), puts)};
}

// A constant default record.
template <class Record>
DefaultCase constant(const std::string& name, const Record& record, std::initializer_list<Put> puts) {
    return {name, [&record] { return bytesOf(record); }, recordWith(sizeof(Record), puts)};
}

}  // namespace qvif::test
