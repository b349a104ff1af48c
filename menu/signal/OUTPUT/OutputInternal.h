// What the files of the output app share: the channel numbering, the
// run-time state, the requests for the selected output, and the menus and
// steps every output page begins with.
#pragma once

#include <cstdint>
#include <iterator>

#include "AppHelpers.h"
#include "BuiltItems.h"
#include "QvtkListBoxEx.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "SharedRecords.h"
#include "SignalItems.h"
#include "qvif_format.h"
#include "qvif_output.h"
#include "qvif_system.h"

namespace output {

using namespace apphelp;
using namespace signalitems;

inline constexpr int kSdiOutputs = 5;
inline constexpr int kDviOut = 5;
inline constexpr int kFirstSlotOutput = 6;
inline constexpr int kOutputsPerSlot = 2;
inline constexpr int kSlotB = 1;

// The page objects, by the kind of output they show.
enum PageKind : int { kNoPage = 0, kSdiPage, kSlotSdiPage, kAnalogPage, kDviDPage, kDviIPage };

// QvifSystem::slotBoardType values of the output boards.
enum : int { kSdiOutBoard = 5, kAnalogOutBoard = 6, kDaOutBoard = 7, kSdiOutBoardB = 9 };

// QvifOutput mask bits: main block, down-converter block, DVI block.
enum : int { kChannelBit = 0, kAssignSourceBit, kAssignModeBit, kFormat3DBit, kSdiLimitBit };
enum : int { kDcScaleBit = 0, kDcDelayBit, kDcSharpBit };
enum : int { kDviModeBit = 0, kDviSizeBit, kDviScaleBit, kMoveDetectBit };

enum : int { kNormal = 0, kDownConvert = 1, k2xHd = 2 };
enum : int { kDviDigital = 0 };
enum : int { kSizeAuto = 0, kSizeXga = 1 };
inline constexpr int kDviSizes = 13;

// The run-time state that init starts again.
struct OutputState {
    int currentOutput = 0;
    // The page kind the selected output was last shown with: apps earlier
    // in the table store a QvifSystem report before this app sees it.
    int shownKind = kSdiPage;
    // The DVI "Mode" change reads the size it would leave behind from here.
    QvifOutput lastOutputReport{};
};

OutputState& state();

inline const QvifSystem& sys() { return systemRecord(); }
inline bool is3DMode() { return sys().mode3D == 1; }
// The 1080 psf and SD formats have no conversion modes or down converter.
inline bool convertsNothing() { return qvif::is24psfFormat(sys().format) || qvif::isSdFormat(sys().format); }
inline bool isSdHiResolution() { return qvif::isSdFormat(sys().format) && sys().hiResolution == 1; }

int pageKindOf(int channel);
inline bool isSdiKind(int kind) { return kind == kSdiPage || kind == kSlotSdiPage; }
inline bool isDviKind(int kind) { return kind == kDviDPage || kind == kDviIPage; }

// ---- requests ----

QvifOutput outputRequest(int channel);
// The channel alone: the engine reports that output again.
void askOutput();
// One field of the selected output under its bit, with the channel.
void sendOutput(uint32_t QvifOutput::* mask, int fieldBit, uint8_t QvifOutput::* field, int value);

// ---- the menus every page begins with ----

struct ModeItem {
    const char* name;
    int mode;
};
inline constexpr ModeItem kModes[] = {{"Normal", kNormal}, {"Down Convert", kDownConvert}, {"2xHD", k2xHd}};

class MenuOutput : public QvtkSubmenu {
public:
    explicit MenuOutput(int pageKind) : QvtkSubmenu("Output"), kind(pageKind) {
        select.setConfirm(true);
        set(0, select);
        if (isSdiKind(kind)) set(3, sdiLimit);
        sdiLimit.setInitialValue(0);
    }
    void valueChanged(int index) override;
    void show(const QvifOutput& report);

private:
    int kind;
    QvtkListBoxEx select{"Select", kNoItems};
    QvtkListBoxEx sdiLimit{"SDI Limit", kLimiters};
};

class MenuAssign : public QvtkSubmenu {
public:
    explicit MenuAssign(int pageKind) : QvtkSubmenu("Assign"), kind(pageKind) {
        set(0, source);
        if (isSdiKind(kind)) set(1, mode);
        if (isDviKind(kind)) set(1, moveDetect);
        constexpr int kMoveDetect3 = 2;
        moveDetect.setInitialValue(kMoveDetect3);
    }
    void valueChanged(int index) override;
    void show(const QvifOutput& report);

private:
    void showSource(const QvifOutput& report);
    void showModes(const QvifOutput& report);

    int kind;
    QvtkListBoxEx source{"Source", kNoItems};
    QvtkListBoxEx mode{"Mode", kNoItems};
    QvtkListBoxEx moveDetect{"Move Detect", kLevels};
    BuiltItems<std::size(kModes)> modeItems;
};

// ---- pages ----

struct OutputPage {
    OutputPage(const char* title, const char* titlePrefix, int pageKind)
        : page(title), prefix(titlePrefix), kind(pageKind), output(pageKind), assign(pageKind) {
        page.add(output);
        page.add(assign);
    }
    virtual void show(const QvifOutput& report) = 0;

    QvtkPage page;
    const char* prefix;
    int kind;
    MenuOutput output;
    MenuAssign assign;
};

// Title, "Output" and "Assign": what every output page shows first.
void updateCommon(OutputPage& p, const QvifOutput& report);

// The SDI page of that kind, or none.
OutputPage* sdiPage(int kind);
OutputPage& analogPage();
OutputPage& dviDPage();
OutputPage& dviIPage();

}  // namespace output
