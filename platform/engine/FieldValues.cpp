/*
 * Turns console words into the bytes of a stored field, and such bytes back into words.
 * encodeValues and describeValue both choose by the field's form: text, numbers of a fixed part
 * width, or a fallback that works from the size alone. The two must keep making the same choice,
 * or a dumped value could not be typed back in. Numbers pass through parseInteger and a range
 * check as long long before they are written low byte first. A refusal comes back as a sentence,
 * with the typed word passed through quoteInput.
 */
#include "FieldValues.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <limits>

namespace qvengine {
namespace {

using qvif::ValueType;

constexpr int kBitsPerByte = 8;
// Numbers travel through these helpers as long long, so a part cannot be wider than that.
constexpr size_t kWidestPart = sizeof(long long);

// Both ends belong to the range.
struct Range {
    long long low;
    long long high;
};

Range rangeOf(bool isSigned, size_t bytes) {
    // At full width the shifts below would overflow, so the limits are given outright. The
    // unsigned range stops at the largest long long because that is the type the parsed value has.
    if (bytes >= kWidestPart)
        return isSigned ? Range{std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()}
                        : Range{0, std::numeric_limits<long long>::max()};
    const int bits = int(bytes) * kBitsPerByte;
    // One signed byte gives -128..127; one unsigned byte gives 0..255 on the next line.
    if (isSigned) return {-(1LL << (bits - 1)), (1LL << (bits - 1)) - 1};
    return {0, (1LL << bits) - 1};
}

std::string typeName(bool isSigned, size_t bytes) {
    const Range r = rangeOf(isSigned, bytes);
    return std::string(isSigned ? "a signed " : "an unsigned ") + std::to_string(bytes * kBitsPerByte) + "-bit number (" +
           std::to_string(r.low) + ".." + std::to_string(r.high) + ")";
}

bool isNumberForm(ValueType t) {
    return t == ValueType::Signed || t == ValueType::Unsigned || t == ValueType::Color || t == ValueType::Position;
}

// The names of a value's parts in the order set takes them.
const char* partNames(ValueType t) {
    switch (t) {
    case ValueType::Color: return "hue saturation value";
    case ValueType::Position: return "x y";
    // No names: callers then leave out the bracketed hint.
    default: return nullptr;
    }
}

// Going through unsigned turns a negative number into its two's complement bytes: -2 in two bytes
// is stored as fe ff. The shifts make the result independent of the host's byte order.
void putLittleEndian(uint8_t* at, size_t bytes, long long v) {
    for (size_t b = 0; b < bytes; ++b) at[b] = uint8_t(static_cast<unsigned long long>(v) >> (kBitsPerByte * b));
}

long long getLittleEndian(const uint8_t* at, size_t bytes, bool isSigned) {
    unsigned long long v = 0;
    for (size_t b = bytes; b-- > 0;) v = (v << kBitsPerByte) | at[b];
    // Extends the sign of a narrow part: fe ff reads as 0xfffe, bit 15 is set, so the bits above
    // are filled and the result is -2. A part of full width already has its sign bit in place, and
    // shifting by its width would be undefined.
    if (isSigned && bytes < kWidestPart && (v >> (bytes * kBitsPerByte - 1)) & 1) v |= ~0ULL << (bytes * kBitsPerByte);
    return static_cast<long long>(v);
}

// Expects out to be zeroed and size bytes long, as encodeValues leaves it; the bytes after the
// text are not written here.
std::string encodeText(size_t size, std::span<const std::string> values, std::vector<uint8_t>& out) {
    if (values.size() != 1) return "give the text as one word, in double quotes if it has blanks";
    // A text as long as the field is refused too, so that a zero byte ends it: a field of 8 bytes
    // takes at most 7.
    if (values[0].size() >= size) return quoteInput(values[0]) + " is longer than " + std::to_string(size - 1) + " characters";
    std::memcpy(out.data(), values[0].data(), values[0].size());
    return {};
}

// The caller has matched the number of values to the parts of the field, so the writes stay inside
// out. A bad value stops the loop with the earlier parts already written; out is complete only
// when the returned string is empty.
std::string encodeNumbers(size_t part, bool isSigned, std::span<const std::string> values,
                          std::vector<uint8_t>& out) {
    for (size_t i = 0; i < values.size(); ++i) {
        const auto v = parseInteger(values[i]);
        if (!v) return "not a number: " + quoteInput(values[i]);
        const Range r = rangeOf(isSigned, part);
        if (*v < r.low || *v > r.high) return quoteInput(values[i]) + " does not fit in " + typeName(isSigned, part);
        putLittleEndian(out.data() + i * part, part, *v);
    }
    return {};
}

// Fields of a type the table does not know: one number per equal part of
// the field (a part at most 8 bytes), or one text.
std::string encodeBytes(size_t size, std::span<const std::string> values, std::vector<uint8_t>& out) {
    // A single word that is no number is taken as text. A single number falls through and fills
    // the whole field, so 12 in a field of 4 bytes becomes 0c 00 00 00.
    if (values.size() == 1 && !parseInteger(values[0])) return encodeText(size, values, out);
    if (size % values.size() != 0)
        return "a field of " + std::to_string(size) + " bytes does not split into " + std::to_string(values.size()) + " values";
    // The count of values sets the width: 6 bytes take three values of 2 bytes or six of 1 byte,
    // while four values were refused above.
    const size_t part = size / values.size();
    if (part > kWidestPart) return "give the field as " + std::to_string(size) + " byte values or one text";
    for (size_t i = 0; i < values.size(); ++i) {
        const auto v = parseInteger(values[i]);
        if (!v) return "not a number: " + quoteInput(values[i]);
        // The sign of an unknown type is not known, so both readings are accepted: one byte takes
        // -128..255, and -1 and 255 both store ff.
        const Range low = rangeOf(true, part), high = rangeOf(false, part);
        if (*v < low.low || *v > high.high) return quoteInput(values[i]) + " does not fit in " + std::to_string(part) + " bytes";
        putLittleEndian(out.data() + i * part, part, *v);
    }
    return {};
}

std::string describeText(std::span<const uint8_t> bytes) {
    // Without a zero byte the text runs to the end of the span.
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    return quoteInput(std::string_view(reinterpret_cast<const char*>(bytes.data()), size_t(end - bytes.begin())));
}

std::string describeBytes(std::span<const uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    // Text needs a printable first byte, printable bytes up to the first zero and zeros after it.
    // The bytes 72 105 0 0 show as "Hi", but 72 105 0 7 show as four numbers, since the text would
    // hide the 7. A field of zeros shows as numbers.
    const bool text = end != bytes.begin() &&
                      std::all_of(bytes.begin(), end, [](uint8_t c) { return c >= 0x20 && c < 0x7f; }) &&
                      std::all_of(end, bytes.end(), [](uint8_t c) { return c == 0; });
    if (text) return describeText(bytes);
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += std::to_string(unsigned(bytes[i]));
    }
    return out;
}

}  // namespace

