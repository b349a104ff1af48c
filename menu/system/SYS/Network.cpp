// The network settings of the system page: the three addresses the operator
// enters, each checked before it is sent, and the board's hardware address.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

#include "AppHelpers.h"
#include "HardwareAddress.h"
#include "QvtkDialog.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SysInternal.h"
#include "qvif_system.h"

namespace {

using namespace apphelp;
using namespace sys;

constexpr const char* kNetworkInterface = "eth0";
// In the order of NetworkAddress, and equal to the starting values of RunState::addresses, so that
// a refused entry before the first report goes back to what the field showed.
constexpr uint8_t kFactoryAddresses[kNetworkAddresses][4] = {{192, 168, 0, 8}, {255, 255, 255, 0}, {192, 168, 0, 1}};

struct AddressText {
    char text[16];
};
AddressText addressText(const uint8_t (&address)[4]) {
    AddressText out{};
    std::snprintf(out.text, sizeof out.text, "%d.%d.%d.%d", int{address[0]}, int{address[1]}, int{address[2]},
                  int{address[3]});
    return out;
}

// a.b.c.d, each part a decimal number 0..255. Whatever follows the fourth
// part is not looked at.
std::optional<std::array<uint8_t, 4>> parseAddress(const char* text) {
    if (!text) return std::nullopt;
    constexpr size_t kLongestEntry = 32;
    // The parts are cut by writing over the dots, so the work is done on a copy. The extra zero
    // byte at the end terminates it even when strncpy fills all 32 characters.
    char copy[kLongestEntry + 1] = {};
    std::strncpy(copy, text, kLongestEntry);
    std::array<uint8_t, 4> address{};
    char* part = copy;
    for (size_t i = 0; i < address.size(); ++i) {
        // Too few parts end here: "10.0.1" leaves part null after the third, and the fourth round
        // finds nothing to read.
        if (!part) return std::nullopt;
        char* dot = std::strchr(part, '.');
        if (dot) *dot = '\0';
        // strtol reports overflow only through errno and never clears it, so an old error would
        // otherwise refuse a good number. An empty part, as in "1..2.3", shows as end == part, and
        // "1a" as a character left at end.
        errno = 0;
        char* end = nullptr;
        const long value = std::strtol(part, &end, 10);
        // Read as unsigned, a negative number is above 255 as well.
        if (errno != 0 || end == part || *end != '\0' || static_cast<unsigned long>(value) > 255) return std::nullopt;
        address[i] = static_cast<uint8_t>(value);
        part = dot ? dot + 1 : nullptr;
    }
    return address;
}

bool isLoopback(const std::array<uint8_t, 4>& a) { return a == std::array<uint8_t, 4>{127, 0, 0, 1}; }

bool hostAddressAcceptable(const std::array<uint8_t, 4>& a) {
    return a[3] >= 1 && a[3] <= 254 && a[0] >= 1 && a[0] <= 223 && !isLoopback(a);
}

bool maskAcceptable(const std::array<uint8_t, 4>& a) {
    return a != std::array<uint8_t, 4>{0, 0, 0, 0} && !isLoopback(a);
}

// One row holds all that differs between the three address menus, so NetworkMenu has no case of
// its own for any of them. The member pointer picks the field both for reading a report and for
// filling a request, and fieldBit must belong to the same field.
struct NetworkSetting {
    const char* caption;
    const char* field;
    int fieldBit;
    uint8_t (QvifSystem::*address)[4];
    bool (*acceptable)(const std::array<uint8_t, 4>&);
    const char* refusal;
};
// Indexed by NetworkAddress, so the rows must stay in the order of that enum.
constexpr NetworkSetting kNetworkSettings[kNetworkAddresses] = {
    {"Network1", "IP Address", kIpAddressBit, &QvifSystem::ipAddress, hostAddressAcceptable,
     "IP Setting Error\nIP Address"},
    {"Network2", "Subnet Mask", kSubnetMaskBit, &QvifSystem::subnetMask, maskAcceptable,
     "IP Setting Error\nSubnet Mask"},
    {"Network3", "Default Gateway", kDefaultGatewayBit, &QvifSystem::defaultGateway, hostAddressAcceptable,
     "IP Setting Error\nDefult Gateway"},
};

constexpr int kAddressMinLength = 7;
constexpr int kAddressMaxLength = 15;

class NetworkMenu : public QvtkSubmenu {
public:
    explicit NetworkMenu(NetworkAddress which)
        : QvtkSubmenu(kNetworkSettings[which].caption),
          index(which),
          entry(kNetworkSettings[which].field, kAddressMinLength, kAddressMaxLength) {
        entry.setSize(2);
        set(&entry);
        setUp();
    }
    void setUp() { entry.setInitialValue(addressText(kFactoryAddresses[index]).text); }
    void valueChanged(int pos) override;
    void show(const QvifSystem& record);

private:
    // Set before the constructor's body runs, which calls setUp and so already needs it to choose
    // the factory address.
    NetworkAddress index;
    QvtkStringField entry;
};

// An entry is sent only after it has been parsed and has passed the rule of its row. A refused one
// sends nothing, and the field returns to the last reported address before the message comes up.
void NetworkMenu::valueChanged(int pos) {
    if (pos != 0) return askSystem();
    const NetworkSetting& setting = kNetworkSettings[index];
    const auto address = parseAddress(entry.stringValue());
    if (!address || !setting.acceptable(*address)) {
        entry.setValue(addressText(run().addresses[index]).text);
        return showMessage(setting.refusal, QvtkDialog::kError);
    }
    QvifSystem r;
    r.mask = bit(setting.fieldBit);
    // Copies exactly the four bytes of the field the row points to; the mask names that field
    // alone, so the other two addresses are not part of the request.
    std::copy(address->begin(), address->end(), r.*setting.address);
    send(r);
}

void NetworkMenu::show(const QvifSystem& record) {
    const uint8_t(&reported)[4] = record.*kNetworkSettings[index].address;
    // Kept for valueChanged, which has no record at hand when it must put back a refused entry.
    std::copy(std::begin(reported), std::end(reported), run().addresses[index]);
    entry.setValue(addressText(reported).text);
}

class MenuNetwork1 : public NetworkMenu {
public:
    MenuNetwork1() : NetworkMenu(kIpAddress) {}
};
class MenuNetwork2 : public NetworkMenu {
public:
    MenuNetwork2() : NetworkMenu(kSubnetMask) {}
};
class MenuNetwork3 : public NetworkMenu {
public:
    MenuNetwork3() : NetworkMenu(kDefaultGateway) {}
};

class MenuNetwork4 : public QvtkSubmenu {
public:
    MenuNetwork4() : QvtkSubmenu("Network4") {
        mac.setSize(QvtkSubmenu::kPositions);
        set(&mac);
    }
    // Asked once, when the app starts: the board keeps its address.
    void setUp();
    void valueChanged(int) override {}

private:
    QvtkLabel mac{"MAC Address"};
};

// Without an address from the interface the label is left empty. Each byte gives two upper-case
// digits, so 10 is shown as 0A, and sizeof of the pattern counts the terminator too.
void MenuNetwork4::setUp() {
    const auto address = hwaddr::query(kNetworkInterface);
    if (!address) return mac.setValue("");
    const hwaddr::HardwareAddress& a = *address;
    char text[sizeof "00-00-00-00-00-00"];
    std::snprintf(text, sizeof text, "%.2X-%.2X-%.2X-%.2X-%.2X-%.2X", unsigned{a[0]}, unsigned{a[1]}, unsigned{a[2]},
                  unsigned{a[3]}, unsigned{a[4]}, unsigned{a[5]});
    mac.setValue(text);
}

struct Network {
    MenuNetwork1 network1;
    MenuNetwork2 network2;
    MenuNetwork3 network3;
    MenuNetwork4 network4;
};

// Built on the first call, which comes from addNetwork while the system page is being constructed.
Network& menus() { return partMenus<Network>(); }

}  // namespace

void sys::addNetwork(QvtkPage& page) {
    Network& m = menus();
    addMenus(page, m.network1, m.network2, m.network3, m.network4);
}

void sys::setUpNetwork() {
    Network& m = menus();
    m.network1.setUp();
    m.network2.setUp();
    m.network3.setUp();
    m.network4.setUp();
}

// The fourth menu is left out, because its address comes from the interface and not from the
// record.
void sys::showNetwork(const QvifSystem& record) {
    Network& m = menus();
    m.network1.show(record);
    m.network2.show(record);
    m.network3.show(record);
}
