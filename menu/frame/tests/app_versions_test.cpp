// The version each app of the whole program reports in its init: its own
// entry of the version list, or none.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "MenuAppTest.h"

namespace {

constexpr int kNone = -1;

// In app table order: the app, its version entry and the revision of its
// version 2.1.x.0.
struct VersionRow {
    const char* app;
    int entry;
    uint8_t revision;
};
const VersionRow kVersionRows[] = {
    {"BKGD", 2, 0},        {"BKGDPAT", 15, 0}, {"CONFIG", 13, 0}, {"DSK", 5, 0},    {"INPUT", 11, 0},
    {"KEY", 3, 0},         {"MEMORY", 9, 0},   {"MENUOFF", kNone, 0}, {"MV", 10, 0}, {"OUTPUT", 12, 0},
    {"PinP", 4, 0},        {"PLUGIN", 7, 0},   {"SOFTKEY", kNone, 0}, {"SYS", 14, 0}, {"TIME", 6, 0},
    {"VMEM", 8, 1},        {"XPTSTAT", 16, 0},
};

TEST(AppVersions, EachAppsInitReportsItsOwnEntryAlone) {
    ASSERT_EQ(size_t(AppRegister::count), std::size(kVersionRows));
    qv::Harness harness;
    qvtk::restoreAsBuilt();
    resetSharedRecords();
    ASSERT_TRUE(harness.connect());
    static char program[] = "menuapp";
    char* argv[] = {program, nullptr};
    for (int i = 0; i < AppRegister::count; ++i) {
        const VersionRow& row = kVersionRows[i];
        SCOPED_TRACE(row.app);
        harness.clearRequests();
        AppRegister::current = i;
        AppRegister::apps[i]->init(1, argv);
        QvifConnection::instance().flush();
        std::vector<QvifSystem> versions;
        for (const QvifSystem& r : harness.requestsOf<QvifSystem>())
            if (r.versionMask != 0) versions.push_back(r);
        if (row.entry == kNone) {
            EXPECT_TRUE(versions.empty());
            continue;
        }
        ASSERT_EQ(versions.size(), 1u);
        QvifSystem want = menuapp_test::versionRequest(row.entry);
        want.versions[row.entry][2] = row.revision;
        EXPECT_EQ(std::memcmp(&versions[0], &want, sizeof want), 0);
    }
}

}  // namespace
