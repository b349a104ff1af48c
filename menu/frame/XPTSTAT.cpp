// The crosspoint status page: which signal sits on each of the 24
// crosspoints, and a frame around the one whose panel key is held.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "AppConnection.h"
#include "AppRegister.h"
#include "DialogPaint.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "VersionReport.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_signal_names.h"
#include "qvif_xpt_assign.h"

namespace {

constexpr int kCrosspoints = 24;
constexpr int kColumns = 12;
constexpr int kPanelRows = 3;
constexpr int kVersionEntry = 16;

enum PanelRow { kRowA, kRowB, kRowC };
enum ShiftMode { kShiftOff = 0, kShiftRight = 1, kShiftLeft = 2 };
enum Held : uint8_t { kReleased = 0, kPlain = 1, kShifted = 2 };

using qvif::signalShortName;

// Panel key numbers: row A 100..111, B 200..211, C 300..311.
struct PanelKey {
    int key0;
    PanelRow row;
    // PanelRow indexes pressed in the order A, B, C, while the shift flags have their own order,
    // so each row carries both indices.
    int shiftFlag;  // index into QvifBus::rowShift, which lists rows C, B, A
};
constexpr PanelKey kPanelKeys[kPanelRows] = {
    {100, kRowA, QvifBus::kRowA}, {200, kRowB, QvifBus::kRowB}, {300, kRowC, QvifBus::kRowC}};


// Holds the last reported assignment, the shift flags and the held keys. The setters and key()
// only store; paint() derives the whole picture from that state.
class XptAssignDialog : public QvtkOwnerDraw {
public:
    static constexpr int kStyle = 3;
    XptAssignDialog() : QvtkOwnerDraw(kStyle) {}

    void assign(const QvifXptAssign& record);
    void setRowShift(const QvifBus& bus);
    void setXptShift(uint8_t shift) { xptShift = shift; }
    void key(const QvifKeyEvent& event);
    void paint() override;

private:
    // With shift right the last key of a row (index 11) is the shift key, with shift left the
    // first (index 0); in any other mode no key is.
    bool isShiftKey(int index) const {
        return (shiftMode == kShiftRight && index == kColumns - 1) || (shiftMode == kShiftLeft && index == 0);
    }
    const char* cellText(int xpt) const;
    void paintFrame(QvtkPaint& p) const;

    // Indexed from 0: entries 0 to 11 are the upper block on the page, 12 to 23 the lower one.
    int signal[kCrosspoints] = {};
    int shiftMode = kShiftOff;
    uint8_t xptShift = 0;
    uint8_t rowShift[kPanelRows] = {};
    // Held values by PanelRow and column; non-zero while the key is down.
    uint8_t pressed[kPanelRows][kColumns] = {};
};

void XptAssignDialog::assign(const QvifXptAssign& record) {
    for (int i = 0; i < kCrosspoints; ++i) signal[i] = record.xpt[i];
    shiftMode = record.shift;
}

void XptAssignDialog::setRowShift(const QvifBus& bus) { std::memcpy(rowShift, bus.rowShift, sizeof rowShift); }

// Exactly one of the two shifts on puts the key on the shifted layer.
bool onShiftedLayer(uint8_t a, uint8_t b) { return (a == 1 && b == 0) || (a == 0 && b == 1); }

// The column is the key number less the row's first key: 205 gives 105 for row A, which is out of
// range, then 5 for row B. Numbers that fit no row change nothing.
void XptAssignDialog::key(const QvifKeyEvent& event) {
    if (event.kind != QvifKeyEvent::kPressed && event.kind != QvifKeyEvent::kReleased) return;
    for (const PanelKey& k : kPanelKeys) {
        const int index = event.key - k.key0;
        if (index < 0 || index >= kColumns) continue;
        // A shift key stands for no crosspoint, so pressing it marks nothing.
        if (isShiftKey(index)) return;
        uint8_t& entry = pressed[k.row][index];
        // The layer is chosen at the press and kept while the key is held; a later shift report
        // does not move the frame. A release clears the entry whatever the shifts are by then.
        if (event.kind == QvifKeyEvent::kReleased) entry = kReleased;
        else entry = onShiftedLayer(xptShift, rowShift[k.shiftFlag]) ? kShifted : kPlain;
        return;
    }
}

const char* XptAssignDialog::cellText(int xpt) const {
    // Both layers share the same keys, so with shift right crosspoints 11 and 23 both read SHFT.
    if (isShiftKey(xpt % kColumns)) return "SHFT";
    return signalShortName(signal[xpt]);
}

constexpr double kBlockPitch = 84;
constexpr double kColumnPitch = 58;
constexpr double kDarkGrey = 0.2;
constexpr double kLightGrey = 0.8;

// Draws at most one frame: the lowest held column wins, and the loop ends there.
void XptAssignDialog::paintFrame(QvtkPaint& p) const {
    for (int k = 0; k < kColumns; ++k) {
        if (!pressed[kRowA][k] && !pressed[kRowB][k] && !pressed[kRowC][k]) continue;
        // A plain press in one row outranks shifted presses of the same column in the others, so
        // the frame then goes to the upper block.
        const bool plain = pressed[kRowA][k] == kPlain || pressed[kRowB][k] == kPlain || pressed[kRowC][k] == kPlain;
        const double dy = plain ? 0 : kBlockPitch;
        // Column 0 starts at 76 and column 11 at 714. The frame spans y 324 down to 259 in the
        // upper block, 84 lower in the other.
        const double x = 76 + kColumnPitch * k;
        dialog_paint::highlight(p);
        p.drawRectangle(x, 324 - dy, 3, -65);
        p.drawRectangle(x + kColumnPitch, 324 - dy, 3, -65);
        p.drawRectangle(x, 324 - dy, 58, -3);
        p.drawRectangle(x, 262 - dy, 58, -3);
        return;
    }
}

void XptAssignDialog::paint() {
    using namespace dialog_paint;
    // Must come before the first drawing call, since the numbers below are pixels and this sets up
    // that scale.
    QvtkPaint& p = pixels(*this);

    grey(p, kDarkGrey);
    p.drawRectangle(0, 480, 800, -27);
    p.drawRectangle(0, 0, 800, 6);
    p.drawRectangle(0, 0, 6, 480);
    p.drawRectangle(800, 0, -6, 480);
    grey(p, kLightGrey);
    p.fontAligned(kLeft);
    p.drawString(6, 453, 200, 22, "CROSS POINT ASSIGN");

    // Block 0 shows crosspoints 1 to 12, block 1 shows 13 to 24, shifted down by the block pitch.
    for (int b = 0; b < 2; ++b) {
        const double dy = kBlockPitch * b;
        grey(p, kDarkGrey);
        p.drawRectangle(15, 330 - dy, 770, -7);
        p.drawRectangle(15, 262 - dy, 770, -7);
        p.drawRectangle(15, 330 - dy, 62, -68);
        p.drawRectangle(785, 330 - dy, -12, -68);
        for (int i = 0; i < kColumns; ++i) p.drawRectangle(77 + kColumnPitch * i, 330 - dy, 1, -68);
        for (int i = 0; i < kColumns; ++i) p.drawRectangle(80 + kColumnPitch * i, 292.5 - dy, 52, 1);

        grey(p, kLightGrey);
        p.fontAligned(kLeft);
        p.drawString(26, 298 - dy, 50, 20, "XPT:");
        p.drawString(26, 267.5 - dy, 50, 20, "SIG:");
        p.fontAligned(kCentred);
        for (int i = 0; i < kColumns; ++i) {
            const int xpt = kColumns * b + i;
            // Room for two digits and the terminator; the highest number is 24.
            char number[4];
            std::snprintf(number, sizeof number, "%d", xpt + 1);
            p.drawString(107 + kColumnPitch * i, 298 - dy, 30, 20, number);
            p.drawString(107 + kColumnPitch * i, 267.5 - dy, 60, 20, cellText(xpt));
        }
    }
    // Drawn last, so that the highlight lies over the grey grid lines.
    paintFrame(p);
}

}  // namespace

