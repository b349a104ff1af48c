/*
 * Reads an interface's hardware address from the kernel, behind one process-wide function pointer:
 * query calls the pointer set by setQuery, and falls back to the ioctl while it is null.
 */
#include "HardwareAddress.h"

#include <cstring>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hwaddr {
namespace {

Query current = nullptr;

}  // namespace

std::optional<HardwareAddress> queryInterface(const char* interfaceName) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return std::nullopt;
    ifreq request{};
    // IFNAMSIZ includes the terminating NUL, which the zeroed request keeps.
    std::strncpy(request.ifr_name, interfaceName, IFNAMSIZ - 1);
    const int status = ::ioctl(fd, SIOCGIFHWADDR, &request);
    ::close(fd);
    if (status < 0) return std::nullopt;
    HardwareAddress address;
    // sa_data holds plain char, which may be signed; the cast turns a byte read as -1 back into
    // 255.
    for (size_t i = 0; i < address.size(); ++i) address[i] = static_cast<uint8_t>(request.ifr_hwaddr.sa_data[i]);
    return address;
}

std::optional<HardwareAddress> query(const char* interfaceName) {
    return current ? current(interfaceName) : queryInterface(interfaceName);
}

void setQuery(Query replacement) { current = replacement; }

}  // namespace hwaddr
