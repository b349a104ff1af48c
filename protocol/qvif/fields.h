// Field tables of the Qvif wire records.
//
// Each record declares, once, which bytes each mask bit flags. The table
// drives both the record's compile-time layout checks (checkLayout) and the
// engine stand-in's merge of requests into its stored records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace qvif {

enum FieldFlags : uint8_t {
    kEngineOnly = 1,  // reported by the engine, ignored in requests
};

// What a field's bytes hold, as the engine's console reads and writes them:
// numbers of `part` bytes each (signed or not; a colour and a position are
// signed numbers with named parts), a text, or bytes of a kind not known here.
enum class ValueType : uint8_t { Bytes, Signed, Unsigned, Text, Color, Position };

struct ValueForm {
    ValueType type = ValueType::Bytes;
    uint8_t part = 1;
};

// Specialised beside the value structs that records embed.
template <class T>
inline constexpr ValueForm kStructForm{};

template <class T>
constexpr ValueForm valueFormOf() {
    using V = std::remove_cv_t<T>;
    if constexpr (std::is_array_v<V>) {
        using E = std::remove_cv_t<std::remove_all_extents_t<V>>;
        if constexpr (std::is_same_v<E, char>) return {ValueType::Text, 1};
        else return valueFormOf<E>();
    } else if constexpr (std::is_enum_v<V>) {
        return valueFormOf<std::underlying_type_t<V>>();
    } else if constexpr (std::is_integral_v<V>) {
        return {std::is_signed_v<V> ? ValueType::Signed : ValueType::Unsigned, uint8_t(sizeof(V))};
    } else {
        return kStructForm<V>;
    }
}

struct Field {
    uint16_t mask;      // byte offset of the mask word that flags the field
    uint8_t bit;        // bit in that word; for per-element arrays, element 0's bit
    uint16_t offset;    // where the field lies (from offsetof)
    uint16_t size;      // bytes of the field, or of one element
    uint16_t count;     // 1, or the elements of an array with one bit each
    uint16_t stride;    // distance between elements when count > 1
    uint8_t flags;
    uint16_t expected;  // offset the record's definition gives
    const char* name;
    ValueForm form{};  // of one element

    // Elements past bit 31 continue in the next mask word.
    constexpr uint16_t maskOf(uint16_t element) const { return uint16_t(mask + 4 * ((bit + element) / 32)); }
    constexpr uint8_t bitOf(uint16_t element) const { return uint8_t((bit + element) % 32); }
    constexpr uint16_t offsetOf(uint16_t element) const { return uint16_t(offset + element * stride); }
};

// One field (or one member of a group: give several the same mask and bit).
#define QVIF_FIELD(Type, member, expectedOffset, maskOffset, bitNo)                                     \
    ::qvif::Field { uint16_t(maskOffset), uint8_t(bitNo), uint16_t(offsetof(Type, member)),           \
                    uint16_t(sizeof(Type::member)), 1, 0, 0, uint16_t(expectedOffset), #member,       \
                    ::qvif::valueFormOf<decltype(Type::member)>() }

// An array whose every element has its own bit, starting at bitNo.
#define QVIF_EACH(Type, member, expectedOffset, maskOffset, bitNo)                                      \
    ::qvif::Field { uint16_t(maskOffset), uint8_t(bitNo), uint16_t(offsetof(Type, member)),           \
                    uint16_t(sizeof(Type::member[0])),                                                 \
                    uint16_t(sizeof(Type::member) / sizeof(Type::member[0])),                          \
                    uint16_t(sizeof(Type::member[0])), 0, uint16_t(expectedOffset), #member,          \
                    ::qvif::valueFormOf<std::remove_extent_t<decltype(Type::member)>>() }

