// Small menus and events for the toolkit's tests.
#pragma once

#include <vector>

#include "QvtkSubmenu.h"
#include "qvif_events.h"

namespace qvtk::testing {

// A submenu that keeps the positions valueChanged and boxClosed were called
// with, and what the widget showed at that moment.
class RecordingMenu : public QvtkSubmenu {
public:
    using QvtkSubmenu::QvtkSubmenu;
    void valueChanged(int pos) override {
        changed.push_back(pos);
        if (QvtkWidget* w = get(pos)) valuesSeen.push_back(w->intValue());
    }
    void boxClosed(int pos) override { closed.push_back(pos); }
    std::vector<int> changed;
    std::vector<int> valuesSeen;
    std::vector<int> closed;
};

inline QvifEvent pageEvent(uint8_t kind, int source = 0, int value = 0) {
    QvifEvent e;
    e.kind = kind;
    e.code = int16_t(source);
    e.value = int16_t(value);
    return e;
}

}  // namespace qvtk::testing
