// The colour background page ("Color Background"): main and sub colour,
// wash, wave and move of CBGD1 and CBGD2.
#include <cstdint>

#include "AppHelpers.h"
#include "BkgdInternal.h"
#include "QvtkListBoxEx.h"
#include "QvtkMenus.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "qvif_cbgd.h"

namespace bkgd {
namespace {

using namespace apphelp;

constexpr int kLevelMax = 1000;
constexpr int kRLumMax = 1080;
constexpr int kCycleMax = 100;
constexpr int kPhaseLimit = 1800;
constexpr int kWaveAngleMax = 3600;
constexpr int kSpeedLimit = 500;
constexpr int kPlainColorKind = 0;

// QvifCbgd mask bits; the index (bit 0) travels with every request.
enum : int {
    kIndexBit = 0, kMainBit, kSubBit, kWashBit, kWashColorBit, kRSatBit, kRLumBit, kWavePatternBit,
    kWaveCycleBit, kWavePhaseBit, kWaveAngleBit, kMoveBit, kMoveSpeedBit
};

constexpr const char* kWashColors[] = {"Dual", "Rainbow", ""};
constexpr const char* kWavePatterns[] = {"Sine", "Saw", ""};
constexpr const char* kMoves[] = {"Off", "Roll", "Rotation", ""};

QvifCbgd cbgdRequest(int index, int fieldBit) {
    QvifCbgd r;
    r.mask = bit(kIndexBit) | (fieldBit == kIndexBit ? 0 : bit(fieldBit));
    r.index = static_cast<uint8_t>(index);
    return r;
}

// One field of a colour background under its bit, with the index.
template <class T>
void sendCbgd(int index, int fieldBit, T QvifCbgd::* field, T value) {
    QvifCbgd r = cbgdRequest(index, fieldBit);
    r.*field = value;
    send(r);
}

class CbgdColorMenu : public QvtkColorMenu {
public:
    CbgdColorMenu(const char* caption, int colorKind, int cbgd, QvifColorHSV QvifCbgd::* color, int colorBit)
        : QvtkColorMenu(caption, colorKind), index(cbgd), field(color), fieldBit(colorBit) {}
    void valueChanged(int pos) override;
    void show(const QvifCbgd& record, Fill fill);

private:
    int index;
    QvifColorHSV QvifCbgd::* field;
    int fieldBit;
};

void CbgdColorMenu::valueChanged(int pos) {
    QvtkColorMenu::valueChanged(pos);
    sendCbgd(index, fieldBit, field, getValue());
}

void CbgdColorMenu::show(const QvifCbgd& record, Fill fill) {
    if (fill == Fill::Initial) return setInitialValue(record.*field, kind());
    setValue(record.*field);
    setAllEnabled(*this, true);
}

class MenuCbgdMain : public CbgdColorMenu {
public:
    MenuCbgdMain(const char* caption, int colorKind, int cbgd)
        : CbgdColorMenu(caption, colorKind, cbgd, &QvifCbgd::main, kMainBit) {}
};

class MenuCbgdSub : public CbgdColorMenu {
public:
    MenuCbgdSub(const char* caption, int cbgd)
        : CbgdColorMenu(caption, kPlainColorKind, cbgd, &QvifCbgd::sub, kSubBit) {}
};

class MenuCbgdWash : public QvtkSubmenu {
public:
    MenuCbgdWash(const char* caption, int cbgd) : QvtkSubmenu(caption), index(cbgd) {
        set(&wash, &color, &rSat, &rLum);
    }
    void valueChanged(int pos) override;
    void show(const QvifCbgd& record, Fill fill);

private:
    int index;
    QvtkCheckBox wash{"Wash"};
    QvtkListBoxEx color{"Color", kWashColors};
    QvtkNumberField rSat{"R-Sat", 0, kLevelMax, 1, 1};
    QvtkNumberField rLum{"R-Lum", 0, kRLumMax, 1, 1};
};

void MenuCbgdWash::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendCbgd(index, kWashBit, &QvifCbgd::wash, stateOf(wash));
        case 1: return sendCbgd(index, kWashColorBit, &QvifCbgd::washColor, chosen(color));
        case 2: return sendCbgd(index, kRSatBit, &QvifCbgd::rSat, valueOf(rSat));
        case 3: return sendCbgd(index, kRLumBit, &QvifCbgd::rLum, valueOf(rLum));
        default: return askCbgd(index);
    }
}

void MenuCbgdWash::show(const QvifCbgd& record, Fill fill) {
    put(wash, record.wash, fill);
    put(color, record.washColor, fill);
    put(rSat, record.rSat, fill);
    put(rLum, record.rLum, fill);
    if (fill == Fill::Initial) return;
    setAllEnabled(*this, true);
    color.setEnabled(record.wash != 0);
}

