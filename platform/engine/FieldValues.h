// The console's values for stored fields: what `set` and `expect-field`
// take and what `dump` shows, in the same units, by the field's value form
// (numbers of the element's type, a colour, a position, a text).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qvif/fields.h"

namespace qvengine {

// Decimal or 0x hexadecimal digits after at most one sign; nothing else,
// and nothing beyond the 64-bit range.
std::optional<long long> parseInteger(std::string_view text);
// The same, within the range of an int.
std::optional<int> parseInt(std::string_view text);

// Input as an error message quotes it: in double quotes, control and
// non-ASCII bytes escaped, cut after kQuotedInput characters.
inline constexpr size_t kQuotedInput = 40;
std::string quoteInput(std::string_view text);

// Bytes of one element of `field` from the console's values: one number per
// part of the element, or one text for a text field. Empty on success, else
// why not, naming the value as typed.
std::string encodeValues(const qvif::Field& field, std::span<const std::string> values, std::vector<uint8_t>& out);

// One element's bytes as encodeValues takes them.
std::string describeValue(const qvif::Field& field, std::span<const uint8_t> bytes);

}  // namespace qvengine
