// What a fresh engine holds in each record: the defaults that the records
// themselves provide, so that a fresh switcher shows sensible values.
#pragma once

#include <cstdint>
#include <span>

#include "qvif/fields.h"

namespace qvengine {

// Writes the default bytes of the record `info` describes into `bytes`
// (info.size of them), mask words and channel byte included as the record's
// defaults give them. False, with `bytes` untouched, for a record without
// defaults or one of another size than this build's record of that kind.
bool writeRecordDefaults(const qvif::RecordInfo& info, std::span<uint8_t> bytes);

}  // namespace qvengine
