// The layout chosen from a card's capacity.
#include "sd_diskparam.h"
#include "sd_image_card.h"
#include "sd_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr int kSectorSize = 512;
// One sector of 512 bytes more than this is the smallest capacity that must be refused, so the
// refusal test and the last slice of the full sweep both take their limit from here.
constexpr unsigned long kLargestCard = 67108864;  // 32 GiB
// Bits per FAT entry, indexed by the FAT type itself. The lookup relies on sd::FAT12, sd::FAT16
// and sd::FAT32 being 0, 1 and 2, as do the cluster limit tables further down.
constexpr int kEntryWidth[] = {12, 16, 32};

// One expected result per card size. In each row start, reserved, both FATs and, for FAT12 and
// FAT16, 32 root directory sectors add up to a multiple of boundaryUnit: 4096 sectors give 29 + 1
// + 2 * 1 + 32 = 64, four units of 16.
struct Layout {
    unsigned long total;
    int heads;
    int sectorsPerTrack;
    int secPerCluster;
    int boundaryUnit;
    int fatType;
    int fatLength;
    // Sectors before the partition, compared with getHiddenSectors().
    int start;
    int reserved;
    // Compared with the value choose_layout returns, not with a getter.
    int partitionType;
};

// Lets a failing parameter be reported by its card size instead of as a dump of the bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const Layout& layout) { return out << layout.total << " sectors"; }

// Runs the layout choice on a bare number of sectors. The capacity is handed over with
// setCapacity, so a test needs no image, and one fixture can be used for many sizes in turn.
class LayoutFixture {
public:
    LayoutFixture() : card_("/nonexistent/card"), param_(card_) {}
    sd::CDiskParam& param() { return param_; }
    // Sets the capacity first, because the choice is made from it. The result is the partition
    // type, or a negative code when the size is refused; sys receives the sectors of the system
    // area, that is reserved sectors, both FATs and root directory. The getters of param()
    // describe the size chosen last.
    int choose(unsigned long total, unsigned& sys)
    {
        param_.setCapacity(total, kSectorSize);
        return param_.choose_layout(sys);
    }

private:
    // Must stay declared before param_, which is constructed from it; members are built in order
    // of declaration.
    sd::CImageCard card_;
    sd::CDiskParam param_;
};

// The test's own count of FAT sectors, kept apart from the tested class so that an error there is
// not repeated here. Two entries precede those of the clusters, and a started sector counts as a
// whole one: 4084 clusters of FAT12 need 12 * 4086 = 49032 bits, which round up to 12 sectors of
// 4096 bits.
uint64_t fatSectorsFor(int fatType, uint64_t clusters)
{
    const uint64_t bits = static_cast<uint64_t>(kEntryWidth[fatType]) * (clusters + 2);
    return (bits + 8 * kSectorSize - 1) / (8 * kSectorSize);
}