class MenuCbgdWave : public QvtkSubmenu {
public:
    MenuCbgdWave(const char* caption, int cbgd) : QvtkSubmenu(caption), index(cbgd) {
        set(&pattern, &cycle, &phase, &angle);
        show(kCbgdDefaults, Fill::Initial);
    }
    void valueChanged(int pos) override;
    void show(const QvifCbgd& record, Fill fill);

private:
    int index;
    QvtkListBoxEx pattern{"Pattern", kWavePatterns};
    QvtkNumberField cycle{"Cycle", 0, kCycleMax, 0, 1};
    QvtkNumberField phase{"Phase", -kPhaseLimit, kPhaseLimit, 1, 1};
    QvtkNumberField angle{"Angle", 0, kWaveAngleMax, 1, 1};
};

void MenuCbgdWave::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendCbgd(index, kWavePatternBit, &QvifCbgd::wavePattern, chosen(pattern));
        case 1: return sendCbgd(index, kWaveCycleBit, &QvifCbgd::waveCycle, valueOf(cycle));
        case 2: return sendCbgd(index, kWavePhaseBit, &QvifCbgd::wavePhase, valueOf(phase));
        case 3: return sendCbgd(index, kWaveAngleBit, &QvifCbgd::waveAngle, valueOf(angle));
        default: return askCbgd(index);
    }
}

void MenuCbgdWave::show(const QvifCbgd& record, Fill fill) {
    put(pattern, record.wavePattern, fill);
    put(cycle, record.waveCycle, fill);
    put(phase, record.wavePhase, fill);
    put(angle, record.waveAngle, fill);
    if (fill == Fill::Initial) return;
    constexpr uint8_t kRainbow = 1;
    setAllEnabled(*this, record.wash != 0);
    if (record.wash != 0) pattern.setEnabled(record.washColor != kRainbow);
}

class MenuCbgdMove : public QvtkSubmenu {
public:
    MenuCbgdMove(const char* caption, int cbgd) : QvtkSubmenu(caption), index(cbgd) { set(&move, &speed); }
    void valueChanged(int pos) override;
    void show(const QvifCbgd& record, Fill fill);

private:
    int index;
    QvtkListBoxEx move{"Move", kMoves};
    QvtkNumberField speed{"Speed", -kSpeedLimit, kSpeedLimit, 1, 1};
};

void MenuCbgdMove::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendCbgd(index, kMoveBit, &QvifCbgd::move, chosen(move));
        case 1: return sendCbgd(index, kMoveSpeedBit, &QvifCbgd::moveSpeed, valueOf(speed));
        default: return askCbgd(index);
    }
}

void MenuCbgdMove::show(const QvifCbgd& record, Fill fill) {
    put(move, record.move, fill);
    put(speed, record.moveSpeed, fill);
    if (fill == Fill::Initial) return;
    constexpr uint8_t kOff = 0;
    setAllEnabled(*this, record.wash != 0);
    if (record.wash != 0) speed.setEnabled(record.move != kOff);
}

struct CbgdCaptions {
    const char* main;
    int mainKind;
    const char* sub;
    const char* wash;
    const char* wave;
    const char* move;
};
constexpr CbgdCaptions kCbgdCaptions[QvifCbgd::kIndexCount] = {
    {"CBGD1 Main", 6, "CBGD1 Sub", "CBGD1\n  Wash", "CBGD1\n  Wave", "CBGD1\n  Move"},
    {"CBGD2 Main", 5, "CBGD2 Sub", "CBGD2\n  Wash", "CBGD2\n  Wave", "CBGD2\n  Move"},
};

// The five menus of one colour background.
struct ColorBackgroundMenus {
    explicit ColorBackgroundMenus(int index)
        : main(kCbgdCaptions[index].main, kCbgdCaptions[index].mainKind, index),
          sub(kCbgdCaptions[index].sub, index),
          wash(kCbgdCaptions[index].wash, index),
          wave(kCbgdCaptions[index].wave, index),
          move(kCbgdCaptions[index].move, index) {}

    void show(const QvifCbgd& record, Fill fill) {
        main.show(record, fill);
        sub.show(record, fill);
        wash.show(record, fill);
        if (fill == Fill::Report) wave.show(record, fill);
        move.show(record, fill);
    }

    MenuCbgdMain main;
    MenuCbgdSub sub;
    MenuCbgdWash wash;
    MenuCbgdWave wave;
    MenuCbgdMove move;
};

struct ColorBackgroundPage {
    ColorBackgroundPage();

    QvtkPage page{"Color Background"};
    ColorBackgroundMenus backgrounds[QvifCbgd::kIndexCount]{ColorBackgroundMenus(0), ColorBackgroundMenus(1)};
};

ColorBackgroundPage::ColorBackgroundPage() {
    for (ColorBackgroundMenus& b : backgrounds) {
        b.show(kCbgdDefaults, Fill::Initial);
        page.add(b.main);
        page.add(b.sub);
        page.add(b.wash);
        page.add(b.wave);
        page.add(b.move);
    }
}

ColorBackgroundPage colorBackgroundMenus;

}  // namespace

QvtkPage& colorBackgroundPage() { return colorBackgroundMenus.page; }

void showCbgdReport(const QvifCbgd& record) {
    if (record.index >= QvifCbgd::kIndexCount) return;
    colorBackgroundMenus.backgrounds[record.index].show(record, Fill::Report);
}

void askCbgd(int index) { send(cbgdRequest(index, kIndexBit)); }

}  // namespace bkgd
