// The plug-in app alone on the in-process engine, and the operator's view of
// the page "Plug-in".
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AppFixture.h"
#include "QvtkServices.h"
#include "qvif_plugin.h"

namespace plugin_test {

using namespace menuapp_test;

inline constexpr int kPluginMenuId = 10;
enum Position { kOpenMenu, kEnable, kVersion, kDelete };

// Timer events of the 30 ms base timer in which the app's 1 s timer runs n times.
inline int ticksFor(int seconds) { return seconds * 1000 / 30 + 1; }

class Plugins : public AppFixture {
protected:
    QvtkPage& plugin() { return open(kPluginMenuId); }
    // Plug-in files in these slots, started by the engine until ready.
    void readySlots(std::initializer_list<int> slots) {
        for (int k : slots)
            ASSERT_TRUE(harness.console("plugin " + std::to_string(k) + " Plug" + std::to_string(k) + " 1.0" +
                                        std::to_string(k)))
                << harness.consoleOutput();
        ASSERT_TRUE(harness.console("plugin progress"));
        ASSERT_TRUE(harness.console("plugin progress"));
    }
    QvtkSubmenu* menuNamed(QvtkPage& page, const std::string& name) {
        for (QvtkSubmenu* m : page.submenus())
            if (name == m->name()) return m;
        return nullptr;
    }
    // F3 on "Delete", its empty request gone out.
    void pressDelete(QvtkPage& page, QvtkSubmenu& menu) {
        ASSERT_TRUE(probe::press(page, menu, kDelete));
        QvifConnection::instance().flush();
        harness.settle();
    }
    // F4 or F5 on the dialog, what it sent gone out.
    void answer(QvtkPage& page, int answer) {
        probe::answerDialog(page, answer);
        QvifConnection::instance().flush();
        harness.settle();
    }
    std::string dialogText(QvtkPage& page) { return probe::dialogText(page); }
    void seconds(int n) { harness.tick(ticksFor(n)); }
};

// One slot of a report, with its start state flagged.
inline PluginEntry slotEntry(const char* name, int16_t state, uint8_t enable = 1, const char* version = "1.0") {
    PluginEntry e;
    // A name as long as its field fills it without a closing NUL.
    std::memcpy(e.pluginName, name, strnlen(name, sizeof e.pluginName));
    std::memcpy(e.pluginVersion, version, strnlen(version, sizeof e.pluginVersion));
    e.enable = enable;
    e.startMask = PluginEntry::kStartState;
    e.startState = state;
    return e;
}

// A report with every slot empty but those given.
inline QvifPlugin report(std::initializer_list<std::pair<int, PluginEntry>> slots) {
    QvifPlugin r;
    for (PluginEntry& e : r.entry) e = slotEntry("", PluginEntry::kNoFile, 0, "");
    for (const auto& [k, e] : slots) r.entry[k] = e;
    return r;
}

}  // namespace plugin_test
