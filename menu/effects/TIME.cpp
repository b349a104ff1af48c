// The transition time app: one page ("Time") with ten menus, one per
// transition time of QvifTime. The operator enters seconds and frames; the
// app joins them with the frame rate of the video format and caps the time
// at 999 frames. In the configuration's Frame unit the seconds stay 0 and
// the frames take the whole time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "QvtkListBoxEx.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SharedRecords.h"
#include "VersionReport.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_format.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

// Keeps ten menus in step with one QvifTime record and sends back the single entry the operator
// changes. The static page builds its menus from kEntries; init() connects, registers it and sets
// the callbacks. onTime() passes a report to all menus, where update() splits frame counts into
// seconds and frames, and valueChanged() joins them again. Format and time unit live in shared
// records, which onSystem() and onConfig() store before asking for the times again, as update()
// reads both.
class TIME : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onTime(const QvifTime& record);
    static void onSystem(const QvifSystem& record);
    static void onConfig(const QvifConfig& record);
    static void onEvent(const QvifEvent& event);
    static void onKeyEvent(const QvifKeyEvent& event);
};

namespace {

using namespace apphelp;

constexpr int kVersionEntry = 6;
constexpr int kTimeMenuId = 8;
constexpr int kTimePage = 0;

constexpr int kMaxFrames = QvifTime::kMaxFrames;
constexpr int kStartFrames = 30;
constexpr int kStartSecondsMax = 41;  // 999 frames at the slowest rate, 24
constexpr uint8_t kFrameUnit = 1;

enum : int { kTransTimePos = 0, kSecPos = 1, kFramePos = 2, kTransitionPos = 3 };

constexpr const char* kTransitions[] = {"Enable", "Disable", ""};
// Runs parallel to the captions: "Enable" in row 0 stands for 1 and "Disable" in row 1 for 0, so
// the row number is not the value sent.
constexpr int kTransitionValues[] = {1, 0};

constexpr int kFirstBusEntry = QvifTime::kAux1BusTrans;
constexpr int kLastBusEntry = QvifTime::kPinP2BusTrans;

// The bus entries must have consecutive numbers in QvifTime, since this range test and the offset
// entry - kFirstBusEntry both build on that.
bool isBusTransition(int entry) { return entry >= kFirstBusEntry && entry <= kLastBusEntry; }
int frameRate() { return qvif::formatFrameRate(systemRecord().format); }
bool frameUnit() { return configRecord().timeUnit == kFrameUnit; }

class MenuTime : public QvtkSubmenu {
public:
    MenuTime(const char* caption, int timeEntry);
    void valueChanged(int index) override;
    void update(const QvifTime& record);