// Each capacity class limit and the sector after it.
const Layout kLayouts[] = {
    {4096, 2, 16, 16, 16, sd::FAT12, 1, 29, 1, 0x01},
    {4097, 2, 32, 16, 16, sd::FAT12, 1, 29, 1, 0x01},
    {16384, 2, 32, 16, 16, sd::FAT12, 3, 25, 1, 0x01},
    {16385, 2, 32, 32, 32, sd::FAT12, 2, 59, 1, 0x01},
    {32768, 2, 32, 32, 32, sd::FAT12, 3, 57, 1, 0x01},
    {32769, 4, 32, 32, 32, sd::FAT12, 3, 57, 1, 0x01},
    {65536, 4, 32, 32, 32, sd::FAT12, 6, 51, 1, 0x04},
    {65537, 8, 32, 32, 32, sd::FAT12, 6, 51, 1, 0x04},
    // FAT12 while the layout has at most 4084 clusters; then, where FAT12
    // would have 4085 and FAT16 4084, FAT16 on half-size clusters.
    {130719, 8, 32, 32, 32, sd::FAT12, 12, 39, 1, 0x06},
    {130720, 8, 32, 32, 32, sd::FAT12, 12, 39, 1, 0x06},
    {130815, 8, 32, 32, 32, sd::FAT12, 12, 39, 1, 0x06},
    {130816, 8, 32, 16, 32, sd::FAT16, 32, 63, 1, 0x06},
    {130847, 8, 32, 16, 32, sd::FAT16, 32, 63, 1, 0x06},
    {130848, 8, 32, 32, 32, sd::FAT16, 16, 63, 1, 0x06},
    {131072, 8, 32, 32, 32, sd::FAT16, 16, 63, 1, 0x06},
    {131073, 8, 32, 32, 64, sd::FAT16, 16, 127, 1, 0x06},
    {262144, 8, 32, 32, 64, sd::FAT16, 32, 95, 1, 0x06},
    {262145, 16, 32, 32, 64, sd::FAT16, 32, 95, 1, 0x06},
    {524288, 16, 32, 32, 64, sd::FAT16, 64, 95, 1, 0x06},
    {524289, 16, 63, 32, 128, sd::FAT16, 64, 223, 1, 0x06},
    {1032192, 16, 63, 32, 128, sd::FAT16, 126, 227, 1, 0x06},
    {1032193, 32, 63, 32, 128, sd::FAT16, 126, 227, 1, 0x06},
    {2064384, 32, 63, 32, 128, sd::FAT16, 252, 231, 1, 0x06},
    {2064385, 64, 63, 32, 128, sd::FAT16, 252, 231, 1, 0x06},
    {2097152, 64, 63, 32, 128, sd::FAT16, 256, 223, 1, 0x06},
    {2097153, 64, 63, 64, 128, sd::FAT16, 128, 223, 1, 0x06},
    {4128768, 64, 63, 64, 128, sd::FAT16, 252, 231, 1, 0x06},
    {4128769, 128, 63, 64, 128, sd::FAT16, 252, 231, 1, 0x06},
    {4194304, 128, 63, 64, 128, sd::FAT16, 256, 223, 1, 0x06},
    // FAT32 on half-size clusters until 64-sector ones give 65525 clusters.
    {4194305, 128, 63, 32, 8192, sd::FAT32, 1021, 8192, 6150, 0x0B},
    {4209983, 128, 63, 32, 8192, sd::FAT32, 1024, 8192, 6144, 0x0B},
    {4209984, 128, 63, 64, 8192, sd::FAT32, 512, 8192, 7168, 0x0B},
    {8257536, 128, 63, 64, 8192, sd::FAT32, 1007, 8192, 6178, 0x0B},
    {8257537, 255, 63, 64, 8192, sd::FAT32, 1007, 8192, 6178, 0x0B},
    {67108864, 255, 63, 64, 8192, sd::FAT32, 8189, 8192, 8198, 0x0C},
    // The partition type on both sides of its data-size limits: D is the
    // card less the start and the system area.
    {32775, 4, 32, 32, 32, sd::FAT12, 3, 57, 1, 0x01},                 // D 32679
    {32776, 4, 32, 32, 32, sd::FAT12, 3, 57, 1, 0x04},                 // D 32680
    {65631, 8, 32, 32, 32, sd::FAT12, 7, 49, 1, 0x04},                 // D 65535
    {65632, 8, 32, 32, 32, sd::FAT12, 7, 49, 1, 0x06},                 // D 65536
    {16466943, 255, 63, 64, 8192, sd::FAT32, 2009, 8192, 4174, 0x0B},  // D 16450559
    {16466944, 255, 63, 64, 8192, sd::FAT32, 2009, 8192, 4174, 0x0C},  // D 16450560
};

class CapacityClass : public testing::TestWithParam<Layout> {};

// For 16384 sectors the row follows from itself: the system area is 1 + 2 * 3 + 32 = 39, a start
// of 25 brings it to 64, and the remaining 16320 sectors hold 1020 clusters of 16, whose 12264
// bits of FAT fill 3 sectors.
TEST_P(CapacityClass, ChoosesTheLayoutOfItsClass)
{
    const Layout& want = GetParam();
    LayoutFixture fixture;
    unsigned sys = 0;
    const int type = fixture.choose(want.total, sys);
    const sd::CDiskParam& param = fixture.param();
    // These are expectations and not assertions, so one wrong row shows all its differing fields
    // at once.
    EXPECT_EQ(type, want.partitionType);
    EXPECT_EQ(param.getGeometry().heads, want.heads);
    EXPECT_EQ(param.getGeometry().sectors, want.sectorsPerTrack);
    EXPECT_EQ(param.getSecPerCluster(), want.secPerCluster);
    EXPECT_EQ(param.get_boundary_unit(), want.boundaryUnit);
    EXPECT_EQ(param.getFatType(), want.fatType);
    EXPECT_EQ(param.getFatLength(), want.fatLength);
    EXPECT_EQ(param.getHiddenSectors(), want.start);
    EXPECT_EQ(param.getReservedSectors(), want.reserved);
}

