// The key app alone on the in-process engine, and the operator's view of
// the Key and Chroma Key pages.
#pragma once

#include <gtest/gtest.h>

#include "AppFixture.h"
#include "qvif_bkgd.h"
#include "qvif_chroma_key.h"
#include "qvif_key.h"
#include "qvif_system.h"

namespace key_test {

using namespace menuapp_test;

inline constexpr int kKeyMenuId = 2;
inline constexpr int kChromaKeyMenuId = 3;
inline constexpr size_t kKeyMenus = 14;
inline constexpr size_t kChromaKeyMenus = 4;

// Menus of the Key page, in display order.
enum KeyMenu {
    kKey, kAdjust, kFillMatte, kEdge1, kEdge2, kEdgeColor, kTransition, kWipePosition, kSqPosition, kFlyingKey,
    k3DModify, kMask, kMaskAdjust, kPriority
};
// Menus of the Chroma Key page.
enum ChromaKeyMenu { kAutoCompute, kChromaAdjust, kSample, kFineTuning };

inline QvifKey defaultKey() {
    QvifKey r;
    setKeyDefaults(r);
    return r;
}

inline QvifKey keyWith(int keyType, int group = 0, int pattern = 0) {
    QvifKey r = defaultKey();
    r.keyType = uint8_t(keyType);
    r.keyPatternGroup = uint8_t(group);
    r.keyPattern = uint8_t(pattern);
    return r;
}

inline QvifChromaKey defaultChromaKey() {
    QvifChromaKey r;
    setChromaKeyDefaults(r);
    r.operation.mask = 0;
    return r;
}

inline QvifChromaKey chromaKeyWith(int sampleMode) {
    QvifChromaKey r = defaultChromaKey();
    r.sampleMode = uint8_t(sampleMode);
    return r;
}

// The engine's answer to a chroma-key operation: only the result bit set.
inline QvifChromaKey resultReport(int16_t result) {
    QvifChromaKey r = defaultChromaKey();
    r.mask = 0;
    r.operation.mask = CommandBlock::kResult;
    r.operation.result = result;
    return r;
}

// Of all the chroma-key requests, exactly one: the cursor going off as the
// page closes.
inline void expectOnlyTheCursorOff(const qv::Harness& harness) {
    const std::vector<QvifChromaKey> sent = harness.requestsOf<QvifChromaKey>();
    ASSERT_EQ(sent.size(), 1u);
    QvifChromaKey want;
    want.mask = 1u << 8;
    EXPECT_EQ(bytesOf(sent[0]), bytesOf(want));
}

class Key : public AppFixture {
protected:
    QvtkPage& keyPage() { return open(kKeyMenuId); }
    QvtkPage& chromaKeyPage() { return open(kChromaKeyMenuId); }
    QvtkSubmenu& menu(QvtkPage& page, int index) { return *page.submenus().at(size_t(index)); }

    // The engine's key type, reported, so that the Chroma Key page follows.
    void engineShowsKeyType(int keyType) {
        engineSets("QvifKey.keyType", std::to_string(keyType));
        harness.clearRequests();
    }
    // The app's timer, period after period, as the frame runs it.
    void timerPeriods(int count) {
        runAppTimer(count);
    }
};

}  // namespace key_test
