// Linked into the menuapp that the system page's session runs: the board's
// interface has a fixed address of the session's own, so that the session
// shows the same page on any machine, with or without a network device.
#include <cstring>

#include "HardwareAddress.h"

namespace {

std::optional<hwaddr::HardwareAddress> boardInterface(const char* name) {
    if (std::strcmp(name, "eth0") != 0) return std::nullopt;
    return hwaddr::HardwareAddress{0x02, 0x5a, 0x00, 0x07, 0x30, 0xcb};
}

[[maybe_unused]] const bool installed = (hwaddr::setQuery(boardInterface), true);

}  // namespace
