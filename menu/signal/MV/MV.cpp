// The crosspoint assignment and multi-view app: the "XPT" page puts a signal
// on each of the 24 crosspoint buttons and sets the crosspoint shift and
// switching timing; the "MV" page lays out the multi-view monitor.
//
// The signal lists are rebuilt from the signal tables on every report: the
// crosspoint lists never offer "Lrmark", and in 3D mode the multi-view lists
// leave out the second input of each input pair.
#include <cstdint>
#include <iterator>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "BuiltItems.h"
#include "QvifConnection.h"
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
#include "qvif_key.h"
#include "qvif_multi_view.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"
#include "signal_ids.h"

class MV : public AppRegister {
public:
    static constexpr int kXptSignals = 30;
    static constexpr int kMvSignals = 32;

    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onXptAssign(const QvifXptAssign& record);
    static void onMultiView(const QvifMultiView& record);
    static void onEvent(const QvifEvent& event);

    // The items of every crosspoint list and of every multi-view position
    // list, closed by "", with the signal id of each item. Rebuilt in place:
    // the lists keep pointing at them.
    static const char* xptItems[kXptSignals + 1];
    static int xptValues[kXptSignals];
    static const char* mvItems[kMvSignals + 1];
    static int mvValues[kMvSignals];
};

const char* MV::xptItems[kXptSignals + 1] = {""};
int MV::xptValues[kXptSignals] = {};
const char* MV::mvItems[kMvSignals + 1] = {""};
int MV::mvValues[kMvSignals] = {};

