// What the files of the key app share: the state the app learns while it
// runs, the chroma-key mask bits, and what each page and the chroma-key
// operations offer the app's handlers.
#pragma once

#include <cstdint>

#include "AppHelpers.h"
#include "QvtkPage.h"
#include "qvif_chroma_key.h"
#include "qvif_events.h"
#include "qvif_key.h"

namespace key {

// QvifChromaKey mask bits.
enum : int {
    kNarrowBit = 0, kPhaseBit, kViewBit, kSampleModeBit, kSpillBit, kTransBit, kDetailBit, kSampleAreaBit, kCursorBit
};

// Everything the app learns while it runs; init starts it afresh: no
// operation waits and nothing is known of the engine yet.
struct OperationWait {
    apphelp::Countdown timeOut;  // timer periods to the time-out message
    bool pending = false;        // an Auto Compute or Sample waits for its result
};
enum Priority { kLow, kMiddle, kHigh, kPriorities };
struct KeyRunState {
    OperationWait operationWait;
    uint8_t cachedKeyType = 0;
    uint8_t cachedSampleMode = 0;
    // The last reported sample area; the record's default before any report.
    uint16_t sampleArea[4] = {0, 0, 1000, 1000};
    // Per position menu, from the last report: the joystick leaves it alone.
    bool wipeDisabled = false;
    bool sqDisabled = false;
    bool flyingDisabled = false;
    // lastLow, lastMiddle, lastHigh: what the priority lists showed last.
    uint8_t lastPriority[kPriorities] = {QvifKey::kLayerKey, QvifKey::kLayerPinP1, QvifKey::kLayerPinP2};
};
// Started afresh by init.
KeyRunState& state();

void askKey();
void askChromaKey();

// The Key page (KeyPage.cpp).
QvtkPage& keyPage();
void sendKeyVersion(int entry);
// A QvifKey report: every widget of the page and which of them are enabled.
void showKeyReport(const QvifKey& record);
// The joystick on the three position menus.
void steerKeyPage(const QvifEvent& event);

// The Chroma Key page (ChromaKeyPage.cpp).
QvtkPage& chromaKeyPage();
// Its menus are usable only while the key type is Chroma.
void enableChromaKey(uint8_t keyType);
void showChromaKeyReport(const QvifChromaKey& record);
// The joystick on the open page and the page's opening and closing.
void steerChromaKeyPage(const QvifEvent& event);

// The chroma-key operations (ChromaKeyOperations.cpp).
// The three fine-tuning offsets back at 0, as every operation and every
// sample mode but Fine Tuning sends them.
void zeroFineTuning(QvifChromaKey& r);
void sendOperation(ChromaKeyOperation operation);
// Any report may end the wait of an Auto Compute or Sample.
void checkOperationStatus(const QvifChromaKey& record);
// One period of the app's timer.
void countOperationTime();

}  // namespace key
