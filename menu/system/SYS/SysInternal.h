// What the files of the system app share: the QvifSystem mask bits, the
// state the app keeps between callbacks, the message dialog, and the parts
// of the system page, each in a file of its own.
#pragma once

#include <cstdint>

#include "AppHelpers.h"
#include "QvtkDialog.h"
#include "QvtkPage.h"
#include "qvif_format.h"
#include "qvif_system.h"

namespace sys {

// QvifSystem main mask bits.
enum : int {
    kFormatBit = 0, kHiResolutionBit, kSqueezeBit, kMode3DBit, kPhaseSystemBit, kHPhaseBit, kVPhaseBit,
    kSyncBit, kBbSetupBit
};
enum : int { kAuxBit = 10, kPgmBit = 11, kPvwBit = 12, kMvBit = 13 };
enum : int { kFaderInitialBit = 19, kIpAddressBit = 20, kSubnetMaskBit = 21, kDefaultGatewayBit = 22 };
enum : int { kDateBit = 23, kTimeBit = 24 };

enum Sync : uint8_t { kSyncBb = 0, kSyncBbAdvanced = 1, kSyncTriLevel = 2, kSyncInternal = 3 };
enum Setup : uint8_t { kSetup0Ire = 0, kSetup75Ire = 1 };
// Tri-level sync only.
constexpr int kTriLevelFormat = qvif::kFormat1080psf24;

struct Range {
    int min;
    int max;
};

// The system initialisation dialog: idle, one of the three questions, the
// wait for the engine's result, or the fader's completion notice.
enum InitialState : int16_t {
    kIdle = 0,
    kAskWithPlugins = QvifSystem::kInitialiseWithPlugins,
    kAskWithoutPlugins = QvifSystem::kInitialiseWithoutPlugins,
    kWaiting = 3,
    kAskFader = -1,
    kFaderDone = -2,
};

enum NetworkAddress : int { kIpAddress, kSubnetMask, kDefaultGateway, kNetworkAddresses };
enum Clock : int { kDate, kTime, kClocks };

struct KeptClock {
    int16_t values[3];
    bool captured;  // set: the fields show the kept values, not the reports
};

// Everything the app remembers between callbacks; init starts it afresh.
struct RunState {
    int sysMenuLocked = 1;
    int16_t initialMode = 0;
    int16_t initialState = kIdle;
    apphelp::Countdown initialWait;  // seconds left for the initialisation result
    int oldFormat = 0;               // of the last report: what a format change starts from
    int hPhaseFormat = -1;           // the H-Phase range was last set for it
    int listsFormat = -1;            // the Sync and BB Setup lists were last built for it
    uint8_t addresses[kNetworkAddresses][4] = {{192, 168, 0, 8}, {255, 255, 255, 0}, {192, 168, 0, 1}};
    KeptClock clocks[kClocks] = {{{2011, 1, 1}, false}, {{0, 0, 0}, false}};
    int moduleType = 0;    // 0 software, 1 FPGA
    int versionEntry = 0;  // 0..23
    int slot = 0;          // 0 slot A, 1 slot B
};

RunState& run();

QvifSystem factorySettings();

// A fresh system request: all masks 0 (a resend when nothing is added).
inline void askSystem() { apphelp::askAgain<QvifSystem>(); }

QvtkDialog& messageDialog();
// Every message but the initialisation questions and their follow-ups. A
// question can be answered only while it is on screen, so another message
// ends it; a running initialisation keeps waiting for its result.
void showMessage(const char* text, int style);

// The lock page: shown in place of the system page while the
// configuration locks the system menu.
QvtkPage& lockPage();

// The menus of one part of the system page, made the first time the page
// asks for them.
template <class Menus>
Menus& partMenus() {
    static Menus menus;
    return menus;
}

template <class... Menus>
void addMenus(QvtkPage& page, Menus&... menus) {
    (page.add(menus), ...);
}

// The parts of the system page, in page order. Each adds its menus to the
// page, sets them up as before the first report, and shows a report.
void addVideoSettings(QvtkPage& page);
void setUpVideoSettings();
void showVideoSettings(const QvifSystem& record);

void addInitialisation(QvtkPage& page);
void setUpInitialisation();
void showInitialisation(const QvifSystem& record);
// The answer to an initialisation question or notice, and the wait for the
// initialisation's result, counted in timer calls.
void answerInitialisation(int answer);
void countInitialisationWait();

void addNetwork(QvtkPage& page);
void setUpNetwork();
void showNetwork(const QvifSystem& record);

void addClock(QvtkPage& page);
void setUpClock();
void showClock(const QvifSystem& record);
// The date and time follow the clock again from the next report.
void releaseClock();

void addVersions(QvtkPage& page);
void setUpVersions();
void showVersions(const QvifSystem& record);

// After a format request: what the new format no longer allows goes back
// to a setting it does.
void applyFormatChange(int oldFormat, int newFormat);

}  // namespace sys