namespace {

using namespace apphelp;

constexpr int kVersionEntry = 10;
constexpr int kXptMenuId = 16;
constexpr int kMvMenuId = 17;
constexpr int kXptPage = 0;
constexpr int kMvPage = 1;
constexpr int kListsPerMenu = 4;

// QvifXptAssign bits after the 24 buttons; QvifMultiView bits after the 16
// positions.
enum : int { kShiftBit = 24, kShiftLockBit, kTimingBit };
enum : int {
    kSplitBit = 16, kFrameBit, kCharacterBit, kLabelBit, kTallyBit, kLevelMeterBit, kInputStatusBit, kMarkerBit,
    kMarkerSizeBit, kPgm3DBit, kPvw3DBit, kPvwOut3DBit
};

bool is3DMode() { return systemRecord().mode3D == 1; }

// The second input of each input pair, which 3D mode pairs with the first.
bool isSecondOfPair(int id) {
    constexpr int kSecond[] = {kSignalSdiIn1 + 1, kSignalSdiIn1 + 3, kSignalSdiIn1 + 5,
                               kSignalSdiIn1 + 7, kSignalInA2,       kSignalInB2};
    for (int s : kSecond)
        if (s == id) return true;
    return false;
}

// Fills items and values from the table in order, leaving out what `skip`
// says, and closes the items.
template <size_t N, class Skip>
void buildSignalList(const SignalTable& table, const char* (&items)[N + 1], int (&values)[N], Skip skip) {
    size_t count = 0;
    for (int i = 0; i < table.size() && count < N; ++i) {
        const int id = table.idAt(i);
        if (skip(id)) continue;
        items[count] = table.nameAt(i);
        values[count] = id;
        ++count;
    }
    items[count] = "";
}

void buildXptSignalList() {
    buildSignalList<MV::kXptSignals>(xptSignalTable, MV::xptItems, MV::xptValues,
                                     [](int id) { return id == kSignalLrmark; });
}

void buildMvSignalList() {
    const bool pairsLeftOut = is3DMode();
    buildSignalList<MV::kMvSignals>(mvSignalTable, MV::mvItems, MV::mvValues,
                                    [&](int id) { return pairsLeftOut && isSecondOfPair(id); });
}

// ---- the signal menus: four signal lists each ----

constexpr int kXptDefaultSignals[QvifXptAssign::kButtons] = {
    kSignalBlack,   kSignalSdiIn1,   kSignalSdiIn1 + 1, kSignalSdiIn1 + 2, kSignalSdiIn1 + 3, kSignalSdiIn1 + 4,
    kSignalSdiIn1 + 5, kSignalSdiIn1 + 6, kSignalSdiIn1 + 7, kSignalDviIn, kSignalInA1,       kSignalNone,
    kSignalInA2,    kSignalInB1,     kSignalInB2,       kSignalCbar,       kSignalCbgd1,      kSignalStill1V,
    kSignalStill2V, kSignalNone,     kSignalKeyOut,     kSignalCln,        kSignalNone,       kSignalNone};

constexpr int kMvDefaultSignals[QvifMultiView::kPositions] = {
    kSignalPgm,        kSignalPvw,        kSignalSdiIn1,     kSignalSdiIn1 + 1, kSignalSdiIn1 + 2, kSignalSdiIn1 + 3,
    kSignalSdiIn1 + 4, kSignalSdiIn1 + 5, kSignalSdiIn1 + 6, kSignalSdiIn1 + 7, kSignalDviIn,      kSignalStill1V,
    kSignalStill2V,    kSignalClip1V,     kSignalClip2V,     kSignalAux1};

constexpr const char* kXptListCaptions[QvifXptAssign::kButtons] = {
    "XPT1Signal",  "XPT2Signal",  "XPT3Signal",  "XPT4Signal",  "XPT5Signal",  "XPT6Signal",
    "XPT7Signal",  "XPT8Signal",  "XPT9Signal",  "XPT10Signal", "XPT11Signal", "XPT12Signal",
    "XPT13Signal", "XPT14Signal", "XPT15Signal", "XPT16Signal", "XPT17Signal", "XPT18Signal",
    "XPT19Signal", "XPT20Signal", "XPT21Signal", "XPT22Signal", "XPT23Signal", "XPT24Signal"};

constexpr const char* kMvListCaptions[QvifMultiView::kPositions] = {
    "Pos1Signal", "Pos2Signal",  "Pos3Signal",  "Pos4Signal",  "Pos5Signal",  "Pos6Signal",  "Pos7Signal",  "Pos8Signal",
    "Pos9Signal", "Pos10Signal", "Pos11Signal", "Pos12Signal", "Pos13Signal", "Pos14Signal", "Pos15Signal", "Pos16Signal"};

// Element 4 x index + p of the record's signal array is at position p of the
// menu of that index, under the bit of the same number.
template <class Record, size_t Count, uint8_t (Record::*Signals)[Count]>
class SignalMenu : public QvtkSubmenu {
public:
    SignalMenu(const char* caption, const char* const (&listCaptions)[Count], const int (&defaultTable)[Count], int menuIndex)
        : QvtkSubmenu(caption),
          index(menuIndex),
          lists{{captionOf(listCaptions, 0), kNoItems},
                {captionOf(listCaptions, 1), kNoItems},
                {captionOf(listCaptions, 2), kNoItems},
                {captionOf(listCaptions, 3), kNoItems}} {
        for (int k = 0; k < kListsPerMenu; ++k) {
            defaults[k] = element(k) < Count ? defaultTable[element(k)] : 0;
            set(k, lists[k]);
        }
    }

    void valueChanged(int pos) override {
        if (pos < 0 || pos >= kListsPerMenu || element(pos) >= Count) return askAgain<Record>();
        const QvtkListBoxEx& list = lists[pos];
        // Nothing is on offer before the first report: no signal to send.
        if (list.itemCount() == 0) return;
        Record r;
        r.mask = bit(int(element(pos)));
        (r.*Signals)[element(pos)] = chosen(list);
        send(r);
    }

    void show(const Record& report, const char* const* items, const int* values) {
        for (int k = 0; k < kListsPerMenu && element(k) < Count; ++k) {
            lists[k].setItems(items, values);
            showValues(lists[k], defaults[k], (report.*Signals)[element(k)]);
        }
    }

private:
    size_t element(int pos) const { return size_t(kListsPerMenu * index + pos); }
    const char* captionOf(const char* const (&captions)[Count], int pos) const {
        return element(pos) < Count ? captions[element(pos)] : "";
    }

