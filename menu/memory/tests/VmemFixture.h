// The video memory app alone on the in-process engine, and the operator's
// view of its pages.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "AppFixture.h"
#include "qvif_sd_card.h"
#include "qvif_video_memory.h"

namespace vmem_test {

using namespace menuapp_test;

inline constexpr int kVideoMemoryMenuId = 12;
inline constexpr int kSdCardMenuId = 13;
inline constexpr int kFileListMenuId = 45;
inline constexpr int kStatusMenuId = 22;

// The menus of the Video Memory page, in display order.
enum VideoMemoryMenu { kVMem, kVMem2, kVMem3, kRec1, kRec2, kClip1, kClip2, kTrans, kMemory };

// A report of the video memory as the engine starts, with the states of
// the four memories (memory order: Clip1, Clip2, Still1, Still2).
inline QvifVideoMemory videoMemoryReport(std::initializer_list<int16_t> states = {0, 0, 0, 0}, uint8_t select = 0) {
    QvifVideoMemory r;
    setVideoMemoryDefaults(r);
    int m = 0;
    for (int16_t s : states) r.command[m++].state = uint16_t(s);
    r.select = select;
    return r;
}

// The same with a result in the block of memory m.
inline QvifVideoMemory resultReport(int memory, int16_t result, uint8_t select = 0) {
    QvifVideoMemory r = videoMemoryReport({0, 0, 0, 0}, select);
    for (CommandBlock& c : r.command) c.mask = CommandBlock::kState;
    r.command[memory].mask |= CommandBlock::kResult;
    r.command[memory].result = result;
    return r;
}

class Vmem : public AppFixture {
protected:
    QvtkPage& videoMemory() { return open(kVideoMemoryMenuId); }
    QvtkSubmenu& menu(QvtkPage& page, int m) { return *page.submenus().at(size_t(m)); }
    // The app's 50 ms timer runs n times.
    void timerCalls(int n) {
        AppRegister* app = AppRegister::at(0);
        ASSERT_NE(app, nullptr);
        runAppTimer(n);
        QvifConnection::instance().flush();
        harness.settle();
    }
    std::vector<QvifVideoMemory> videoMemoryRequestsBy(const std::function<void()>& action) {
        sentBy(action);
        return harness.requestsOf<QvifVideoMemory>();
    }
    void answer(QvtkPage& page, int answer) {
        probe::answerDialog(page, answer);
        QvifConnection::instance().flush();
        harness.settle();
    }
    // The operator sets a widget and its menu hears of it.
    template <class Value>
    void setAndTell(QvtkSubmenu& m, int pos, Value value) {
        m.get(pos)->setValue(value);
        m.valueChanged(pos);
    }
    // One row of a request table, acted on the page.
    void expectRequestOf(QvtkPage& page, const RequestCase& c) { expectSent(sentBy([&] { act(page, c); }), c); }
    // Timer calls until the File List shows a header that `wanted` accepts
    // (the loader builds the list on its own thread), or it gives up.
    QvtkDrawing listShownWhen(const std::function<bool(const std::string&)>& wanted) {
        constexpr int kTries = 3000;
        for (int i = 0; i < kTries; ++i) {
            timerCalls(1);
            const QvtkDrawing d = shownDrawing();
            for (const QvtkPaintCall& c : d.calls)
                if (c.op == QvtkPaintCall::Op::String && c.text.starts_with("TOTAL:") && wanted(c.text)) return d;
            usleep(1000);
        }
        return shownDrawing();
    }
};

}  // namespace vmem_test
