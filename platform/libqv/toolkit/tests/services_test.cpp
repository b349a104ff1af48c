// The services' own rules: bounded table copies, pad lamps, card file names.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "QvtkServices.h"

namespace {

// The first and last bytes are marked so that a short copy shows. With rows of 27 bytes,
// table[99][26] is byte 99 * 27 + 26 = 2699, the last of 2700.
TEST(QvtkMemoryTables, CopiesOnlyIntoABufferThatHoldsTheTable) {
    QvtkMemory& m = QvtkMemory::instance();
    std::vector<uint8_t> rows(QvtkMemory::kStatusTableSize, 0);
    rows[0] = 1;
    rows[QvtkMemory::kStatusTableSize - 1] = 7;
    m.setShotMemStatus(rows.data(), rows.size());
    uint8_t table[100][27] = {};
    EXPECT_EQ(m.getShotMemStatus(table), 0);
    EXPECT_EQ(table[0][0], 1);
    EXPECT_EQ(table[99][26], 7);
    // The source's first byte is 1, so a small[0] that is still 0 shows the refused call wrote
    // nothing, not even the part that would have fitted.
    uint8_t small[10] = {};
    EXPECT_LT(m.getShotMemStatus(small), 0);
    EXPECT_EQ(small[0], 0);
    EXPECT_LT(m.getEventTimeLine(nullptr, QvtkMemory::kTimelineSize), 0);
}

TEST(QvtkMemoryTables, AnEmptyTimelineCannotBeReadUntilOneArrives) {
    // instance() is shared by the whole test program, so the timeline is filled and then cleared
    // here instead of relying on what earlier tests left behind.
    QvtkMemory& m = QvtkMemory::instance();
    uint8_t entries[64][8];
    std::memset(entries, 0xaa, sizeof entries);
    m.setEventTimeLine(entries, sizeof entries);
    m.setEventTimeLine(nullptr, 0);
    uint8_t got[64][8] = {};
    EXPECT_LT(m.getEventTimeLine(got), 0);
    EXPECT_EQ(got[0][0], 0);
    m.setEventTimeLine(entries, sizeof entries);
    EXPECT_EQ(m.getEventTimeLine(got), 0);
    EXPECT_EQ(got[63][7], 0xaa);
}

TEST(QvtkMemoryTables, PadLampsOfKnownKeysOnly) {
    QvtkMemory& m = QvtkMemory::instance();
    // Keys 3 and 18 hold their lamp values, while 10 and 19 must be dropped, so the known keys are
    // not one unbroken range. For -1 the call only has to return, as nothing reads it back.
    m.numpadLedCtl(3, 3);
    m.numpadLedCtl(18, 6);
    m.numpadLedCtl(10, 5);
    m.numpadLedCtl(19, 5);
    m.numpadLedCtl(-1, 5);
    EXPECT_EQ(m.lamp(3), 3);
    EXPECT_EQ(m.lamp(18), 6);
    EXPECT_EQ(m.lamp(10), 0);
    EXPECT_EQ(m.lamp(19), 0);
}

struct NameCase {
    const char* name;
    int code;
    bool accepted;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class QvtkSdNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(QvtkSdNames, SearchTargetsFollowTheTypeCode) {
    EXPECT_EQ(QvtkSdFileList::isSearchTargetFile(GetParam().name, GetParam().code), GetParam().accepted);
}

// Code 1 takes .clp in either case but not .bmp, and code 9 refuses the very name that code 1
// takes. Code 5 takes a name without an extension, yet still refuses "..".
INSTANTIATE_TEST_SUITE_P(Table, QvtkSdNames,
                         ::testing::Values(NameCase{"qv001.clp", 1, true}, NameCase{"QV002.CLP", 1, true},
                                           NameCase{"qv001.bmp", 1, false}, NameCase{"QV001.png", 0, true},
                                           NameCase{"QV001.s73", 2, true}, NameCase{"QV001", 5, true},
                                           NameCase{"..", 5, false}, NameCase{"", 0, false},
                                           NameCase{"VERYLONGNAME.clp", 1, false}, NameCase{"QV001.clp", 9, false},
                                           NameCase{nullptr, 1, false}));

// After a failed generateFileInfoList the list must still answer calls: index 0 is already past
// the end, so both getters give null.
TEST(QvtkSdFileLists, UnknownFolderGivesAnEmptyListAndNoRecords) {
    QvtkSdFileList list;
    EXPECT_NE(list.generateFileInfoList(12), 0);
    EXPECT_EQ(list.getTotal(), 0);
    EXPECT_EQ(list.getFileInfo(0), nullptr);
    EXPECT_EQ(list.getThumbnailInfo(0), nullptr);
    EXPECT_NE(list.createThumbnailImage(0, 0), 0);
}

TEST(QvtkPluginMenus, OpenMenuIsKept) {
    QvtkPluginApp::instance().openMenu(33);
    EXPECT_EQ(QvtkPluginApp::instance().lastOpenedMenu(), 33);
}

}  // namespace