INSTANTIATE_TEST_SUITE_P(Limits, CapacityClass, testing::ValuesIn(kLayouts));

TEST(Layout, RefusesCardsAbove32GiB)
{
    LayoutFixture fixture;
    unsigned sys = 0;
    // The flag is a global that outlives the test, so it is put back to 0 once the message has
    // been captured.
    sd::verbose = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(fixture.choose(kLargestCard + 1, sys), sd::kInvalid);
    const std::string out = testing::internal::GetCapturedStdout();
    sd::verbose = 0;
    EXPECT_NE(out.find("int sd::CDiskParam::readParams(int) : Unsupported Device Size.\n"), std::string::npos) << out;
    // A refused size leaves no cluster size behind that could be mistaken for a layout.
    EXPECT_EQ(fixture.param().getSecPerCluster(), 0);
}

// 512 entries of 32 bytes are 16384 bytes, or 32 sectors. The system area is then one reserved
// sector, two FATs of 3 sectors and the root directory, 39 in all.
TEST(Layout, RootDirectoryOfFat12AndFat16Takes32Sectors)
{
    LayoutFixture fixture;
    unsigned sys = 0;
    ASSERT_GT(fixture.choose(16384, sys), 0);
    EXPECT_EQ(fixture.param().getRootEntries(), 512);
    EXPECT_EQ(fixture.param().getRootDirSectors(), 32);
    EXPECT_EQ(sys, 1u + 2u * 3u + 32u);
}

// The argument is the size of the system area, the result the start that makes both together a
// multiple of the unit. For 45 the gap to 48 is 3, and one more unit gives 19. For 48 the gap is a
// whole unit and nothing is added, so results run from 16 to 31.
TEST(Layout, PartitionStartCompletesTheBoundaryUnit)
{
    LayoutFixture fixture;
    // The capacity alone settles the boundary unit; no layout has to be chosen first.
    fixture.param().setCapacity(16384, kSectorSize);  // unit 16
    EXPECT_EQ(fixture.param().get_MBR_space(45), 19);
    EXPECT_EQ(fixture.param().get_MBR_space(48), 16);
    EXPECT_EQ(fixture.param().get_MBR_space(47), 17);
    EXPECT_EQ(fixture.param().get_MBR_space(33), 31);
}

TEST(Layout, Fat32ReservedAreaKeepsAtLeastTenSectors)
{
    // 4092 FAT sectors would leave 8 reserved sectors before the next 8192.
    LayoutFixture fixture;
    unsigned sys = 0;
    ASSERT_GT(fixture.choose(33529792, sys), 0);
    EXPECT_EQ(fixture.param().getFatLength(), 4092);
    EXPECT_EQ(fixture.param().getReservedSectors(), 8200);
    // Asking again after the choice must give the reserved size already stored, since both go with
    // the same FAT length.
    EXPECT_EQ(fixture.param().calc_fat32_reserved(), 8200);
    EXPECT_EQ(sys, 8200u + 2u * 4092u);
}

// Sizes whose FAT length flips between two values: each length leaves a
// cluster count that needs the other one.
struct Oscillating {
    unsigned long total;
    // The larger of the two lengths, the one the layout has to settle on.
    int fatLength;
};
std::ostream& operator<<(std::ostream& out, const Oscillating& size) { return out << size.total << " sectors"; }

class OscillatingSize : public testing::TestWithParam<Oscillating> {};