    int index;
    int defaults[kListsPerMenu] = {};
    QvtkListBoxEx lists[kListsPerMenu];
};

class MenuXptAssign : public SignalMenu<QvifXptAssign, QvifXptAssign::kButtons, &QvifXptAssign::xpt> {
public:
    MenuXptAssign(const char* caption, int menuIndex)
        : SignalMenu(caption, kXptListCaptions, kXptDefaultSignals, menuIndex) {}
};

class MenuMvPattern : public SignalMenu<QvifMultiView, QvifMultiView::kPositions, &QvifMultiView::position> {
public:
    MenuMvPattern(const char* caption, int menuIndex)
        : SignalMenu(caption, kMvListCaptions, kMvDefaultSignals, menuIndex) {}
};

// ---- the XPT page ----

constexpr const char* kShifts[] = {"Off", "Right", "Left", ""};
constexpr const char* kTimings[] = {"Any", "Field1", "Field2", ""};

class MenuXptShift : public QvtkSubmenu {
public:
    MenuXptShift() : QvtkSubmenu("XPT Setting") {
        set(&shift, &shiftLock);
        shift.setInitialValue(0);
        shiftLock.setInitialValue(0);
    }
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

constexpr int kXptAssignMenus = 6;
constexpr const char* kXptAssignCaptions[kXptAssignMenus] = {"XPT Assign\n1/6", "XPT Assign\n2/6",
                                                              "XPT Assign\n3/6", "XPT Assign\n4/6",
                                                              "XPT Assign\n5/6", "XPT Assign\n6/6"};

struct XptPage {
    XptPage() {
        for (MenuXptAssign& m : assign) page.add(m);
        page.add(shift);
        page.add(switching);
    }