// An array of fields only the engine sets, one bit per element.
#define QVIF_EACH_REPORTED(Type, member, expectedOffset, maskOffset, bitNo)                             \
    ::qvif::Field { uint16_t(maskOffset), uint8_t(bitNo), uint16_t(offsetof(Type, member)),           \
                    uint16_t(sizeof(Type::member[0])),                                                 \
                    uint16_t(sizeof(Type::member) / sizeof(Type::member[0])),                          \
                    uint16_t(sizeof(Type::member[0])), ::qvif::kEngineOnly, uint16_t(expectedOffset),  \
                    #member, ::qvif::valueFormOf<std::remove_extent_t<decltype(Type::member)>>() }

// A field only the engine sets.
#define QVIF_REPORTED(Type, member, expectedOffset, maskOffset, bitNo)                                  \
    ::qvif::Field { uint16_t(maskOffset), uint8_t(bitNo), uint16_t(offsetof(Type, member)),           \
                    uint16_t(sizeof(Type::member)), 1, 0, ::qvif::kEngineOnly,                        \
                    uint16_t(expectedOffset), #member, ::qvif::valueFormOf<decltype(Type::member)>() }

// Writes the default bytes of a record (all of them, mask words and channel
// byte as the defaults give them). False, with nothing written, when `bytes`
// is not the record's size.
using DefaultsWriter = bool (*)(std::span<uint8_t> bytes);

// What the connection and the engine know of a record kind.
struct RecordInfo {
    uint16_t kind;
    const char* name;
    uint16_t size;
    std::span<const uint16_t> masks;    // offsets of the mask words
    std::span<const Field> fields;
    int channelOffset;                  // offset of the channel byte, or -1
    uint16_t channelCount;              // instances kept per channel (1 if none)
    DefaultsWriter defaults = nullptr;  // null: every byte 0
};

// The DefaultsWriter of a record whose defaults are `source`: a function
// that fills a zeroed record, or a constant record.
template <class Record, auto& source>
bool writeDefaults(std::span<uint8_t> bytes) {
    static_assert(std::is_trivially_copyable_v<Record>);
    if (bytes.size() != sizeof(Record)) return false;
    if constexpr (std::is_invocable_v<decltype(source), Record&>) {
        Record record{};
        source(record);
        std::memcpy(bytes.data(), &record, sizeof record);
    } else {
        static_assert(std::is_same_v<std::remove_cvref_t<decltype(source)>, Record>);
        std::memcpy(bytes.data(), &source, sizeof source);
    }
    return true;
}

// Specialised beside each record (QVIF_RECORD_INFO): `static constexpr const RecordInfo& info`.
template <class Record>
struct RecordTraits;

namespace detail {

constexpr bool inside(uint32_t off, uint32_t len, uint32_t size) { return off + len <= size; }
constexpr bool overlaps(uint32_t a, uint32_t alen, uint32_t b, uint32_t blen) { return a < b + blen && b < a + alen; }

}  // namespace detail

// True when the table describes a record of `size` bytes soundly: every field
// at the offset the definition gives and inside the record, every mask word
// inside too, no two fields or a field and a mask word overlapping, every bit
// naming one of the mask words and no bit shared except by fields of a group.
constexpr bool checkLayout(uint32_t size, std::span<const uint16_t> masks, std::span<const Field> fields) {
    if (size % 4 != 0) return false;
    for (uint16_t m : masks)
        if (m % 4 != 0 || !detail::inside(m, 4, size)) return false;
    for (const Field& f : fields) {
        if (f.offset != f.expected || f.count == 0) return false;
        const uint32_t span = f.count == 1 ? f.size : uint32_t(f.stride) * (f.count - 1) + f.size;
        if (!detail::inside(f.offset, span, size)) return false;
        for (uint16_t m : masks)
            if (detail::overlaps(f.offset, span, m, 4)) return false;
        for (uint16_t e = 0; e < f.count; ++e) {
            bool known = false;
            for (uint16_t m : masks) known = known || m == f.maskOf(e);
            if (!known) return false;
        }
    }
    for (size_t i = 0; i < fields.size(); ++i)
        for (size_t j = i + 1; j < fields.size(); ++j) {
            const Field& a = fields[i];
            const Field& b = fields[j];
            const uint32_t aspan = a.count == 1 ? a.size : uint32_t(a.stride) * (a.count - 1) + a.size;
            const uint32_t bspan = b.count == 1 ? b.size : uint32_t(b.stride) * (b.count - 1) + b.size;
            if (detail::overlaps(a.offset, aspan, b.offset, bspan)) return false;
            const bool grouped = a.count == 1 && b.count == 1 && a.mask == b.mask && a.bit == b.bit;
            if (grouped) continue;
            for (uint16_t ea = 0; ea < a.count; ++ea)
                for (uint16_t eb = 0; eb < b.count; ++eb)
                    if (a.maskOf(ea) == b.maskOf(eb) && a.bitOf(ea) == b.bitOf(eb)) return false;
        }
    return true;
}

}  // namespace qvif

// Declares k<Type>Info, what the connection and the engine know of the
// record, and binds it to the type through RecordTraits. Records without
// mask words (events) pass {} for masks and fields. The last argument, if
// any, gives the record's defaults (see writeDefaults); without it a fresh
// record is all zeros.
#define QVIF_RECORD_INFO(Type, masks, fields, channelOffset, channelCount, ...)                       \
    inline constexpr ::qvif::RecordInfo k##Type##Info{                                                \
        Type::wireKind, #Type, sizeof(Type), masks, fields, channelOffset, channelCount               \
        __VA_OPT__(, &::qvif::writeDefaults<Type, __VA_ARGS__>)};                                     \
    template <>                                                                                       \
    struct qvif::RecordTraits<Type> {                                                                 \
        static constexpr const ::qvif::RecordInfo& info = k##Type##Info;                              \
    }
