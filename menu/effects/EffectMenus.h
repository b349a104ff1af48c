// What the background and key apps share: which wipe patterns use which
// position menu, and the "3D Modify" menu over the four 3D fields that both
// records carry under one mask word.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "AppHelpers.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "qvif_bkgd.h"

namespace effects {

inline bool patternIn(int pattern, int first, int last) { return pattern >= first && pattern <= last; }

inline bool wipePositionUsed(int group, int pattern) {
    return (group == QvifBkgd::kWipe1 && pattern == 4) || (group == QvifBkgd::kWipe2 && patternIn(pattern, 3, 6));
}

inline bool sqPositionUsed(int group, int pattern) {
    return (group == QvifBkgd::kSq1 && pattern == 4) || (group == QvifBkgd::kSq2 && patternIn(pattern, 3, 6));
}

inline bool modify3DUsed(int group, int pattern) {
    constexpr int kPatterns[] = {0, 2, 6, 8};
    return group == QvifBkgd::k3D1 && std::find(std::begin(kPatterns), std::end(kPatterns), pattern) != std::end(kPatterns);
}

// Light, size, radius and angle under bits 0-3 of the record's mask word.
template <class Record>
class Modify3DMenu : public QvtkSubmenu {
public:
    static constexpr int kLevelMax = 1000;
    static constexpr int kAngleLimit = 45;

    explicit Modify3DMenu(uint32_t Record::* maskWord) : QvtkSubmenu("3D Modify"), mask(maskWord) {
        set(&light, &size, &radius, &angle);
    }
    void valueChanged(int index) override {
        using namespace apphelp;
        switch (index) {
            case 0: return sendField(mask, 0, &Record::light3D, stateOf(light));
            case 1: return sendField(mask, 1, &Record::size3D, valueOf(size));
            case 2: return sendField(mask, 2, &Record::radius3D, valueOf(radius));
            case 3: return sendField(mask, 3, &Record::angle3D, valueOf(angle));
            default: return askAgain<Record>();
        }
    }
    void show(const Record& record, apphelp::Fill fill) {
        apphelp::put(light, record.light3D, fill);
        apphelp::put(size, record.size3D, fill);
        apphelp::put(radius, record.radius3D, fill);
        apphelp::put(angle, record.angle3D, fill);
    }

private:
    uint32_t Record::* mask;
    QvtkCheckBox light{"Light"};
    QvtkNumberField size{"Size", 0, kLevelMax, 1, 1};
    QvtkNumberField radius{"Radius", 0, kLevelMax, 3, 1};
    QvtkNumberField angle{"Angle", -kAngleLimit, kAngleLimit, 0, 1};
};

}  // namespace effects
