// The configuration app alone on the in-process engine, and the operator's
// view of the page "Config".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "function_list.h"
#include "qvif_config.h"
#include "qvif_gpi_in.h"
#include "qvif_gpi_out.h"
#include "qvif_key_memory.h"
#include "qvif_system.h"

// The three keystone menus (0 "Keystone", 1 position, 2 rotation), which no
// page shows.
QvtkSubmenu& configKeystoneMenu(int which);

namespace config_test {

using namespace menuapp_test;

inline constexpr int kConfigMenuId = 20;
inline constexpr size_t kConfigMenus = 21;

// Menus of the page, in display order.
enum ConfigMenu {
    kOperate, kAssign, kLatency, kLcdBl, kButtonIllumination, kWfm, kVector, kUserButton1, kUserButton2,
    kGpiInSet, kGpiIn1, kGpiIn2, kGpiOutSet, kGpiOut1, kGpiOut2, kGpiOut3, kGpiOut4, kGpiOut5, kComport,
    kSystemMenu, kKeyMemory
};

// A function list whose entries 0 .. names.size() - 1 are in use.
inline FunctionList functionList(const std::vector<std::string>& names) {
    FunctionList list;
    for (FunctionEntry& e : list.entries) e = unusedFunctionEntry();
    for (size_t id = 0; id < names.size(); ++id) {
        FunctionEntry e;
        e.state = 0;
        e.id = uint8_t(id);
        std::memcpy(e.name, names[id].data(), std::min(names[id].size(), sizeof e.name));
        addFunctionEntry(list, unsigned(id), e);
    }
    return list;
}

template <class Record>
Record asList(const FunctionList& list) {
    Record r;
    static_cast<FunctionList&>(r) = list;
    return r;
}

class Config : public AppFixture {
protected:
    QvtkPage& config() { return open(kConfigMenuId); }
    QvtkSubmenu& menu(QvtkPage& page, int m) { return *page.submenus().at(size_t(m)); }
    std::string shown(QvtkPage& page, int m, int pos) { return probe::text(menu(page, m), pos).value_or("<none>"); }
};

}  // namespace config_test
