// The Chroma Key page ("Chroma Key"): the chroma-key parameters, the
// buttons that start the engine's chroma-key operations, and the sample
// area on the joystick.
#include <algorithm>
#include <cstdint>

#include "AppHelpers.h"
#include "EffectMenus.h"
#include "KeyInternal.h"
#include "QvtkListBoxEx.h"
#include "QvtkMenus.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "qvif_chroma_key.h"
#include "qvif_events.h"
#include "qvif_key.h"

namespace key {
namespace {

using namespace apphelp;

// Turns menu changes and joystick events into QvifChromaKey records, and reports of that record
// into widget contents. Each menu marks the fields it fills in the record's mask, or hands a
// button press to sendOperation. A report passes through showChromaKeyReport, which fills the
// menus and leaves the sample mode and sample area in the shared run state. The joystick works
// from that state and not from the widgets. Fine Tuning depends on the key type and the sample
// mode together, which arrive in two different records.
constexpr int kPhaseLimit = 40;
constexpr int kPhaseStep = 5;
constexpr int kFineTuningLimit = 1000;

constexpr const char* kNarrowItems[] = {"Off", "0.5", "1.0", "1.5", ""};
constexpr const char* kViews[] = {"Composite", "Matte", "Proc.FG", "FG", ""};
// No value table goes with this list, so an item's place is the mode number sent. Fine Tuning has
// to stay last, because the menu accepts a reported mode by comparing it with that one value.
constexpr const char* kSampleModes[] = {
    "Select BG Color", "Clean BG Noise", "Clean FG Noise", "Spill Sponge",  "Spill-",
    "Spill+",          "Matte-",         "Matte+",         "Detail-",       "Detail+",
    "Matte Sponge",    "Make FG Trans",  "Restore Detail", "Fine Tuning",   ""};

class MenuAutoCompute : public QvtkSubmenu {
public:
    static constexpr int kResetPosition = 3;

    MenuAutoCompute() : QvtkSubmenu("Auto\n  Compute") {
        set(0, autoCompute);
        set(kResetPosition, reset);
    }
    // Auto Compute opens the progress dialog before its record goes out; the time-out message
    // follows after 300 timer periods, five minutes at 1000 ms each. A position without a button
    // asks for a fresh report.
    void valueChanged(int pos) override {
        if (pos == 0) return sendOperation(ChromaKeyOperation::AutoCompute);
        if (pos == kResetPosition) return sendOperation(ChromaKeyOperation::Reset);
        askChromaKey();
    }

private:
    QvtkPushButton autoCompute{"Auto Compute"};
    QvtkPushButton reset{"Reset"};
};

class MenuChrKeyAdjust : public QvtkSubmenu {
public:
    MenuChrKeyAdjust() : QvtkSubmenu("Adjust") { set(&narrow, &phase); }
    void valueChanged(int pos) override {
        switch (pos) {
            case 0: return sendField(&QvifChromaKey::mask, kNarrowBit, &QvifChromaKey::narrow, chosen(narrow));
            case 1: return sendField(&QvifChromaKey::mask, kPhaseBit, &QvifChromaKey::phase, valueOf(phase));
            default: return askChromaKey();
        }
    }
    void show(const QvifChromaKey& record, Fill how) {
        put(narrow, record.narrow, how);
        put(phase, record.phase, how);
    }

private:
    QvtkListBoxEx narrow{"Narrow", kNarrowItems};
    QvtkNumberField phase{"Phase", -kPhaseLimit, kPhaseLimit, 1, kPhaseStep};
};

class MenuSample1 : public QvtkSubmenu {
public:
    static constexpr int kUndoPosition = 3;

    MenuSample1() : QvtkSubmenu("Sample") {
        set(&view, &mode);
        set(kUndoPosition, undo);
    }
    void valueChanged(int pos) override;
    void show(const QvifChromaKey& record, Fill how) {
        put(view, record.view, how);
        // A mode this page does not know leaves the list as it was.
        if (record.sampleMode <= QvifChromaKey::kSampleFineTuning) put(mode, record.sampleMode, how);
    }

private:
    QvtkListBoxEx view{"View", kViews};
    QvtkListBoxEx mode{"Mode", kSampleModes};
    QvtkPushButton undo{"Undo"};
};

void MenuSample1::valueChanged(int pos) {
    // Undo is the one operation whose record leaves the fine-tuning offsets unmarked.
    if (pos == kUndoPosition) return sendOperation(ChromaKeyOperation::Undo);
    if (pos == 0) return sendField(&QvifChromaKey::mask, kViewBit, &QvifChromaKey::view, chosen(view));
    if (pos != 1) return askChromaKey();
    QvifChromaKey r;
    r.mask = bit(kSampleModeBit);
    r.sampleMode = chosen(mode);
    // Choosing Spill- marks bits 3 to 6, the mode and three zeroed offsets; choosing Fine Tuning
    // marks bit 3 alone. zeroFineTuning adds to the mask, so the mode bit is assigned before it;
    // an assignment afterwards would drop the offsets.
    if (r.sampleMode != QvifChromaKey::kSampleFineTuning) zeroFineTuning(r);
    send(r);
}

class MenuFineTuning : public QvtkSubmenu {
public:
    MenuFineTuning() : QvtkSubmenu("Fine Tuning") { set(&spill, &trans, &detail); }
    void valueChanged(int pos) override {
        switch (pos) {
            case 0: return sendField(&QvifChromaKey::mask, kSpillBit, &QvifChromaKey::spill, valueOf(spill));
            case 1: return sendField(&QvifChromaKey::mask, kTransBit, &QvifChromaKey::trans, valueOf(trans));
            case 2: return sendField(&QvifChromaKey::mask, kDetailBit, &QvifChromaKey::detail, valueOf(detail));
            default: return askChromaKey();
        }
    }
    void show(const QvifChromaKey& record, Fill how) {
        put(spill, record.spill, how);
        put(trans, record.trans, how);
        put(detail, record.detail, how);
    }

private:
    QvtkNumberField spill{"Spill", -kFineTuningLimit, kFineTuningLimit, 0, 1};
    QvtkNumberField trans{"Trans", -kFineTuningLimit, kFineTuningLimit, 0, 1};
    QvtkNumberField detail{"Detail", -kFineTuningLimit, kFineTuningLimit, 0, 1};
};

struct ChromaKeyPage {
    ChromaKeyPage();
    void show(const QvifChromaKey& record, Fill how) {
        adjust.show(record, how);
        sample.show(record, how);
        fineTuning.show(record, how);
    }
    // The joystick on the open page and the page's opening and closing.
    void steer(const QvifEvent& event) const;

