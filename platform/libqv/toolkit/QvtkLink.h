// What the toolkit needs of the connection. The library's own build sends it
// through QvifConnection; the toolkit's unit tests put a recorder in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "qvif_events.h"

namespace qvtk::link {

void showScreen(std::string_view text, std::string_view svg);
void padLamp(int key, int value);
void alarm(std::span<const uint8_t, 3> bytes);
void openMenu(int menuId);
void beginTextEntry(int mode, std::string_view text, int maxLength,
                    std::function<void(const QvifImeEvent&)> onReply);

}  // namespace qvtk::link