std::optional<long long> parseInteger(std::string_view text) {
    bool negative = false;
    if (text.starts_with('-') || text.starts_with('+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // Digits only from here: from_chars would take a second sign.
    const auto digit = [base](char c) { return base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : c >= '0' && c <= '9'; };
    // A bare sign or a bare 0x has nothing left here and is refused.
    if (text.empty() || !std::all_of(text.begin(), text.end(), digit)) return std::nullopt;
    // Read unsigned because the magnitude of the smallest long long does not fit in a long long.
    unsigned long long magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    constexpr auto kMost = static_cast<unsigned long long>(LLONG_MAX);
    if (magnitude > kMost + (negative ? 1 : 0)) return std::nullopt;
    // The smallest number is one past the largest: negated in unsigned terms.
    if (negative) return magnitude == kMost + 1 ? LLONG_MIN : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

std::optional<int> parseInt(std::string_view text) {
    const auto v = parseInteger(text);
    if (!v || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
    return int(*v);
}

std::string quoteInput(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    size_t shown = 0;
    for (const char ch : text) {
        // The limit counts input bytes, not escaped output: 40 bytes are quoted in full, and a
        // 41st puts the dots in its place.
        if (shown++ == kQuotedInput) {
            out += "...";
            break;
        }
        // A plain char may be negative, which would make the index into kHex negative for bytes
        // from 0x80 up.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string encodeValues(const qvif::Field& field, std::span<const std::string> values, std::vector<uint8_t>& out) {
    const size_t size = field.size;
    // Zeroed before anything else: this drops what the caller's vector held and supplies the
    // padding encodeText relies on.
    out.assign(size, 0);
    if (values.empty()) return "no value given";
    const qvif::ValueForm form = field.form;
    if (form.type == ValueType::Text) return encodeText(size, values, out);
    // The zero test must come before the remainder, which would divide by zero.
    if (!isNumberForm(form.type) || form.part == 0 || size % form.part != 0) return encodeBytes(size, values, out);
    const size_t parts = size / form.part;
    if (values.size() != parts) {
        std::string want = parts == 1 ? "one number" : std::to_string(parts) + " numbers";
        if (const char* names = partNames(form.type)) want += std::string(" (") + names + ")";
        return std::string(field.name) + " takes " + want + ", not " + std::to_string(values.size());
    }
    // Colour and position parts count as signed; describeValue reads them by the same test.
    return encodeNumbers(form.part, form.type != ValueType::Unsigned, values, out);
}

std::string describeValue(const qvif::Field& field, std::span<const uint8_t> bytes) {
    const qvif::ValueForm form = field.form;
    if (form.type == ValueType::Text) return describeText(bytes);
    // Goes by the length of the bytes given, not by field.size, so the loop below takes whole
    // parts and stops exactly at the end.
    if (!isNumberForm(form.type) || form.part == 0 || bytes.size() % form.part != 0) return describeBytes(bytes);
    std::string out;
    for (size_t at = 0; at < bytes.size(); at += form.part) {
        if (at) out += ' ';
        out += std::to_string(getLittleEndian(bytes.data() + at, form.part, form.type != ValueType::Unsigned));
    }
    if (const char* names = partNames(form.type)) out += std::string(" (") + names + ")";
    return out;
}

}  // namespace qvengine
