// For tests of menu apps on the in-process engine: start the linked apps as
// menuapp's main does, and find what they registered and drew.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AppRegister.h"
#include "Harness.h"
#include "MenuApp.h"
#include "QvifConnection.h"
#include "QvtkAsBuilt.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkPaint.h"
#include "SharedRecords.h"
#include "qvif_events.h"
#include "qvif_system.h"

namespace menuapp_test {

// As a fresh menuapp process starts: every page and widget as the program
// built it (before any init) and the shared records at their start; then
// connects to the harness's engine, runs every linked app's init in table
// order and installs the frame's dispatchers; the engine's connect reports
// wait. Use inside ASSERT_NO_FATAL_FAILURE.
inline void initAppsOn(qv::Harness& harness) {
    qvtk::restoreAsBuilt();
    resetSharedRecords();
    ASSERT_TRUE(harness.connect());
    static char program[] = "menuapp";
    char* argv[] = {program, nullptr};
    initApps(1, argv);
    installDispatchers(QvifConnection::instance());
}

// As menuapp starts: the apps' init, then the engine's connect reports.
inline void startApps(qv::Harness& harness) {
    ASSERT_NO_FATAL_FAILURE(initAppsOn(harness));
    harness.start();
}

// `calls` calls of the timer handler of the app at table index `app` (the
// one app a test links is at 0), each as the frame makes it once the app's
// period has passed: with that app as the current one.
inline void runAppTimer(int calls, int app = 0) {
    AppRegister::current = app;
    for (int i = 0; i < calls; ++i) AppRegister::apps[app]->timerHandler()(QvifTimerEvent{});
}

// The request an app's init sends for its version entry: 2.1.0.0 under the
// entry's bit and nothing else.
inline QvifSystem versionRequest(int entry) {
    QvifSystem r;
    r.versionMask = 1u << entry;
    r.versions[entry][0] = 2;
    r.versions[entry][1] = 1;
    return r;
}

// The system-wide id under which the engine knows the page of that menu id.
inline std::optional<uint8_t> pageIdOf(const qv::Harness& harness, int menuId) {
    for (const qvengine::Page& p : harness.pages())
        if (p.menuId == menuId) return p.pageId;
    return std::nullopt;
}

// A page event as the engine sends it to the page of that menu id.
inline QvifEvent pageEvent(const qv::Harness& harness, int menuId, uint8_t kind, int16_t code = 0,
                           int16_t value = 0) {
    QvifEvent e;
    e.kind = kind;
    e.pageId = pageIdOf(harness, menuId).value_or(0xff);
    e.code = code;
    e.value = value;
    return e;
}

// The drawing of the page on screen, painted now; empty when no page with a
// drawing is shown.
inline QvtkDrawing shownDrawing() {
    QvtkPage* page = QvtkPage::shown();
    if (!page || !page->ownerDraw()) return {};
    return page->ownerDraw()->render();
}

// Index of the first call that draws this rectangle or string, or -1.
inline int findRectangle(const QvtkDrawing& d, double x, double y, double w, double h) {
    for (size_t i = 0; i < d.calls.size(); ++i) {
        const QvtkPaintCall& c = d.calls[i];
        if (c.op == QvtkPaintCall::Op::Rectangle && c.a[0] == x && c.a[1] == y && c.a[2] == w && c.a[3] == h)
            return static_cast<int>(i);
    }
    return -1;
}
inline int findString(const QvtkDrawing& d, std::string_view text, double x, double y) {
    for (size_t i = 0; i < d.calls.size(); ++i) {
        const QvtkPaintCall& c = d.calls[i];
        if (c.op == QvtkPaintCall::Op::String && c.text == text && c.a[0] == x && c.a[1] == y)
            return static_cast<int>(i);
    }
    return -1;
}
inline int countStrings(const QvtkDrawing& d, std::string_view text) {
    int n = 0;
    for (const QvtkPaintCall& c : d.calls) n += c.op == QvtkPaintCall::Op::String && c.text == text;
    return n;
}

// The texts a page's paint calls draw, in order.
inline std::vector<std::string> texts(const std::vector<QvtkPaintCall>& calls) {
    std::vector<std::string> out;
    for (const QvtkPaintCall& c : calls)
        if (c.op == QvtkPaintCall::Op::String) out.push_back(c.text);
    return out;
}

// The first call that draws this text, or null.
inline const QvtkPaintCall* textCall(const std::vector<QvtkPaintCall>& calls, std::string_view text) {
    for (const QvtkPaintCall& c : calls)
        if (c.op == QvtkPaintCall::Op::String && c.text == text) return &c;
    return nullptr;
}

// The rectangles (x, y, w, h) drawn in the colour (r, g, b), set by a colour
// call among the calls.
inline std::vector<std::vector<double>> rectanglesIn(const std::vector<QvtkPaintCall>& calls, double r, double g,
                                                     double b) {
    std::vector<std::vector<double>> out;
    bool in = false;
    for (const QvtkPaintCall& c : calls) {
        if (c.op == QvtkPaintCall::Op::Color)
            in = std::abs(c.a[0] - r) < 1e-9 && std::abs(c.a[1] - g) < 1e-9 && std::abs(c.a[2] - b) < 1e-9;
        if (c.op == QvtkPaintCall::Op::Rectangle && in) out.push_back({c.a[0], c.a[1], c.a[2], c.a[3]});
    }
    return out;
}

// The colour (and alignment) in force at call `index` of a drawing.
inline QvtkColor colourAt(const QvtkDrawing& d, int index) {
    QvtkColor colour = d.start.color;
    for (int i = 0; i < index; ++i) {
        const QvtkPaintCall& c = d.calls[static_cast<size_t>(i)];
        if (c.op == QvtkPaintCall::Op::Color) colour = {c.a[0], c.a[1], c.a[2], c.a[3]};
    }
    return colour;
}
inline int alignmentAt(const QvtkDrawing& d, int index) {
    int alignment = d.start.alignment;
    for (int i = 0; i < index; ++i) {
        const QvtkPaintCall& c = d.calls[static_cast<size_t>(i)];
        if (c.op == QvtkPaintCall::Op::FontAligned) alignment = static_cast<int>(c.a[0]);
    }
    return alignment;
}

inline QvtkColor grey(double level) { return {level, level, level, 1}; }
inline const QvtkColor kHighlight{0.97, 0.8, 0, 1};

}  // namespace menuapp_test
