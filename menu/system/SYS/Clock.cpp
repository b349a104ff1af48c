// The clock of the system page: the date and the time, which follow the
// engine's reports until the operator starts an entry, so that the running
// clock does not overwrite it.
#include <cstdint>

#include "AppHelpers.h"
#include "QvtkDialog.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SysInternal.h"
#include "qvif_system.h"

namespace {

using namespace apphelp;
using namespace sys;

struct ClockSetting {
    const char* caption;
    const char* fields[3];
    Range ranges[3];
    uint16_t (QvifSystem::*value)[3];
    int fieldBit;
    bool (*acceptable)(const int16_t (&values)[3]);
    const char* refusal;
};

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    if (month == 2) return isLeapYear(year) ? 29 : 28;
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    return 31;
}

bool dateExists(const int16_t (&date)[3]) { return date[2] <= daysInMonth(date[0], date[1]); }

constexpr ClockSetting kClockSettings[kClocks] = {
    {"Date", {"Year", "Month", "Day"}, {{2011, 2035}, {1, 12}, {1, 31}}, &QvifSystem::date, kDateBit, dateExists,
     "Invalid Date"},
    {"Time", {"Hour", "Minute", "Second"}, {{0, 23}, {0, 59}, {0, 59}}, &QvifSystem::time, kTimeBit, nullptr, nullptr},
};

class ClockMenu : public QvtkSubmenu {
public:
    static constexpr int kSet = 3;

    explicit ClockMenu(Clock which)
        : QvtkSubmenu(kClockSettings[which].caption),
          index(which),
          fields{field(0), field(1), field(2)} {
        set(&fields[0], &fields[1], &fields[2], &setButton);
        setUp();
    }
    void setUp();
    void valueChanged(int pos) override;
    void show(const QvifSystem& record);

private:
    QvtkNumberField field(int pos) const {
        const Range r = kClockSettings[index].ranges[pos];
        return QvtkNumberField(kClockSettings[index].fields[pos], r.min, r.max, 0, 1);
    }
    KeptClock& kept() const { return run().clocks[index]; }

    Clock index;
    QvtkNumberField fields[3];
    QvtkPushButton setButton{"Set"};
};

void ClockMenu::setUp() {
    for (int pos = 0; pos < 3; ++pos) fields[pos].setInitialValue(kept().values[pos]);
}

void ClockMenu::valueChanged(int pos) {
    const ClockSetting& setting = kClockSettings[index];
    if (pos >= 0 && pos < kSet) {
        // The operator's entry is kept from now on, whatever the clock says.
        kept().values[pos] = valueOf(fields[pos]);
        kept().captured = true;
        fields[pos].setValue(kept().values[pos]);
        return askSystem();
    }
    if (pos != kSet) return askSystem();
    if (setting.acceptable && !setting.acceptable(kept().values)) return showMessage(setting.refusal, QvtkDialog::kError);
    QvifSystem r;
    r.mask = bit(setting.fieldBit);
    for (int i = 0; i < 3; ++i) (r.*setting.value)[i] = static_cast<uint16_t>(kept().values[i]);
    send(r);
}

void ClockMenu::show(const QvifSystem& record) {
    if (!kept().captured) {
        for (int i = 0; i < 3; ++i) kept().values[i] = static_cast<int16_t>((record.*kClockSettings[index].value)[i]);
        kept().captured = true;
    }
    for (int pos = 0; pos < 3; ++pos) fields[pos].setValue(kept().values[pos]);
}

class MenuDate : public ClockMenu {
public:
    MenuDate() : ClockMenu(kDate) {}
};
class MenuTime : public ClockMenu {
public:
    MenuTime() : ClockMenu(kTime) {}
};

struct Clocks {
    MenuDate date;
    MenuTime time;
};

Clocks& menus() { return partMenus<Clocks>(); }

}  // namespace

void sys::addClock(QvtkPage& page) {
    addMenus(page, menus().date, menus().time);
}

void sys::setUpClock() {
    menus().date.setUp();
    menus().time.setUp();
}

void sys::showClock(const QvifSystem& record) {
    menus().date.show(record);
    menus().time.show(record);
}

void sys::releaseClock() {
    for (KeptClock& clock : run().clocks) clock.captured = false;
}
