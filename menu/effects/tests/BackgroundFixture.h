// The background app alone on the in-process engine, and the operator's
// view of its two pages.
#pragma once

#include <gtest/gtest.h>

#include "AppFixture.h"
#include "qvif_bkgd.h"
#include "qvif_cbgd.h"
#include "qvif_key.h"
#include "qvif_system.h"

namespace bkgd_test {

using namespace menuapp_test;

inline constexpr int kBackgroundMenuId = 0;
inline constexpr int kColorBackgroundMenuId = 1;
inline constexpr size_t kBackgroundMenus = 6;
inline constexpr size_t kColorBackgroundMenus = 10;

// Menus of the background page, in display order.
enum BackgroundMenu { kBorder, kBorderColor, kWipePosition, kSqPosition, kModify, k3DModify };
// Menus of one colour background; CBGD2's follow CBGD1's.
enum CbgdMenu { kMain, kSub, kWash, kWave, kMove, kCbgdMenus };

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

class Background : public AppFixture {
protected:
    QvtkPage& background() { return open(kBackgroundMenuId); }
    QvtkPage& colorBackground() { return open(kColorBackgroundMenuId); }
};

}  // namespace bkgd_test
