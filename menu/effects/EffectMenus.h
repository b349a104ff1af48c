// What the effect apps share: which wipe patterns use which position menu,
// the "3D Modify" menu over the four 3D fields that the background and key
// records carry under one mask word, the edge rule of the mask and trim
// menus, and the joystick on the position menus.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "AppHelpers.h"
#include "QvtkMenus.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "qvif_bkgd.h"
#include "qvif_events.h"
#include "qvif_values.h"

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

// Edges 0 and 3 are one pair, edges 2 and 1 the other: the edge changed
// pushes its partner along, so that the first of a pair never passes the
// second. False for an edge that is none of the four.
inline bool keepEdgesInOrder(QvifTrimming& trimming, int changed) {
    int16_t (&e)[4] = trimming.edge;
    switch (changed) {
        case 0: e[3] = std::max(e[3], e[0]); return true;
        case 1: e[2] = std::min(e[2], e[1]); return true;
        case 2: e[1] = std::max(e[1], e[2]); return true;
        case 3: e[0] = std::min(e[0], e[3]); return true;
        default: return false;
    }
}

// "Mask Adjust": the four edges under the record's block A bit, sent after
// the edge rule; the engine's report sets the menu back.
template <class Record>
class MaskAdjustMenu : public QvtkTrimmingMenu {
public:
    explicit MaskAdjustMenu(int maskAdjustBit) : QvtkTrimmingMenu("Mask Adjust"), fieldBit(maskAdjustBit) {}
    void valueChanged(int edge) override {
        QvifTrimming t = getValue();
        if (!keepEdgesInOrder(t, edge)) return apphelp::askAgain<Record>();
        apphelp::sendField(&Record::maskA, fieldBit, &Record::maskAdjust, t);
    }

private:
    int fieldBit;
};

// An event of that kind from the joystick itself (its button, twist or
// reset; a move has no source).
inline bool isJoystick(const QvifEvent& event, uint8_t kind) {
    return event.kind == kind && event.source() == QvifEvent::kSourceJoystick;
}

// Where the joystick's changes of one position menu go in its record: the
// position and, for a menu with a size, the size, each under its bit of
// block A.
template <class Record>
struct JoystickTarget {
    int positionBit;
    QvifVector2D Record::* position;
    int sizeBit = 0;
    int16_t Record::* size = nullptr;  // none: a twist changes nothing
};

// One joystick event on a position menu, put into the request: a move
// shifts the position shown, up for a positive vertical movement; a twist
// adds its steps to the size shown; a reset puts back the defaults'
// position (and size). The sums stop at the ends of the fields. False for
// any other event, and the request is left as it was.
template <class Record>
bool steer(Record& request, const JoystickTarget<Record>& to, const QvifEvent& event, const QvifVector2D& at,
           int sizeShown, const Record& defaults) {
    using apphelp::bit;
    using apphelp::saturated;
    if (event.kind == QvifEvent::kJoystickMove) {
        request.maskA |= bit(to.positionBit);
        request.*to.position = {saturated(at.x + event.code), saturated(at.y - event.value)};
    } else if (to.size && isJoystick(event, QvifEvent::kEncoder)) {
        request.maskA |= bit(to.sizeBit);
        request.*to.size = saturated(sizeShown + event.value);
    } else if (isJoystick(event, QvifEvent::kReset)) {
        request.maskA |= bit(to.positionBit);
        request.*to.position = defaults.*to.position;
        if (!to.size) return true;
        request.maskA |= bit(to.sizeBit);
        request.*to.size = defaults.*to.size;
    } else {
        return false;
    }
    return true;
}

}  // namespace effects