// The handlers are static because the handler table holds plain function pointers; they reach
// their state through the one xptstat object.
class XPTSTAT : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onXptAssign(const QvifXptAssign& record);
    static void onBus(const QvifBus& record);
    static void onConfig(const QvifConfig& record);
    static void onEvent(const QvifEvent& event);
    static void onKeyEvent(const QvifKeyEvent& event);

    XptAssignDialog dialog;
    QvtkDefaultOwnerDraw status;
    QvtkPage page{"XptAssign"};
    VersionReport version;
};

namespace {

constexpr int kMenuId = 25;
constexpr int kPage = 0;

// Its construction enters the app in the table, through which initApps later calls init.
XPTSTAT xptstat;

}  // namespace

int XPTSTAT::init(int, char**) {
    // Without a connection init ends before the page is registered or a callback set; the result
    // is 1 either way.
    if (!AppConnection::connect("XPTSTAT", "127.0.0.1")) return 1;
    AppConnection::registerPage("XPTASSIGN", kMenuId, kPage);
    xptstat.page.set(xptstat.dialog);
    xptstat.version.send(kVersionEntry);
    AppConnection::setCallback<QvifSystem>(&XPTSTAT::onSystem);
    AppConnection::setCallback<QvifXptAssign>(&XPTSTAT::onXptAssign);
    AppConnection::setCallback<QvifBus>(&XPTSTAT::onBus);
    AppConnection::setCallback<QvifConfig>(&XPTSTAT::onConfig);
    AppConnection::setCallback<QvifEvent>(&XPTSTAT::onEvent);
    AppConnection::setCallback<QvifKeyEvent>(&XPTSTAT::onKeyEvent);
    return 1;
}

void XPTSTAT::onSystem(const QvifSystem& record) { xptstat.status.update(record); }
void XPTSTAT::onXptAssign(const QvifXptAssign& record) {
    xptstat.dialog.assign(record);
}

void XPTSTAT::onBus(const QvifBus& record) {
    xptstat.dialog.setRowShift(record);
}

// This shift and the row shifts arrive in different records; they are stored apart and combined
// only when a key is pressed.
void XPTSTAT::onConfig(const QvifConfig& record) {
    xptstat.dialog.setXptShift(record.xptShift);
}

void XPTSTAT::onEvent(const QvifEvent& event) {
    // The router has already put the local page id in place of the system-wide one, so it compares
    // with kPage.
    if (event.pageId != kPage) return;
    xptstat.page.dispatchEvent(event);
}

void XPTSTAT::onKeyEvent(const QvifKeyEvent& event) {
    xptstat.dialog.key(event);
}
