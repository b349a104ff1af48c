// The memory app alone on the in-process engine, and the operator's view of
// its pages and pads.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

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

// A request of one field of block A under its bits.
template <class Record, class T>
std::vector<uint8_t> field(uint32_t bits, T Record::* member, std::type_identity_t<T> value) {
    Record r;
    r.mask = bits;
    r.*member = value;
    return bytesOf(r);
}

// A request of one flag of a select group.
template <class Record>
std::vector<uint8_t> selectFlag(MemorySelect Record::* group, int flag, uint8_t value) {
    Record r;
    (r.*group).mask = 1u << flag;
    (r.*group).flag[flag] = value;
    return bytesOf(r);
}

// A register menu's command: the listed register, the field under `bit`
// and the command.
template <class Record>
Record registerCommand(uint32_t bit, uint8_t page, uint8_t no, uint16_t command) {
    Record r;
    r.mask = Record::kRegPage | Record::kRegNo | bit;
    r.regPage = page;
    r.regNo = no;
    r.command.mask = CommandBlock::kCommand;
    r.command.command = command;
    return r;
}
template <class Record>
Record renameCommand(uint8_t page, uint8_t no, const char* name, uint16_t command) {
    Record r = registerCommand<Record>(Record::kRegName, page, no, command);
    std::memcpy(r.regName, name, strnlen(name, sizeof r.regName - 1));
    return r;
}

// A command's result and the text it shows ("": nothing).
struct ResultCase {
    const char* name;
    int16_t result;
    const char* text;
};
inline void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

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
