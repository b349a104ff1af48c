// Every wire record and event kind the build knows, from the records lists
// of the menu subsystems.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "qvif/fields.h"
#include "qvif/kinds.h"

namespace qvif {

std::span<const RecordInfo* const> recordCatalog();

// In the given catalog (the whole build's by default); null when unknown.
const RecordInfo* findRecord(uint16_t kind, std::span<const RecordInfo* const> catalog = recordCatalog());
const RecordInfo* findRecord(Kind kind, std::span<const RecordInfo* const> catalog = recordCatalog());
// By name, with or without the "Qvif" prefix ("QvifSystem", "System").
const RecordInfo* findRecord(std::string_view name, std::span<const RecordInfo* const> catalog = recordCatalog());

}  // namespace qvif
