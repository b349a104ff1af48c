// Commands the engine refuses from its own state, as the switcher does,
// before the answer configured with cmdresult: the DVI auto-adjust of an
// input without a DVI board, of an input in Digital mode, or while an
// earlier auto-adjust of the input is still under way.
#pragma once

#include <cstdint>
#include <optional>

namespace qvengine {

class Engine;

// The result that refuses a command of `kind` for that channel, or none.
// `busy`: an earlier command of the instance has not been answered yet.
std::optional<int16_t> commandRefusal(const Engine& engine, uint16_t kind, int channel, bool busy);

}  // namespace qvengine