// For 385184 sectors, 47 FAT sectors put the data at 192 and leave 12031 clusters, whose 12033
// entries are one more than 47 sectors hold. With 48 the data moves to 256, leaving 12029 clusters
// that need only 47. Recomputing until the length stands still would never end, and stopping at 47
// would leave a cluster without an entry.
TEST_P(OscillatingSize, TakesTheLargerFatLength)
{
    const Oscillating& size = GetParam();
    LayoutFixture fixture;
    unsigned sys = 0;
    ASSERT_GT(fixture.choose(size.total, sys), 0);
    const sd::CDiskParam& param = fixture.param();
    ASSERT_EQ(param.getFatLength(), size.fatLength);

    // The cycle itself, worked out from the rules: with one length less the
    // clusters need this length, and with this length they need one less.
    const int type = param.getFatType();
    const uint64_t spc = static_cast<uint64_t>(param.getSecPerCluster());
    auto neededWith = [&](int fatLength) {
        uint64_t start = 0;
        uint64_t system = 0;
        if (type == sd::FAT32) {
            // The remainder is taken off a full 8192, so FATs that end exactly on the boundary
            // still get 8192 reserved sectors and not none.
            uint64_t reserved = 8192 - (2 * static_cast<uint64_t>(fatLength)) % 8192;
            if (reserved < 10)
                reserved += 8192;
            start = 8192;
            system = reserved + 2 * static_cast<uint64_t>(fatLength);
        } else {
            const uint64_t unit = static_cast<uint64_t>(param.get_boundary_unit());
            system = 1 + 2 * static_cast<uint64_t>(fatLength) + 32;
            // Lies between 1 and unit, never 0. Only a full unit is used as it is; a smaller gap
            // gets another unit, which keeps the start at one unit or more.
            const uint64_t space = unit - system % unit;
            start = space == unit ? space : space + unit;
        }
        // The division drops a last partial cluster, which needs no FAT entry.
        return fatSectorsFor(type, (size.total - start - system) / spc);
    };
    EXPECT_EQ(neededWith(size.fatLength - 1), static_cast<uint64_t>(size.fatLength));
    EXPECT_EQ(neededWith(size.fatLength), static_cast<uint64_t>(size.fatLength - 1));

    // And the layout built on the larger length holds every cluster.
    const uint64_t clusters = (size.total - static_cast<uint64_t>(param.getHiddenSectors()) - sys) / spc;
    // Not an equality: the larger length has one sector to spare here.
    EXPECT_LE(fatSectorsFor(type, clusters), static_cast<uint64_t>(param.getFatLength()));
}

// Two FAT16 sizes with clusters of 32 and 64 sectors, and one FAT32 size where the minimum of ten
// reserved sectors causes the cycle by moving the data a whole 8192 sectors on.
INSTANTIATE_TEST_SUITE_P(Cycles, OscillatingSize,
                         testing::Values(Oscillating{385184, 48}, Oscillating{3916352, 240},
                                         Oscillating{33529792, 4092}));

// 0 and 1 are smaller than the system area itself, 64 leaves no data sector, and 79 leaves 15, one
// short of a cluster. Subtracting the system area from the first two without a check would wrap
// around in unsigned arithmetic.
TEST(Layout, RefusesACardTooSmallForOneCluster)
{
    LayoutFixture fixture;
    unsigned sys = 0;
    sd::verbose = 1;
    for (unsigned long total : {0UL, 1UL, 64UL, 79UL}) {
        // Each size has its own capture, so a message from an earlier size cannot satisfy a later
        // one.
        testing::internal::CaptureStdout();
        EXPECT_EQ(fixture.choose(total, sys), sd::kInvalid) << total;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Unsupported Device Size."), std::string::npos) << total << ": " << out;
    }
    sd::verbose = 0;
    // 29 sectors before the partition, 35 of system area, one 16-sector cluster.
    EXPECT_GT(fixture.choose(80, sys), 0);
    EXPECT_EQ(fixture.param().getHiddenSectors() + static_cast<int>(sys) + 16, 80);
}

// Every card size up to 32 GiB, in slices that run as separate tests.
constexpr unsigned long kSlices = 16;
// 4194304 sectors, so the second slice begins exactly at the largest FAT16 card.
constexpr unsigned long kSliceSize = kLargestCard / kSlices;
// The sanitizer build is several times slower, and the ARM build runs under
// an emulator about thirty times slower (over four minutes a slice): they check
// every seventh size.
#if defined(__SANITIZE_ADDRESS__) || defined(__arm__)
constexpr unsigned long kStride = 7;
#else
constexpr unsigned long kStride = 1;
#endif
// 29 sectors before the partition, 35 of system area and one 16-sector
// cluster: every smaller card is refused, every larger one is not.
constexpr unsigned long kSmallestAccepted = 80;
// The cluster counts by which readers tell FAT12, FAT16 and FAT32 apart.
constexpr uint64_t kMinClusters[] = {1, 4085, 65525};
// Each limit but the last is one below the next type's minimum, so no cluster count fits two
// types.
constexpr uint64_t kMaxClusters[] = {4084, 65524, 0x0FFFFFF5};
constexpr unsigned long kLargestFat16 = 4194304;  // 2 GiB

