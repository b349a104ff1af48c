// The "XPT" page: the signal on each of the 24 crosspoint buttons, the
// crosspoint shift and the switching timing.
#include "MvInternal.h"
#include "QvtkWidget.h"
#include "signal_ids.h"

namespace mv {
namespace {

// QvifXptAssign bits after the 24 buttons.
enum : int { kShiftBit = 24, kShiftLockBit, kTimingBit };

// Indexed by button number minus one, in step with kXptListCaptions: entry 9 is the default of
// XPT10, kSignalDviIn. A row inserted in one table only would pair captions with the wrong
// defaults.
constexpr int kXptDefaultSignals[QvifXptAssign::kButtons] = {
    kSignalBlack,   kSignalSdiIn1,   kSignalSdiIn1 + 1, kSignalSdiIn1 + 2, kSignalSdiIn1 + 3, kSignalSdiIn1 + 4,
    kSignalSdiIn1 + 5, kSignalSdiIn1 + 6, kSignalSdiIn1 + 7, kSignalDviIn, kSignalInA1,       kSignalNone,
    kSignalInA2,    kSignalInB1,     kSignalInB2,       kSignalCbar,       kSignalCbgd1,      kSignalStill1V,
    kSignalStill2V, kSignalNone,     kSignalKeyOut,     kSignalCln,        kSignalNone,       kSignalNone};

constexpr const char* kXptListCaptions[QvifXptAssign::kButtons] = {
    "XPT1Signal",  "XPT2Signal",  "XPT3Signal",  "XPT4Signal",  "XPT5Signal",  "XPT6Signal",
    "XPT7Signal",  "XPT8Signal",  "XPT9Signal",  "XPT10Signal", "XPT11Signal", "XPT12Signal",
    "XPT13Signal", "XPT14Signal", "XPT15Signal", "XPT16Signal", "XPT17Signal", "XPT18Signal",
    "XPT19Signal", "XPT20Signal", "XPT21Signal", "XPT22Signal", "XPT23Signal", "XPT24Signal"};

// The base does all the work on the xpt array. For example, position 2 of menu 3 is element 3 x 4
// + 2 = 14, so a change there sends xpt[14] under mask bit 14, for the list captioned XPT15Signal.
class MenuXptAssign : public SignalMenu<QvifXptAssign, QvifXptAssign::kButtons, &QvifXptAssign::xpt> {
public:
    MenuXptAssign(const char* caption, int menuIndex)
        : SignalMenu(caption, kXptListCaptions, kXptDefaultSignals, menuIndex) {}
};

constexpr const char* kShifts[] = {"Off", "Right", "Left", ""};
constexpr const char* kTimings[] = {"Any", "Field1", "Field2", ""};

class MenuXptShift : public QvtkSubmenu {
public:
    // The order given to set decides the index that valueChanged receives: 0 for the shift, 1 for
    // the lock.
    MenuXptShift() : QvtkSubmenu("XPT Setting") {
        set(&shift, &shiftLock);
        shift.setInitialValue(0);
        shiftLock.setInitialValue(0);
    }
    // Each change sends its own field under its own mask bit, 24 or 25, clear of the button bits 0
    // to 23. An index with no widget sends no field and goes to askAgain.
    void valueChanged(int index) override {
        switch (index) {
            case 0: return sendField(&QvifXptAssign::mask, kShiftBit, &QvifXptAssign::shift, chosen(shift));
            case 1: return sendField(&QvifXptAssign::mask, kShiftLockBit, &QvifXptAssign::shiftLock, stateOf(shiftLock));
            default: return askAgain<QvifXptAssign>();
        }
    }
    void show(const QvifXptAssign& report) {
        shift.selectValue(report.shift);
        shiftLock.setValue(report.shiftLock);
    }

private:
    QvtkListBoxEx shift{"Shift", kShifts};
    QvtkCheckBox shiftLock{"Shift-Lock"};
};

// Kept apart from the shift menu but writes to the same record, under bit 26.
class MenuXptSwitch : public QvtkSubmenu {
public:
    MenuXptSwitch() : QvtkSubmenu("XPT Switch") {
        set(&timing);
        timing.setInitialValue(0);
    }
    void valueChanged(int index) override {
        if (index != 0) return askAgain<QvifXptAssign>();
        sendField(&QvifXptAssign::mask, kTimingBit, &QvifXptAssign::timing, chosen(timing));
    }
    void show(const QvifXptAssign& report) { timing.selectValue(report.timing); }

private:
    QvtkListBoxEx timing{"Timing", kTimings};
};

// Six menus of kListsPerMenu lists cover the 24 buttons exactly; another button count needs this
// number, the captions and the initializers of assign changed together.
constexpr int kXptAssignMenus = 6;
constexpr const char* kXptAssignCaptions[kXptAssignMenus] = {"XPT Assign\n1/6", "XPT Assign\n2/6",
                                                              "XPT Assign\n3/6", "XPT Assign\n4/6",
                                                              "XPT Assign\n5/6", "XPT Assign\n6/6"};

struct XptPage {
    XptPage() {
        // Members are built before this body runs, so page receives finished menus.
        for (MenuXptAssign& m : assign) page.add(m);
        page.add(shift);
        page.add(switching);
    }

    QvtkPage page{"XPT"};
    // The number beside each caption selects the buttons: menu 2, "3/6", holds elements 8 to 11,
    // XPT9 to XPT12.
    MenuXptAssign assign[kXptAssignMenus]{{kXptAssignCaptions[0], 0}, {kXptAssignCaptions[1], 1},
                                          {kXptAssignCaptions[2], 2}, {kXptAssignCaptions[3], 3},
                                          {kXptAssignCaptions[4], 4}, {kXptAssignCaptions[5], 5}};
    MenuXptShift shift;
    MenuXptSwitch switching;
};

XptPage page;

}  // namespace

QvtkPage& xptPage() { return page.page; }

void showXptReport(const QvifXptAssign& report, const char* const* items, const int* values) {
    // Fills the lists as well as selecting in them; until the first report they are empty and
    // valueChanged sends nothing.
    for (MenuXptAssign& m : page.assign) m.show(report, items, values);
    page.shift.show(report);
    page.switching.show(report);
}

}  // namespace mv
