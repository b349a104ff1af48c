// The initial signal of every crosspoint button and multi-view position,
// read from the toolkit: the defaults the lists take when a report builds
// them, whatever signal the report shows.
#include <algorithm>

#include "MvFixture.h"

namespace {

using namespace mv_test;

// Indexed by element: entry 4n + p belongs to position p of the n-th assign menu, counting from 0,
// so entry 18, "Still2V", is position 2 of menu 4. The order matters because the test compares the
// whole vector at once.
const std::vector<std::string> kXptDefaults = {
    "Black",  "SDI IN1", "SDI IN2", "SDI IN3", "SDI IN4", "SDI IN5", "SDI IN6", "SDI IN7",
    "SDI IN8", "DVI IN", "IN-A1",   "None",    "IN-A2",   "IN-B1",   "IN-B2",   "CBAR",
    "CBGD1",  "Still1V", "Still2V", "None",    "KeyOut",  "CLN",     "None",    "None"};

const std::vector<std::string> kMvDefaults = {"PGM",     "PVW",     "SDI IN1", "SDI IN2", "SDI IN3", "SDI IN4",
                                              "SDI IN5", "SDI IN6", "SDI IN7", "SDI IN8", "DVI IN",  "Still1V",
                                              "Still2V", "Clip1V",  "Clip2V",  "AUX1"};

// In 3D mode the even SDI inputs are not offered: their positions start
// from the first item.
std::vector<std::string> mvDefaultsIn3D() {
    std::vector<std::string> out = kMvDefaults;
    // std::replace takes the old and the new value as one type, hence the explicit std::string.
    // Entries 3, 5, 7 and 9 change, so the result begins PGM, PVW, SDI IN1, SDI IN1, SDI IN3, SDI
    // IN1.
    for (const std::string gone : {"SDI IN2", "SDI IN4", "SDI IN6", "SDI IN8"})
        std::replace(out.begin(), out.end(), gone, std::string("SDI IN1"));
    return out;
}

constexpr uint8_t kStill2V = 58;

// A position without an initial item yields "(none)", so it fails as a readable mismatch, and at()
// throws if the page has too few submenus.
std::vector<std::string> initialItems(QvtkPage& page, int firstMenu, size_t count) {
    std::vector<std::string> out;
    for (size_t e = 0; e < count; ++e)
        out.push_back(probe::initialItem(*page.submenus().at(size_t(firstMenu) + e / 4), int(e % 4)).value_or("(none)"));
    return out;
}

TEST_F(Mv, EveryCrosspointButtonStartsFromItsDefaultSignal) {
    QvtkPage& page = xpt();
    QvifXptAssign r = xptReport();
    // The default of button 1 is "Black", so the text check at the end proves that the report was
    // shown while the initial items stayed at their defaults.
    for (uint8_t& x : r.xpt) x = kStill2V;
    harness.deliver(r);
    EXPECT_EQ(initialItems(page, kXptAssign1, QvifXptAssign::kButtons), kXptDefaults);
    EXPECT_EQ(probe::text(menu(page, kXptAssign1), 0), "Still2V");
}

struct MvInitialCase {
    const char* name;
    int mode3D;
    std::vector<std::string> defaults;
};
void PrintTo(const MvInitialCase& c, std::ostream* os) { *os << c.name; }

class MvInitial : public Mv, public testing::WithParamInterface<MvInitialCase> {};

TEST_P(MvInitial, EveryPositionStartsFromItsDefaultSignal) {
    QvtkPage& page = multiView();
    // The system report goes first because its 3D mode decides which items the multi-view report
    // then builds.
    harness.deliver(systemWith3D(GetParam().mode3D));
    QvifMultiView r = mvReport();
    for (uint8_t& p : r.position) p = kStill2V;
    harness.deliver(r);
    EXPECT_EQ(initialItems(page, kPattern1, QvifMultiView::kPositions), GetParam().defaults);
    EXPECT_EQ(probe::text(menu(page, kPattern4), 3), "Still2V");
}

INSTANTIATE_TEST_SUITE_P(Table, MvInitial,
                         testing::Values(MvInitialCase{"In2DMode", 0, kMvDefaults},
                                         MvInitialCase{"In3DMode", 1, mvDefaultsIn3D()}),
                         CaseName());

}  // namespace