// The capacity class's cluster size; half of it only on the two runs of sizes
// where the class's own would leave too few clusters for the FAT type.
uint64_t clusterSizeFor(unsigned long total)
{
    const uint64_t size = total <= 16384 ? 16 : total <= 2097152 ? 32 : 64;
    // At 130816 sectors, clusters of 32 would give FAT16 (130816 - 128) / 32 = 4084, one too few;
    // at 130848 they give 4085. At 4209983, clusters of 64 would give FAT32 65524, and one sector
    // more completes the 65525th.
    const bool halved = (total >= 130816 && total <= 130847) || (total > kLargestFat16 && total <= 4209983);
    return halved ? size / 2 : size;
}

class EverySize : public testing::TestWithParam<unsigned long> {};

// Walks one slice of sizes and tests the rules every accepted layout must keep, rather than fixed
// numbers. The parameter is the slice number.
TEST_P(EverySize, IsAlignedCoveredReadableOrTooSmall)
{
    const unsigned long first = GetParam() * kSliceSize;
    // The last slice also takes kLargestCard itself; the others stop one sector before the next
    // begins.
    const unsigned long last = GetParam() + 1 == kSlices ? kLargestCard : first + kSliceSize - 1;
    LayoutFixture fixture;
    const sd::CDiskParam& param = fixture.param();
    unsigned long failures = 0;
    // A broken rule tends to fail for long runs of sizes, so a slice gives up after ten reports.
    for (unsigned long total = first; total <= last && failures < 10; total += kStride) {
        unsigned sys = 0;
        const int type = fixture.choose(total, sys);
        // The getters are not read for a refused size. A size that is too small but accepted does
        // not slip through, because its cluster count of 0 fails the test below.
        if (type < 0) {
            if (total >= kSmallestAccepted) {
                ADD_FAILURE() << total << " refused with " << type;
                ++failures;
            }
            continue;
        }
        const uint64_t start = static_cast<uint64_t>(param.getHiddenSectors());
        const uint64_t fatLength = static_cast<uint64_t>(param.getFatLength());
        const uint64_t reserved = static_cast<uint64_t>(param.getReservedSectors());
        const int fatType = param.getFatType();
        // FAT32 keeps its root directory in ordinary clusters, so it takes nothing from the system
        // area.
        const uint64_t root = fatType == sd::FAT32 ? 0 : 32;
        const uint64_t system = reserved + 2 * fatLength + root;
        const uint64_t unit = static_cast<uint64_t>(param.get_boundary_unit());
        const uint64_t spc = static_cast<uint64_t>(param.getSecPerCluster());
        // The comparison guards the unsigned subtraction: a system area larger than the card would
        // otherwise look like a huge number of clusters.
        const uint64_t clusters = total >= start + system ? (total - start - system) / spc : 0;
        const uint64_t needed = fatSectorsFor(fatType, clusters);
        // One FAT sector more than needed is allowed, for the sizes whose length flips between two
        // values; two would be waste and one less would leave clusters without entries.
        bool good = system == sys && clusters >= 1 && needed <= fatLength && fatLength <= needed + 1 &&
                    (start + system) % unit == 0 && clusters >= kMinClusters[fatType] &&
                    clusters <= kMaxClusters[fatType] && spc == clusterSizeFor(total) &&
                    (fatType == sd::FAT32) == (total > kLargestFat16);
        if (fatType == sd::FAT32)
            good = good && start == 8192 && reserved >= 10 && (reserved + 2 * fatLength) % 8192 == 0;
        else
            good = good && reserved == 1 && start >= unit && start < 2 * unit;
        if (!good) {
            ADD_FAILURE() << total << ": start " << start << " reserved " << reserved << " fat " << fatLength
                          << " needed " << needed << " clusters " << clusters << " unit " << unit << " cluster size " << spc;
            ++failures;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UpTo32GiB, EverySize, testing::Range(0UL, kSlices));

}  // namespace
