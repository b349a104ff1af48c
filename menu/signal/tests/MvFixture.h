// The crosspoint assignment and multi-view app alone on the in-process
// engine, and the operator's view of its two pages.
#pragma once

#include <gtest/gtest.h>

#include "AppFixture.h"
#include "qvif_multi_view.h"
#include "qvif_system.h"
#include "qvif_xpt_assign.h"

namespace mv_test {

using namespace menuapp_test;

inline constexpr int kXptMenuId = 16;
inline constexpr int kMvMenuId = 17;

// Menus of the XPT page and of the multi-view page, in display order.
enum XptMenu { kXptAssign1, kXptAssign6 = 5, kXptSetting, kXptSwitch };
enum MvMenu { kSplit, kPattern1, kPattern4 = 4, kFrame, kDisplay, k3DMonitor };

inline constexpr uint8_t kSdiIn1 = 32;

// Every button and position on SDI IN1, the rest as the operator first sees it.
inline QvifXptAssign xptReport() {
    QvifXptAssign r;
    r.mask = (1u << 27) - 1;
    for (uint8_t& x : r.xpt) x = kSdiIn1;
    return r;
}

inline QvifMultiView mvReport() {
    QvifMultiView r;
    r.mask = (1u << 28) - 1;
    for (uint8_t& p : r.position) p = kSdiIn1;
    r.split = 5;
    r.frame = 4;
    r.character = 4;
    r.label = 1;
    r.tally = 2;
    r.inputStatus = 1;
    r.marker = 1;
    r.markerSize = 95;
    return r;
}

inline QvifSystem systemWith3D(int mode3D) {
    QvifSystem s;
    s.mode3D = uint8_t(mode3D);
    return s;
}

class Mv : public AppFixture {
protected:
    QvtkPage& xpt() { return open(kXptMenuId); }
    QvtkPage& multiView() { return open(kMvMenuId); }
    static QvtkSubmenu& menu(QvtkPage& page, int index) { return *page.submenus().at(size_t(index)); }
};

}  // namespace mv_test
