// What the files of the background app offer its handlers: the background
// page and the colour background page.
#pragma once

#include "QvtkPage.h"
#include "qvif_bkgd.h"
#include "qvif_cbgd.h"
#include "qvif_events.h"

namespace bkgd {

// The background page (BackgroundPage.cpp).
QvtkPage& backgroundPage();
void sendBkgdVersion(int entry);
// Nothing reported yet: the joystick steers both positions.
void restartBackgroundPage();
// A QvifBkgd report: every widget of the page and which of them are enabled.
void showBkgdReport(const QvifBkgd& record);
// The joystick on the two position menus.
void steerBackgroundPage(const QvifEvent& event);
void askBkgd();

// The colour background page (ColorBackgroundPage.cpp).
QvtkPage& colorBackgroundPage();
// A report of either colour background; another index is dropped.
void showCbgdReport(const QvifCbgd& record);
// The index alone: the engine reports that colour background again.
void askCbgd(int index);

}  // namespace bkgd
