// The system app alone on the in-process engine, and the operator's view of
// its pages. The board's network interface is a stand-in of the test's.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "HardwareAddress.h"
#include "QvtkDialog.h"
#include "qvif_system.h"

namespace sys_test {

using namespace menuapp_test;

inline constexpr int kSystemMenuId = 21;

// Menus of the system page, in display order.
enum SystemMenu {
    kFormat, kOutputPhase, kReference, kAncillary, kAlarm, kInitial, kNetwork1, kNetwork2, kNetwork3, kNetwork4,
    kDate, kTime, kMainVersion, kOptionVersion, kSystemMenus
};

// The address the stand-in interface has: bytes above 0x7f on purpose.
inline constexpr hwaddr::HardwareAddress kBoardAddress{0x00, 0x1b, 0x7f, 0x80, 0xab, 0xff};

inline std::optional<hwaddr::HardwareAddress> boardInterface(const char* name) {
    if (std::string(name) != "eth0") return std::nullopt;
    return kBoardAddress;
}
inline std::optional<hwaddr::HardwareAddress> noInterface(const char*) { return std::nullopt; }

inline QvifSystem factory() {
    QvifSystem r;
    setSystemDefaults(r);
    return r;
}

// A report as the engine sends it: the factory settings with these changes.
template <class Change>
QvifSystem reportWith(Change change) {
    QvifSystem r = factory();
    change(r);
    return r;
}

inline uint32_t bit(int k) { return 1u << k; }

class SystemApp : public AppFixture {
protected:
    void SetUp() override {
        hwaddr::setQuery(interfaceQuery());
        AppFixture::SetUp();
    }
    void TearDown() override { hwaddr::setQuery(nullptr); }
    virtual hwaddr::Query interfaceQuery() const { return boardInterface; }

    QvtkPage& systemPage() { return open(kSystemMenuId); }
    QvtkSubmenu& menuOf(QvtkPage& page, int menu) { return *page.submenus().at(size_t(menu)); }
    std::string shown(QvtkPage& page, int menu, int pos) {
        return probe::text(menuOf(page, menu), pos).value_or("(empty)");
    }
    // The engine reports the system record (it sets it as it would).
    void report(const QvifSystem& r) { harness.deliver(r); }

    // The message on screen over the page, and its style (0: none).
    std::string message(QvtkPage& page) { return probe::dialogText(page); }
    int messageStyle(QvtkPage& page) { return probe::dialogStyle(page); }

    // A text entered on a string field as the keyboard's reply would.
    void enter(QvtkPage& page, int menu, const char* text) {
        QvtkSubmenu& m = menuOf(page, menu);
        m.get(0)->setValue(text);
        m.valueChanged(0);
    }
};

}  // namespace sys_test
