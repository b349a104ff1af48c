// The "MV" page: the multi-view monitor's split, the signal in each
// position, the frames and labels, the display aids and the 3D monitor.
#include <iterator>

#include "MvInternal.h"
#include "QvtkWidget.h"
#include "signal_ids.h"

namespace mv {
namespace {

// QvifMultiView bits after the 16 positions.
enum : int {
    // Only the first bit is given and the rest count up from it, ending with kPvwOut3DBit at 27.
    // Inserting or reordering a name shifts each bit after it, and requests would then mark the
    // wrong field.
    kSplitBit = 16, kFrameBit, kCharacterBit, kLabelBit, kTallyBit, kLevelMeterBit, kInputStatusBit, kMarkerBit,
    kMarkerSizeBit, kPgm3DBit, kPvw3DBit, kPvwOut3DBit
};

// Indexed by position, like kMvListCaptions, so entry 0 belongs to "Pos1Signal" and entry 15 to
// "Pos16Signal".
constexpr int kMvDefaultSignals[QvifMultiView::kPositions] = {
    kSignalPgm,        kSignalPvw,        kSignalSdiIn1,     kSignalSdiIn1 + 1, kSignalSdiIn1 + 2, kSignalSdiIn1 + 3,
    kSignalSdiIn1 + 4, kSignalSdiIn1 + 5, kSignalSdiIn1 + 6, kSignalSdiIn1 + 7, kSignalDviIn,      kSignalStill1V,
    kSignalStill2V,    kSignalClip1V,     kSignalClip2V,     kSignalAux1};

constexpr const char* kMvListCaptions[QvifMultiView::kPositions] = {
    "Pos1Signal", "Pos2Signal",  "Pos3Signal",  "Pos4Signal",  "Pos5Signal",  "Pos6Signal",  "Pos7Signal",  "Pos8Signal",
    "Pos9Signal", "Pos10Signal", "Pos11Signal", "Pos12Signal", "Pos13Signal", "Pos14Signal", "Pos15Signal", "Pos16Signal"};

// Every instance receives the full tables for all 16 positions; only the caption and menuIndex
// tell the four menus apart.
class MenuMvPattern : public SignalMenu<QvifMultiView, QvifMultiView::kPositions, &QvifMultiView::position> {
public:
    MenuMvPattern(const char* caption, int menuIndex)
        : SignalMenu(caption, kMvListCaptions, kMvDefaultSignals, menuIndex) {}
};

// This list has no value table, so the record's split number is the item position: "9Split" is 5.
// Reordering the names would change what is sent.
constexpr const char* kSplits[] = {"4Split",    "5-aSplit",  "5-bSplit", "6-aSplit", "6-bSplit",
                                   "9Split",    "10-aSplit", "10-bSplit", "16Split", ""};
constexpr const char* kLevels[] = {"LUM 0%", "LUM25%", "LUM50%", "LUM75%", "LUM100%", "Off", ""};
// Values pair with kLevels by position, leaving out the closing "". "Off" stands last in the list
// but has value 0, while "LUM 0%" stands first with value 1, so position and value differ
// throughout.
constexpr int kLevelValues[] = {1, 2, 3, 4, 5, 0};
constexpr const char* kTallies[] = {"Red", "Red+Green", "Off", ""};
// As with the levels, "Off" is drawn last but has value 0; "Red+Green" is position 1 and value 2.
constexpr int kTallyValues[] = {1, 2, 0};
constexpr const char* kMarkers[] = {"4:3", "16:9", "Off", ""};
constexpr int kMarkerValues[] = {1, 2, 0};
constexpr const char* kMarkerSizes[] = {"80%", "81%", "82%", "83%", "84%", "85%", "86%", "87%", "88%", "89%", "90%",
                                        "91%", "92%", "93%", "94%", "95%", "96%", "97%", "98%", "99%", "100%", ""};
constexpr int kMarkerSizeValues[] = {80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90,
                                     91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
// The names have one entry more than the values, the closing "", so 22 names go with 21 values. A
// size added to only one of the tables stops the build here.
static_assert(std::size(kMarkerSizes) == std::size(kMarkerSizeValues) + 1);
constexpr const char* kMonitorAids[] = {"Off", "Lum", "Red", "Green", "Blue", "Prllx", "Grid", ""};

// This is the marker value as reported, not the list position; "Off" is at position 2 in kMarkers.
constexpr int kMarkerOff = 0;

class MenuMvSplit : public QvtkSubmenu {
public:
    MenuMvSplit() : QvtkSubmenu("MV Split") {
        // Position in kSplits, which for this list is also the value.
        constexpr int k9Split = 5;
        set(&split);
        split.setInitialValue(k9Split);
    }
    void valueChanged(int index) override {
        // Split is the only widget, at position 0; any other index just requests the record again.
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
        // Initial values are list positions, not record values: position 3 is "LUM75%", whose
        // value is 4, and position 1 is "Red+Green", whose value is 2. show() selects by value
        // instead, so the two kinds of number must not be mixed.
        constexpr int kLum75 = 3;
        constexpr int kRedGreen = 1;
        set(&frame, &character, &label, &tally);
        frame.setInitialValue(kLum75);
        character.setInitialValue(kLum75);
        label.setInitialValue(1);
        tally.setInitialValue(kRedGreen);
    }
    // The cases follow the order of set() in the constructor. Each request carries one field and
    // its mask bit, so frame and character keep separate levels although they share the same
    // tables.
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
        // Both are positions again: 2 is "Off" in kMarkers, and 15 is "95%" in kMarkerSizes, which
        // starts at 80% and rises in steps of one.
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
        // Everything is enabled first and the marker size narrowed afterwards; in the opposite
        // order the size would end up enabled even with the marker off.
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
    // PGM and PVW use kMonitorAids without a value table, so the item position goes out as the
    // value: "Grid" is 6. The default branch still asks for the record, which refreshes the page's
    // other menus.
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

// The page and menus are members, so all of them are constructed before the body adds the menus to
// the page. Inside this struct "page" means the QvtkPage member; outside it, the global
// MultiViewPage.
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
    // Each caption goes with its own menuIndex: "1/4" with 0, up to "4/4" with 3. Giving two menus
    // the same index would make them stand for the same share of the positions.
    MenuMvPattern patterns[kMvPatternMenus]{{kMvPatternCaptions[0], 0}, {kMvPatternCaptions[1], 1},
                                            {kMvPatternCaptions[2], 2}, {kMvPatternCaptions[3], 3}};
    MenuMvFrame frame;
    MenuDisplay display;
    Menu3DMonitor monitor3D;
};

MultiViewPage page;

}  // namespace

QvtkPage& multiViewPage() { return page.page; }

// The caller rebuilds items and values before this call, and the pattern menus take both together
// because entry n of one names entry n of the other. The 3D monitor menu is left out, so a report
// leaves its widgets as the operator set them.
void showMultiViewReport(const QvifMultiView& report, const char* const* items, const int* values) {
    MultiViewPage& p = page;
    p.split.show(report);
    for (MenuMvPattern& m : p.patterns) m.show(report, items, values);
    p.frame.show(report);
    p.display.show(report);
}

}  // namespace mv
