// The output app alone on the in-process engine: the boards in the option
// slots, the operator's choice of output, and the page it shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "AppFixture.h"
#include "qvif_output.h"
#include "qvif_system.h"

namespace output_test {

using namespace menuapp_test;

inline constexpr int kOutputMenuId = 19;

// Menus of an output page, in display order; the third is "Down Converter"
// or "DVI Output".
enum OutputMenu { kOutput, kAssign, kThird };

// Output channels.
enum : int { kSdiOut1 = 0, kSdiOut2 = 1, kDviOut = 5, kOutA1 = 6, kOutA2 = 7, kOutB1 = 8, kOutB2 = 9 };
// Board types in the option slots.
enum : int { kNoBoard = 0, kSdiInBoard = 1, kSdiOutBoard = 5, kAnalogOutBoard = 6, kDaOutBoard = 7, kSdiOutBoardB = 9 };

struct Switcher {
    int slotA = kNoBoard;
    int slotB = kNoBoard;
    int format = 0;
    int mode3D = 0;
    int hiResolution = 0;
};

inline QvifSystem systemOf(const Switcher& s) {
    QvifSystem r;
    r.format = uint8_t(s.format);
    r.mode3D = uint8_t(s.mode3D);
    r.hiResolution = uint8_t(s.hiResolution);
    r.slotBoardType[0] = uint8_t(s.slotA);
    r.slotBoardType[1] = uint8_t(s.slotB);
    return r;
}

// A report of one output as the engine sends it: every field valid.
inline QvifOutput reportOf(int channel) {
    QvifOutput r;
    r.mask = 0x1f;
    r.downConverterMask = 0x7;
    r.dviMask = 0xf;
    r.channel = uint8_t(channel);
    r.assignSource = 64;
    r.moveDetect = 3;
    r.dviScale = 2;
    return r;
}

// A request of the selected output: the channel bit and the channel.
inline QvifOutput requestOf(int channel) {
    QvifOutput r;
    r.mask = 1;
    r.channel = uint8_t(channel);
    return r;
}

inline const char* kOutputNames[] = {"SDI OUT1", "SDI OUT2", "SDI OUT3", "SDI OUT4", "SDI OUT5",
                                     "DVI OUT",  "OUT-A1",   "OUT-A2",   "OUT-B1",   "OUT-B2"};

class Output : public AppFixture {
protected:
    QvtkPage& page() { return open(kOutputMenuId); }
    QvtkSubmenu& menu(int index) { return *shown().submenus().at(size_t(index)); }
    static QvtkPage& shown() {
        QvtkPage* p = QvtkPage::shown();
        if (!p) throw std::runtime_error("no page shown");
        return *p;
    }

    // The switcher reports its format and boards.
    void boards(const Switcher& s) { harness.deliver(systemOf(s)); }

    // The operator turns "Select" to the output and confirms; the engine
    // then shows the page of that output.
    void choose(int channel) {
        QvtkPage& p = page();
        const std::vector<std::string> items = itemsOf(*p.submenus()[kOutput], 0);
        const auto at = std::find(items.begin(), items.end(), kOutputNames[channel]);
        ASSERT_NE(at, items.end()) << kOutputNames[channel] << " is not on offer";
        const int steps = int(at - items.begin()) - probe::value(*p.submenus()[kOutput], 0).value_or(0);
        if (steps == 0) return;
        ASSERT_TRUE(probe::change(p, *p.submenus()[kOutput], 0, steps));
        ASSERT_TRUE(harness.functionKey(4));
    }

    // The switcher's boards, the chosen output and its report, shown.
    void showOutput(const Switcher& s, int channel, const QvifOutput& report) {
        boards(s);
        ASSERT_NO_FATAL_FAILURE(choose(channel));
        harness.deliver(report);
    }
    void showOutput(const Switcher& s, int channel) { showOutput(s, channel, reportOf(channel)); }
};

}  // namespace output_test
