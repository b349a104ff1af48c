#include <gtest/gtest.h>

#include "FrameTestApps.h"
#include "qvif_events.h"

namespace {

enum AppIndex {
    kBKGD, kBKGDPAT, kCONFIG, kDSK, kINPUT, kKEY, kMEMORY, kMENUOFF, kMV, kOUTPUT,
    kPinP, kPLUGIN, kSOFTKEY, kSYS, kTIME, kVMEM, kXPTSTAT,
};

struct Registration {
    int app;
    int localId;
    int id;
};

// The pages every app registers at start-up, in init order, and the ids
// they come out with.
const Registration kStartUp[] = {
    {kBKGD, 0, 0},      {kBKGD, 1, 4},      {kBKGDPAT, 0, 16},  {kBKGDPAT, 1, 20},  {kCONFIG, 0, 32},
    {kDSK, 0, 48},      {kINPUT, 0, 64},    {kKEY, 0, 80},      {kKEY, 1, 84},      {kMEMORY, 0, 96},
    {kMEMORY, 1, 100},  {kMEMORY, 2, 104},  {kMEMORY, 3, 108},  {kMENUOFF, 0, 112}, {kMV, 0, 128},
    {kMV, 1, 132},      {kOUTPUT, 0, 144},  {kPinP, 0, 160},    {kPinP, 1, 164},    {kPLUGIN, 0, 176},
    {kSOFTKEY, 0, 192}, {kSYS, 1, 212},     {kTIME, 0, 224},    {kVMEM, 0, 240},    {kVMEM, 1, 244},
    {kVMEM, 3, 252},    {kVMEM, 2, 248},    {kXPTSTAT, 0, 1},
};

class PageIds : public testing::Test {
protected:
    void SetUp() override { resetFrameState(); }
    void registerStartUpPages() {
        for (const Registration& r : kStartUp) toGlobalId(r.app, r.localId);
    }
};

TEST_F(PageIds, StartUpRegistrationsGetTheirIds) {
    for (const Registration& r : kStartUp)
        EXPECT_EQ(toGlobalId(r.app, r.localId), r.id) << "app " << r.app << " local " << r.localId;
}

TEST_F(PageIds, TheSamePairKeepsItsIdWithoutANewEntry) {
    registerStartUpPages();
    EXPECT_EQ(toGlobalId(kXPTSTAT, 0), 1);
    EXPECT_EQ(fromGlobalId(2).appIndex, -1);
    EXPECT_EQ(fromGlobalId(1).appIndex, kXPTSTAT);
    EXPECT_EQ(fromGlobalId(1).localId, 0);
}

TEST_F(PageIds, ATakenStartIndexProbesToTheNextFreeEntry) {
    registerStartUpPages();
    // Input channel 4 starts at 80, which the key app holds; 81 is free.
    EXPECT_EQ(toGlobalId(kINPUT, 4), 81);
    EXPECT_EQ(fromGlobalId(81).appIndex, kINPUT);
    EXPECT_EQ(fromGlobalId(81).localId, 4);
}

TEST_F(PageIds, ProbeWrapsPastTheLastEntry) {
    for (int id = 252; id < kGlobalIds; ++id) globalIdTable()[id] = {kBKGDPAT, int16_t(id)};
    EXPECT_EQ(toGlobalId(kVMEM, 3), 0);  // starts at 252
}

TEST_F(PageIds, AFullTableGivesNoIdAndKeepsEveryEntry) {
    for (int id = 0; id < kGlobalIds; ++id) globalIdTable()[id] = {3, int16_t(1000 + id)};
    EXPECT_EQ(toGlobalId(kBKGD, 0), kNoGlobalId);
    // A pair that is in the table is still found, whatever its distance from the start index.
    EXPECT_EQ(toGlobalId(3, 1000 + 47), 47);
    for (int id = 0; id < kGlobalIds; ++id) EXPECT_EQ(fromGlobalId(uint8_t(id)).localId, 1000 + id);
}

TEST_F(PageIds, LocalIdStartsAsAnUnsignedByte) {
    // Local id 257 of app 0 starts where local id 1 does.
    EXPECT_EQ(toGlobalId(kBKGD, 257), 4);
    EXPECT_EQ(toGlobalId(kBKGD, 1), 5);
}

}  // namespace
