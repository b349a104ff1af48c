// The hardware (MAC) address of one of the board's network interfaces, as
// the system page shows it. The query can be replaced, so that tests need no
// network device.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace hwaddr {

using HardwareAddress = std::array<uint8_t, 6>;
using Query = std::optional<HardwareAddress> (*)(const char* interfaceName);

// Asks the kernel (SIOCGIFHWADDR on a datagram socket); empty when the
// socket or the request fails.
std::optional<HardwareAddress> queryInterface(const char* interfaceName);

// The query in use: queryInterface unless a test put its own.
std::optional<HardwareAddress> query(const char* interfaceName);
// Null puts queryInterface back.
void setQuery(Query replacement);

}  // namespace hwaddr
