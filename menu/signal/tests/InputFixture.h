// The input app alone on the in-process engine, and the operator's view of
// its page "IN" with whichever page object the selected input shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "PageIds.h"
#include "SharedRecords.h"
#include "qvif_input_dvi.h"
#include "qvif_input_video.h"
#include "qvif_system.h"

namespace input_test {

using namespace menuapp_test;

inline constexpr int kInputMenuId = 18;
inline constexpr uint16_t V = QvifInputVideo::wireKind;
inline constexpr uint16_t D = QvifInputDvi::wireKind;
inline constexpr int kNoInput = 255;

// Page channels, as "Select" numbers them.
enum Channel { kSdiIn1, kSdiIn2, kSdiIn3, kSdiIn4, kSdiIn5, kSdiIn6, kSdiIn7, kSdiIn8, kDviIn, kInA1, kInA2, kInB1, kInB2 };
inline const char* const kChannelNames[] = {"SDI IN1", "SDI IN2", "SDI IN3", "SDI IN4", "SDI IN5",
                                            "SDI IN6", "SDI IN7", "SDI IN8", "DVI IN",  "IN-A1",
                                            "IN-A2",   "IN-B1",   "IN-B2"};
// Their record channels.
inline constexpr int kVideoChannel[] = {0, 1, 2, 3, 4, 5, 6, 7, kNoInput, 8, 9, 10, 11};
inline constexpr int kDviChannel[] = {kNoInput, kNoInput, kNoInput, kNoInput, kNoInput, kNoInput, kNoInput,
                                      kNoInput, 0,        1,        2,        3,        4};

// Option-slot boards.
enum Board { kNoBoard = 0, kSdiInBoard = 1, kAnalogBoard = 2, kDviBoard = 3, kDvidBoard = 4, kSdiOutBoard = 5,
             kCompositeBoard = 8 };

// Menus of the video pages in display order; the SDI IN1-4 page has no
// up-converters, so its video-process menus come at kUc1 and kUc2.
enum VideoMenu { kInput, kFs, kFreeze, kName, kUc1, kUc2, kOwn, kOwn2 };
enum DviMenu { kDviSelect, kDviFreeze, kDviName, kDviInput, kDviPhase, kDviStatus };

inline QvifInputVideo videoDefaults(int channel) {
    QvifInputVideo r;
    setInputVideoDefaults(r);
    r.channel = uint8_t(channel);
    return r;
}

inline QvifInputDvi dviDefaults(int channel) {
    QvifInputDvi r = kInputDviDefaults;
    r.channel = uint8_t(channel);
    r.autoAdjust.mask = 0;
    return r;
}

// A request for a channel: the channel bit and what `fill` adds.
template <class Record, class Fill>
std::vector<uint8_t> request(int channel, Fill fill) {
    Record r;
    r.mask = 1;
    r.channel = uint8_t(channel);
    fill(r);
    return bytesOf(r);
}
template <class Record>
std::vector<uint8_t> askFor(int channel) {
    return request<Record>(channel, [](Record&) {});
}

class InputApp : public AppFixture {
protected:
    // The shared cache outlives a test case; each case starts from none.
    void SetUp() override {
        systemRecord() = QvifSystem{};
        AppFixture::SetUp();
    }

    QvtkPage& inputPage() { return open(kInputMenuId); }
    static QvtkPage& shown() { return *QvtkPage::shown(); }
    static QvtkSubmenu& menu(int m) { return *shown().submenus().at(size_t(m)); }

    // The engine reports an option board in a slot (0 A, 1 B).
    void board(int slot, int type) {
        engineSets("QvifSystem.slotBoardType[" + std::to_string(slot) + "]", std::to_string(type));
    }
    void systemSets(const std::string& field, int value) { engineSets("QvifSystem." + field, std::to_string(value)); }

    // The operator turns "Select" of the shown page to the input and
    // confirms with F4; the requests that sent.
    std::vector<qv::SentRecord> select(int channel) {
        QvtkPage& page = shown();
        QvtkSubmenu& input = *page.submenus().at(0);
        const std::vector<std::string> items = itemsOf(input, 0);
        const auto at = std::find(items.begin(), items.end(), kChannelNames[channel]);
        EXPECT_NE(at, items.end()) << kChannelNames[channel] << " is not offered";
        const int steps = int(at - items.begin()) - probe::value(input, 0).value_or(0);
        return sentBy([&] {
            if (steps == 0) return;
            ASSERT_TRUE(probe::change(page, input, 0, steps));
            probe::answerConfirmation(page, true);
        });
    }
    // Opens "IN" and selects the input; the page that shows it.
    QvtkPage& showInput(int channel) {
        inputPage();
        select(channel);
        return shown();
    }
    // The local id under which the engine knows "IN".
    int localIdOfIn() const {
        const auto id = pageIdOf(harness, kInputMenuId);
        return id ? fromGlobalId(*id).localId : -1;
    }
};

}  // namespace input_test