    QvtkPage page{"Chroma Key"};
    MenuAutoCompute autoCompute;
    MenuChrKeyAdjust adjust;
    MenuSample1 sample;
    MenuFineTuning fineTuning;
};

ChromaKeyPage::ChromaKeyPage() {
    QvifChromaKey initial;
    show(initial, Fill::Initial);
    page.add(autoCompute);
    page.add(adjust);
    page.add(sample);
    page.add(fineTuning);
}

// Sums stop at the ends of the record's 16-bit unsigned fields.
uint16_t areaSum(int a, int b) { return saturated<uint16_t>(a + b); }

// One mask bit stands for all four numbers, so a caller that changes only the size must pass the
// current position too, and the other way round.
void sendSampleArea(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    QvifChromaKey r;
    r.mask = bit(kSampleAreaBit);
    r.sampleArea[QvifChromaKey::kAreaX] = x;
    r.sampleArea[QvifChromaKey::kAreaY] = y;
    r.sampleArea[QvifChromaKey::kAreaWidth] = width;
    r.sampleArea[QvifChromaKey::kAreaHeight] = height;
    send(r);
}

void sendCursor(uint8_t cursor) {
    QvifChromaKey r;
    r.mask = bit(kCursorBit);
    r.cursor = cursor;
    send(r);
}

void ChromaKeyPage::steer(const QvifEvent& event) const {
    // Closing is handled ahead of the key type test, so cursor 0 is sent even if the key type has
    // left Chroma while the page was open.
    if (event.kind == QvifEvent::kPageClosed) {
        sendCursor(0);
        return flush();
    }
    if (state().cachedKeyType != QvifKey::kChroma) return;
    const uint16_t* area = state().sampleArea;
    const uint16_t x = area[QvifChromaKey::kAreaX], y = area[QvifChromaKey::kAreaY];
    const uint16_t w = area[QvifChromaKey::kAreaWidth], h = area[QvifChromaKey::kAreaHeight];
    if (effects::isJoystick(event, QvifEvent::kFunctionKey)) {
        // No menu button starts Sample; this key does, with the same dialog and time-out as Auto
        // Compute.
        sendOperation(ChromaKeyOperation::Sample);
    } else if (effects::isJoystick(event, QvifEvent::kReset)) {
        // Reset restores only the default width and height; the area keeps its position.
        QvifChromaKey defaults;
        setChromaKeyDefaults(defaults);
        sendSampleArea(x, y, defaults.sampleArea[QvifChromaKey::kAreaWidth],
                       defaults.sampleArea[QvifChromaKey::kAreaHeight]);
    } else if (effects::isJoystick(event, QvifEvent::kEncoder)) {
        // One encoder value is added to both sizes, and each stops at its limit by itself: 100 by
        // 40 turned by -60 becomes 40 by 0.
        sendSampleArea(x, y, areaSum(w, event.value), areaSum(h, event.value));
    } else if (event.kind == QvifEvent::kJoystickMove) {
        // The sample area moves down for a positive vertical movement.
        sendSampleArea(areaSum(x, event.code), areaSum(y, event.value), w, h);
    } else if (event.kind == QvifEvent::kPageOpened) {
        sendCursor(1);
    } else {
        return;
    }
    flush();
}

ChromaKeyPage chromaKeyMenus;

}  // namespace

QvtkPage& chromaKeyPage() { return chromaKeyMenus.page; }

// The key type comes as an argument because KEY::onKey updates cachedKeyType only after this call.
// The sample mode is the one from the last chroma-key report.
void enableChromaKey(uint8_t keyType) {
    const bool chroma = keyType == QvifKey::kChroma;
    setAllEnabled(chromaKeyMenus.autoCompute, chroma);
    setAllEnabled(chromaKeyMenus.adjust, chroma);
    setAllEnabled(chromaKeyMenus.sample, chroma);
    setAllEnabled(chromaKeyMenus.fineTuning, chroma && state().cachedSampleMode == QvifChromaKey::kSampleFineTuning);
}

// Applies the Fine Tuning rule of enableChromaKey from the other side: here the mode is new and
// the key type cached. As each report brings its own new value to the rule, the order in which the
// two records arrive does not matter.
void showChromaKeyReport(const QvifChromaKey& record) {
    chromaKeyMenus.show(record, Fill::Report);
    state().cachedSampleMode = record.sampleMode;
    setAllEnabled(chromaKeyMenus.fineTuning, state().cachedKeyType == QvifKey::kChroma &&
                                                 record.sampleMode == QvifChromaKey::kSampleFineTuning);
    // The joystick's next move, resize or reset starts from this copy.
    std::copy(std::begin(record.sampleArea), std::end(record.sampleArea), state().sampleArea);
}

void steerChromaKeyPage(const QvifEvent& event) { chromaKeyMenus.steer(event); }

}  // namespace key
