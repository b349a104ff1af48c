// Looking up the wire records and event kinds of the program.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "qvif/fields.h"
#include "qvif/kinds.h"

namespace qvif {

// Every record and event kind of the program. The product defines it (it
// assembles the catalog from its subsystems' record lists); the stand-ins
// only look records up in it.
std::span<const RecordInfo* const> recordCatalog();

// In the given catalog (the program's by default); null when unknown.
const RecordInfo* findRecord(uint16_t kind, std::span<const RecordInfo* const> catalog = recordCatalog());
const RecordInfo* findRecord(Kind kind, std::span<const RecordInfo* const> catalog = recordCatalog());
// By name, with or without the "Qvif" prefix ("QvifSystem", "System").
const RecordInfo* findRecord(std::string_view name, std::span<const RecordInfo* const> catalog = recordCatalog());

}  // namespace qvif
