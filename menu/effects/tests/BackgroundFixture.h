// The background app alone on the in-process engine, and the operator's
// view of its two pages.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MenuAppTest.h"
#include "QvtkListBoxEx.h"
#include "QvtkMenus.h"
#include "qvif_bkgd.h"
#include "qvif_cbgd.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "toolkit_probe.h"

namespace bkgd_test {

using namespace menuapp_test;
namespace probe = qvtk::probe;

inline constexpr int kBackgroundMenuId = 0;
inline constexpr int kColorBackgroundMenuId = 1;
inline constexpr size_t kBackgroundMenus = 6;
inline constexpr size_t kColorBackgroundMenus = 10;

// Menus of the background page, in display order.
enum BackgroundMenu { kBorder, kBorderColor, kWipePosition, kSqPosition, kModify, k3DModify };
// Menus of one colour background; CBGD2's follow CBGD1's.
enum CbgdMenu { kMain, kSub, kWash, kWave, kMove, kCbgdMenus };

template <class Record>
std::vector<uint8_t> bytesOf(const Record& record) {
    std::vector<uint8_t> out(sizeof record);
    std::memcpy(out.data(), &record, sizeof record);
    return out;
}

inline QvifBkgd defaultBkgd() {
    QvifBkgd r;
    setBkgdDefaults(r);
    return r;
}

inline QvifBkgd bkgdWith(int group, int pattern) {
    QvifBkgd r = defaultBkgd();
    r.patternGroup = uint8_t(group);
    r.pattern = uint8_t(pattern);
    return r;
}

inline QvifCbgd cbgdWith(int index, int wash, int washColor, int move) {
    QvifCbgd r = kCbgdDefaults;
    r.index = uint8_t(index);
    r.wash = uint8_t(wash);
    r.washColor = uint8_t(washColor);
    r.move = uint8_t(move);
    return r;
}

inline QvifSystem systemWith(int format, int mode3D) {
    QvifSystem s;
    s.format = uint8_t(format);
    s.mode3D = uint8_t(mode3D);
    return s;
}

// What a widget shows and whether the operator can reach it.
struct WidgetState {
    std::string shown;
    bool enabled;
    bool operator==(const WidgetState&) const = default;
};
inline std::vector<WidgetState> snapshot(const QvtkPage& page) {
    std::vector<WidgetState> out;
    for (const QvtkSubmenu* m : page.submenus())
        for (int pos = 0; pos < QvtkSubmenu::kPositions; ++pos)
            if (m->get(pos)) out.push_back({*probe::text(*m, pos), probe::enabled(*m, pos)});
    return out;
}

inline std::vector<std::string> itemsOf(const QvtkSubmenu& menu, int pos) {
    const auto* list = dynamic_cast<const QvtkListBox*>(menu.get(pos));
    return list ? probe::items(*list) : std::vector<std::string>{};
}

// Names the cases of a table by their name member.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& c) const {
        return c.param.name;
    }
};

class Background : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startApps(harness)); }

    // Opens the page of the menu id through the engine, as the operator does.
    QvtkPage& open(int menuId) {
        EXPECT_TRUE(harness.openMenu(menuId));
        QvtkPage* page = QvtkPage::shown();
        if (!page) throw std::runtime_error("no page shown");
        return *page;
    }
    QvtkPage& background() { return open(kBackgroundMenuId); }
    QvtkPage& colorBackground() { return open(kColorBackgroundMenuId); }

    // The requests that an action sent, once the callback it ran in has
    // returned to the loop.
    std::vector<qv::SentRecord> sentBy(const std::function<void()>& action) {
        harness.clearRequests();
        action();
        QvifConnection::instance().flush();
        harness.settle();
        return harness.requests();
    }
    // The engine sets a stored field itself and reports it.
    void engineSets(const std::string& field, const std::string& values) {
        ASSERT_TRUE(harness.console("set " + field + " " + values)) << harness.consoleOutput();
    }

    qv::Harness harness;
};

}  // namespace bkgd_test
