// Stands in for the connection in the toolkit's own tests: keeps what the
// toolkit asked of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qvif_events.h"

namespace qvtk::testing {

struct TextEntry {
    int mode = 0;
    std::string text;
    int maxLength = 0;
    std::function<void(const QvifImeEvent&)> onReply;
};

struct Recorded {
    std::vector<std::string> screens;
    std::vector<std::string> svgs;
    std::vector<TextEntry> entries;
    std::vector<int> menus;  // menus opened by id
    std::vector<std::pair<int, int>> lamps;  // pad key, value
    std::vector<std::vector<uint8_t>> alarms;  // the alarm events' bytes
};

Recorded& recorded();

}  // namespace qvtk::testing