    int entry;
    // The rate used for the last split. valueChanged() joins with this one rather than asking
    // again, so the widgets are read with the rate they were filled with.
    int framesPerSecond;
    int defaultFrames = kStartFrames;

private:
    QvtkBlankBox transTime{"TransTime"};
    QvtkNumberField sec{"Sec", 0, kStartSecondsMax, 0, 1};
    QvtkNumberField frame{"Frame", 0, kMaxFrames, 0, 1};
    QvtkListBoxEx transition{"Transition", kTransitions, kTransitionValues};
};

// Runs while the static page is built, before a system report has arrived through onSystem(), so
// the rate taken here is provisional until update() replaces it.
MenuTime::MenuTime(const char* caption, int timeEntry)
    : QvtkSubmenu(caption), entry(timeEntry), framesPerSecond(frameRate()) {
    set(&transTime, &sec, &frame, isBusTransition(entry) ? &transition : nullptr);
    put(transition, 0, Fill::Initial);
}

void MenuTime::valueChanged(int index) {
    QvifTime r;
    if (index == kSecPos || index == kFramePos) {
        // Both fields are read whichever one changed. At 30 frames a second, 2 s and 15 frames
        // give 75; 33 s and 29 frames give 1019 and are capped at 999. In Frame unit the seconds
        // are 0, so the frame field passes through unchanged.
        const int frames = framesPerSecond * sec.intValue() + frame.intValue();
        r.mask = bit(entry);
        r.time[entry] = static_cast<int16_t>(std::min(frames, kMaxFrames));
    } else if (index == kTransitionPos && isBusTransition(entry)) {
        const int k = entry - kFirstBusEntry;
        r.mask = bit(QvifTime::kFirstBusTransitionBit + k);
        r.busTransition[k] = chosen(transition);
    }
    // For a position handled by neither branch, the record goes out as constructed, with no entry
    // filled in.
    send(r);
}

void MenuTime::update(const QvifTime& record) {
    const int t = record.time[entry];
    framesPerSecond = frameRate();
    // The default is one second: 1 s and 0 frames when split, or the bare frame count in Frame
    // unit.
    defaultFrames = framesPerSecond;
    const int fps = framesPerSecond;
    if (frameUnit()) {
        sec.setRange(0, 0, 0);
        frame.setRange(0, kMaxFrames, 0);
        sec.setInitialValue(0);
        frame.setInitialValue(defaultFrames);
        sec.setValue(0);
        frame.setValue(t);
    } else {
        // Ranges are set before values because both depend on the rate. At 30 frames a second they
        // are 0 to 33 and 0 to 29, and a time of 75 becomes 2 s and 15 frames; at 25 the same time
        // is 3 s and 0 frames.
        sec.setRange(0, kMaxFrames / fps, 0);
        frame.setRange(0, fps - 1, 0);
        sec.setInitialValue(defaultFrames / fps);
        frame.setInitialValue(defaultFrames % fps);
        sec.setValue(t / fps);
        frame.setValue(t % fps);
    }
    if (isBusTransition(entry)) transition.selectValue(record.busTransition[entry - kFirstBusEntry]);
    setAllEnabled(*this, true);
    // Has to follow the line that enables everything, or the seconds would be switched on again.
    if (frameUnit()) sec.setEnabled(false);
}

struct TimeEntry {
    const char* caption;
    QvifTime::Entry entry;
};
// Each row carries its own entry, so the rows may be reordered without sending a time to the wrong
// place. The size is fixed: a missing row would leave a null caption and entry 0.
constexpr TimeEntry kEntries[QvifTime::kTimes] = {
    {"BKGD", QvifTime::kBkgd},
    {"Key", QvifTime::kKey},
    {"PinP1", QvifTime::kPinP1},
    {"PinP2", QvifTime::kPinP2},
    {"DSK", QvifTime::kDsk},
    {"AUX1\n  BUS Trans", QvifTime::kAux1BusTrans},
    {"PinP1\n  BUS Trans", QvifTime::kPinP1BusTrans},
    {"PinP2\n  BUS Trans", QvifTime::kPinP2BusTrans},
    {"Effect\n  Dissolve", QvifTime::kEffectDissolve},
    {"FTB", QvifTime::kFtb},
};

template <size_t... I>
std::array<MenuTime, sizeof...(I)> timeMenus(std::index_sequence<I...>) {
    // MenuTime has no default constructor, so the array is filled as it is created, one menu per
    // row.
    return {MenuTime(kEntries[I].caption, kEntries[I].entry)...};
}

struct TimePage {
    TimePage() {
        // The members are complete before this body runs, so the menus exist when they are added.
        for (MenuTime& m : menus) page.add(m);
    }

    QvtkPage page{"TIME"};
    std::array<MenuTime, QvifTime::kTimes> menus = timeMenus(std::make_index_sequence<QvifTime::kTimes>());
    VersionReport version;
};

QvtkDefaultOwnerDraw statusDraw;
TimePage timePage;
TIME timeApp;

void askTime() {
    askAgain<QvifTime>();
    flush();
}

}  // namespace

int TIME::init(int, char**) {
    if (!AppConnection::connect("Time APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("Time", kTimeMenuId, kTimePage);
    timePage.page.set(statusDraw);
    timePage.version.send(kVersionEntry);
    showInStatus<statusDraw, QvifKey, QvifBkgd, QvifBus, QvifXptAssign, QvifUserButtonFunctionList>();
    AppConnection::setCallback<QvifTime>(&TIME::onTime);
    AppConnection::setCallback<QvifSystem>(&TIME::onSystem);
    AppConnection::setCallback<QvifConfig>(&TIME::onConfig);
    AppConnection::setCallback<QvifEvent>(&TIME::onEvent);
    AppConnection::setCallback<QvifKeyEvent>(&TIME::onKeyEvent);
    return 1;
}

void TIME::onTime(const QvifTime& record) {
    statusDraw.update(record);
    // One report holds all the times, so a single request in askTime() refreshes every menu.
    for (MenuTime& m : timePage.menus) m.update(record);
}

// The report asked for here brings the frame rate and the split up to date.
void TIME::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    askTime();
}

void TIME::onConfig(const QvifConfig& record) {
    statusDraw.update(record);
    // Stored before the request, because update() reads the time unit from the shared record when
    // the answer arrives.
    configRecord() = record;
    askTime();
}

void TIME::onEvent(const QvifEvent& event) {
    if (event.pageId == kTimePage) timePage.page.dispatchEvent(event);
}

void TIME::onKeyEvent(const QvifKeyEvent& event) { timePage.page.dispatchKeyEvent(event); }
