// The blank page the engine shows while the menu is switched off.
#pragma once

#include "AppRegister.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "qvif_events.h"

class BlankDraw : public QvtkOwnerDraw {
public:
    static constexpr int kStyle = 3;
    BlankDraw() : QvtkOwnerDraw(kStyle) {}
    void paint() override {}
};

class MENUOFF : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onEvent(const QvifEvent& event);
    template <class Record>
    static void toStatus(const Record& record);

    QvtkDefaultOwnerDraw status;
    QvtkPage page{"MenuOff"};
    BlankDraw blank;
};
