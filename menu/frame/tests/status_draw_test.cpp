// The status drawing most pages show: what the switcher's status area shows,
// read from the records the apps forward to it.
#include <gtest/gtest.h>

#include <string>

#include "AppFixture.h"
#include "MENUOFF.h"
#include "QvtkPage.h"
#include "QvtkScreen.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_system.h"
#include "qvif_xpt_assign.h"

namespace {

using namespace menuapp_test;

class StatusDrawing : public AppFixture {
protected:
    // The picture of a page that shows only the status drawing: the blank
    // page's, which every record reaches, or one of its own.
    std::string picture(QvtkDefaultOwnerDraw* status = nullptr) {
        auto* app = dynamic_cast<MENUOFF*>(AppRegister::apps[0]);
        if (!status && app) status = &app->status;
        if (!status) return "";
        QvtkPage page("Status");
        page.set(*status);
        status->render();
        return qvtk::picturePage(page);
    }
    bool shows(const std::string& svg, const std::string& text) {
        std::string element = ">";
        element += qvtk::xmlEscaped(text);
        element += "</text>";
        return svg.find(element) != std::string::npos;
    }
};

TEST_F(StatusDrawing, BeforeAnyRecordEveryValueShowsDashes) {
    QvtkDefaultOwnerDraw fresh;
    const std::string svg = picture(&fresh);
    EXPECT_TRUE(shows(svg, "----   3D: ----   XPT Shift: ----   Shift Key: ----")) << svg;
    EXPECT_TRUE(shows(svg, "A Bus: ----   B Bus: ----   C Bus: ----"));
    EXPECT_FALSE(shows(svg, "QvifSystem: 1"));
}

TEST_F(StatusDrawing, ShowsFormatModeRowsCrosspointsAndShiftFlags) {
    QvifSystem system{};
    system.format = 1;
    system.mode3D = 1;
    harness.deliver(system);
    QvifXptAssign xpt{};
    for (int k = 0; k < 24; ++k) xpt.xpt[k] = uint8_t(32 + k % 12);  // IN1 .. IN8, DVI, A1, A2, B1
    xpt.xpt[12] = 48;                                                // XPT13: CBAR
    xpt.shift = 2;
    harness.deliver(xpt);
    QvifBus bus{};
    bus.busSelect[0] = 34;  // row A on IN3
    bus.busSelect[1] = 48;  // row B on CBAR, XPT13, on the shifted layer
    bus.busSelect[2] = 200;
    bus.rowShift[1] = 1;  // row B's own shift (the flags list rows C, B, A)
    harness.deliver(bus);
    harness.settle();
    const std::string svg = picture();
    EXPECT_TRUE(shows(svg, "1080/50i   3D: On   XPT Shift: ----   Shift Key: Left")) << svg;
    EXPECT_TRUE(shows(svg, "A Bus: IN3   B Bus: CBAR (Shift)   C Bus: (200)")) << svg;
    EXPECT_TRUE(shows(svg, "XPT13-24"));
    EXPECT_TRUE(shows(svg, "XPT1-12"));
    EXPECT_TRUE(shows(svg, "IN8"));
    // Row A's IN3 and row B's CBAR are lit; nothing else is.
    size_t lit = 0;
    for (size_t at = svg.find("fill=\"rgb(247,204,0)\""); at != std::string::npos;
         at = svg.find("fill=\"rgb(247,204,0)\"", at + 1))
        ++lit;
    EXPECT_EQ(lit, 2u) << svg;

    QvifConfig config{};
    config.xptShift = 1;  // flips every row's layer
    harness.deliver(config);
    harness.settle();
    const std::string shifted = picture();
    EXPECT_TRUE(shows(shifted, "1080/50i   3D: On   XPT Shift: On   Shift Key: Left"));
    EXPECT_NE(shifted.find(">XPT1-12</text>"), std::string::npos);
    size_t shiftedRows = 0;
    for (size_t at = shifted.find(">XPT13-24<"); at != std::string::npos; at = shifted.find(">XPT13-24<", at + 1))
        ++shiftedRows;
    EXPECT_EQ(shiftedRows, 2u);
}

}  // namespace
