// The memory app alone on the in-process engine, and the operator's view of
// its pages and pads.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "AppFixture.h"
#include "QvtkServices.h"
#include "memory_records.h"

namespace memory_test {

using namespace menuapp_test;

inline constexpr int kShotMenuId = 14;
inline constexpr int kEventMenuId = 15;
inline constexpr int kShotPadMenuId = 40;
inline constexpr int kEventPadMenuId = 41;

// Submenus of the shot page, in display order.
enum ShotMenu { kStoreSelect, kRecallSelect, kXptDisable, kRegister, kPath, kMemPvw };
enum RegisterPos { kPage, kNo, kName, kCopyTo };

// Base timer events (30 ms) after which the app's 50 ms timer has run n times.
inline int ticksForCalls(int calls) { return calls * 50 / 30 + 1; }
// One time-out step is 21 timer calls.
inline int ticksForSteps(int steps) { return ticksForCalls(steps * 21); }

class MemoryApp : public AppFixture {
protected:
    QvtkPage& shot() { return open(kShotMenuId); }
    QvtkPage& event() { return open(kEventMenuId); }
    QvtkSubmenu& menuOf(QvtkPage& page, int menu) { return *page.submenus().at(size_t(menu)); }
    std::string shown(QvtkPage& page, int menu, int pos) { return probe::text(menuOf(page, menu), pos).value_or("?"); }
    bool enabled(QvtkPage& page, int menu, int pos) { return probe::enabled(menuOf(page, menu), pos); }
    std::string dialogText(QvtkPage& page) { return probe::dialogText(page); }
    // The operator sets a widget and the menu hears of it.
    std::vector<qv::SentRecord> change(QvtkPage& page, int menu, int pos, int value) {
        return sentBy([&] {
            menuOf(page, menu).get(pos)->setValue(value);
            menuOf(page, menu).valueChanged(pos);
        });
    }
    std::vector<qv::SentRecord> rename(QvtkPage& page, int menu, const char* text) {
        return sentBy([&] {
            menuOf(page, menu).get(kName)->setValue(text);
            menuOf(page, menu).valueChanged(kName);
        });
    }
    void console(const std::string& line) { ASSERT_TRUE(harness.console(line)) << harness.consoleOutput(); }
};

}  // namespace memory_test
