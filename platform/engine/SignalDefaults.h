// The state the engine's signal records start from, as a switcher shows it
// after power-on: crosspoint buttons, multi-view positions and output
// sources on the signals an operator expects there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvengine {

// Writes the start state of instance `instance` of a record of `kind` into
// its bytes (the record's size); other kinds are left as they are.
void signalDefaults(uint16_t kind, size_t instance, std::vector<uint8_t>& bytes);

}  // namespace qvengine