    QvtkPage page{"XPT"};
    MenuXptAssign assign[kXptAssignMenus]{{kXptAssignCaptions[0], 0}, {kXptAssignCaptions[1], 1},
                                          {kXptAssignCaptions[2], 2}, {kXptAssignCaptions[3], 3},
                                          {kXptAssignCaptions[4], 4}, {kXptAssignCaptions[5], 5}};
    MenuXptShift shift;
    MenuXptSwitch switching;
};

// ---- the multi-view page ----

constexpr const char* kSplits[] = {"4Split",    "5-aSplit",  "5-bSplit", "6-aSplit", "6-bSplit",
                                   "9Split",    "10-aSplit", "10-bSplit", "16Split", ""};
constexpr const char* kLevels[] = {"LUM 0%", "LUM25%", "LUM50%", "LUM75%", "LUM100%", "Off", ""};
constexpr int kLevelValues[] = {1, 2, 3, 4, 5, 0};
constexpr const char* kTallies[] = {"Red", "Red+Green", "Off", ""};
constexpr int kTallyValues[] = {1, 2, 0};
constexpr const char* kMarkers[] = {"4:3", "16:9", "Off", ""};
constexpr int kMarkerValues[] = {1, 2, 0};
constexpr const char* kMarkerSizes[] = {"80%", "81%", "82%", "83%", "84%", "85%", "86%", "87%", "88%", "89%", "90%",
                                        "91%", "92%", "93%", "94%", "95%", "96%", "97%", "98%", "99%", "100%", ""};
constexpr int kMarkerSizeValues[] = {80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90,
                                     91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
static_assert(std::size(kMarkerSizes) == std::size(kMarkerSizeValues) + 1);
constexpr const char* kMonitorAids[] = {"Off", "Lum", "Red", "Green", "Blue", "Prllx", "Grid", ""};

constexpr int kMarkerOff = 0;

class MenuMvSplit : public QvtkSubmenu {
public:
    MenuMvSplit() : QvtkSubmenu("MV Split") {
        constexpr int k9Split = 5;
        set(&split);
        split.setInitialValue(k9Split);
    }
    void valueChanged(int index) override {
        if (index != 0) return askAgain<QvifMultiView>();
        sendField(&QvifMultiView::mask, kSplitBit, &QvifMultiView::split, chosen(split));
    }
    void show(const QvifMultiView& report) { split.selectValue(report.split); }

private:
    QvtkListBoxEx split{"Split", kSplits};
};

class MenuMvFrame : public QvtkSubmenu {
public:
    MenuMvFrame() : QvtkSubmenu("MV Frame") {
        constexpr int kLum75 = 3;
        constexpr int kRedGreen = 1;
        set(&frame, &character, &label, &tally);
        frame.setInitialValue(kLum75);
        character.setInitialValue(kLum75);
        label.setInitialValue(1);
        tally.setInitialValue(kRedGreen);
    }
    void valueChanged(int index) override {
        switch (index) {
            case 0: return sendField(&QvifMultiView::mask, kFrameBit, &QvifMultiView::frame, chosen(frame));
            case 1: return sendField(&QvifMultiView::mask, kCharacterBit, &QvifMultiView::character, chosen(character));
            case 2: return sendField(&QvifMultiView::mask, kLabelBit, &QvifMultiView::label, stateOf(label));
            case 3: return sendField(&QvifMultiView::mask, kTallyBit, &QvifMultiView::tally, chosen(tally));
            default: return askAgain<QvifMultiView>();
        }
    }
    void show(const QvifMultiView& report) {
        frame.selectValue(report.frame);
        character.selectValue(report.character);
        label.setValue(report.label);
        tally.selectValue(report.tally);
    }

private:
    QvtkListBoxEx frame{"Frame", kLevels, kLevelValues};
    QvtkListBoxEx character{"Character", kLevels, kLevelValues};
    QvtkCheckBox label{"Label"};
    QvtkListBoxEx tally{"Tally", kTallies, kTallyValues};
};

class MenuDisplay : public QvtkSubmenu {
public:
    MenuDisplay() : QvtkSubmenu("Display") {
        constexpr int kOff = 2;
        constexpr int k95 = 15;
        set(&levelMeter, &inputStatus, &marker, &markerSize);
        levelMeter.setInitialValue(0);
        inputStatus.setInitialValue(1);
        marker.setInitialValue(kOff);
        markerSize.setInitialValue(k95);
    }
    void valueChanged(int index) override {
        switch (index) {
            case 0: return sendField(&QvifMultiView::mask, kLevelMeterBit, &QvifMultiView::levelMeter, stateOf(levelMeter));
            case 1:
                return sendField(&QvifMultiView::mask, kInputStatusBit, &QvifMultiView::inputStatus, stateOf(inputStatus));
            case 2: return sendField(&QvifMultiView::mask, kMarkerBit, &QvifMultiView::marker, chosen(marker));
            case 3: return sendField(&QvifMultiView::mask, kMarkerSizeBit, &QvifMultiView::markerSize, chosen(markerSize));
            default: return askAgain<QvifMultiView>();
        }
    }
    void show(const QvifMultiView& report) {
        levelMeter.setValue(report.levelMeter);
        inputStatus.setValue(report.inputStatus);
        marker.selectValue(report.marker);
        markerSize.selectValue(report.markerSize);
        setAllEnabled(*this, true);
        markerSize.setEnabled(report.marker != kMarkerOff);
    }

private:
    QvtkCheckBox levelMeter{"Level Meter"};
    QvtkCheckBox inputStatus{"Input Status"};
    QvtkListBoxEx marker{"Marker", kMarkers, kMarkerValues};
    QvtkListBoxEx markerSize{"Marker Size", kMarkerSizes, kMarkerSizeValues};
};

// Keeps the operator's last choice: the reports do not set these widgets.
class Menu3DMonitor : public QvtkSubmenu {
public:
    Menu3DMonitor() : QvtkSubmenu("3D Monitor") {
        set(&pgm, &pvw, &pvwOut);
        pgm.setInitialValue(0);
        pvw.setInitialValue(0);
        pvwOut.setInitialValue(0);
    }
    void valueChanged(int index) override {
        switch (index) {
            case 0: return sendField(&QvifMultiView::mask, kPgm3DBit, &QvifMultiView::pgm3D, chosen(pgm));
            case 1: return sendField(&QvifMultiView::mask, kPvw3DBit, &QvifMultiView::pvw3D, chosen(pvw));
            case 2: return sendField(&QvifMultiView::mask, kPvwOut3DBit, &QvifMultiView::pvwOut3D, stateOf(pvwOut));
            default: return askAgain<QvifMultiView>();
        }
    }

private:
    QvtkListBoxEx pgm{"PGM", kMonitorAids};
    QvtkListBoxEx pvw{"PVW", kMonitorAids};
    QvtkCheckBox pvwOut{"PVW OUT"};
};

constexpr int kMvPatternMenus = 4;
constexpr const char* kMvPatternCaptions[kMvPatternMenus] = {"MV Pattern\n1/4", "MV Pattern\n2/4",
                                                             "MV Pattern\n3/4", "MV Pattern\n4/4"};

struct MultiViewPage {
    MultiViewPage() {
        page.add(split);
        for (MenuMvPattern& m : patterns) page.add(m);
        page.add(frame);
        page.add(display);
        page.add(monitor3D);
    }

    QvtkPage page{"Multi View Display"};
    MenuMvSplit split;
    MenuMvPattern patterns[kMvPatternMenus]{{kMvPatternCaptions[0], 0}, {kMvPatternCaptions[1], 1},
                                            {kMvPatternCaptions[2], 2}, {kMvPatternCaptions[3], 3}};
    MenuMvFrame frame;
    MenuDisplay display;
    Menu3DMonitor monitor3D;
};

MV mv;
XptPage xptPage;
MultiViewPage multiViewPage;
QvtkDefaultOwnerDraw statusDraw;
VersionReport version;

}  // namespace

int MV::init(int, char**) {
    if (!AppConnection::connect("MV APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("XPT", kXptMenuId, kXptPage);
    AppConnection::registerPage("MV", kMvMenuId, kMvPage);
    xptPage.page.set(statusDraw);
    multiViewPage.page.set(statusDraw);
    version.send(kVersionEntry);
    showInStatus<statusDraw, QvifKey, QvifBkgd, QvifTime, QvifConfig, QvifBus, QvifUserButtonFunctionList>();
    AppConnection::setCallback<QvifSystem>(&MV::onSystem);
    AppConnection::setCallback<QvifXptAssign>(&MV::onXptAssign);
    AppConnection::setCallback<QvifMultiView>(&MV::onMultiView);
    AppConnection::setCallback<QvifEvent>(&MV::onEvent);
    return 1;
}

// The multi-view lists follow a change of 3D mode when the record asked
// for here arrives.
void MV::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    askAgain<QvifXptAssign>();
    askAgain<QvifMultiView>();
    flush();
}

void MV::onXptAssign(const QvifXptAssign& record) {
    statusDraw.update(record);
    buildXptSignalList();
    for (MenuXptAssign& m : xptPage.assign) m.show(record, xptItems, xptValues);
    xptPage.shift.show(record);
    xptPage.switching.show(record);
}

void MV::onMultiView(const QvifMultiView& record) {
    MultiViewPage& p = multiViewPage;
    p.split.show(record);
    buildMvSignalList();
    for (MenuMvPattern& m : p.patterns) m.show(record, mvItems, mvValues);
    p.frame.show(record);
    p.display.show(record);
}

void MV::onEvent(const QvifEvent& event) {
    if (event.pageId == kXptPage) return xptPage.page.dispatchEvent(event);
    if (event.pageId == kMvPage) multiViewPage.page.dispatchEvent(event);
}
