// The downstream keyer app on the in-process engine: every position's
// request, the mask adjust clamp, and the enable rules from the report.
#include "AppFixture.h"
#include "qvif_dsk.h"
#include "qvif_system.h"

namespace {

using namespace menuapp_test;

constexpr int kDskMenuId = 6;
// Short name for the record kind that ends each row of the request table.
constexpr uint16_t D = QvifDsk::wireKind;

// The values index the page's submenus, so their order has to match the names listed in the
// registration test.
enum DskMenu { kDsk, kAdjust, kFillMatte, kEdge1, kEdge2, kEdgeColor, kMask, kMaskAdjust, kMenus };

// Builds the bytes expected on the wire: a fresh record in which fill sets only the mask bit and
// the field it covers. Since all bytes are compared, any further field or bit in a request makes
// the test fail.
template <class Fill>
std::vector<uint8_t> dsk(Fill fill) {
    QvifDsk r;
    fill(r);
    return bytesOf(r);
}

// Everything in use: Lum key, a drop edge, a manual mask.
QvifDsk allInUse() {
    // The request table counts from these values: one step up turns edge type 2 into 3 and mask
    // mode 1 into 2.
    QvifDsk r = kDskDefaults;
    r.keyType = 0;
    r.edgeType = 2;
    r.maskMode = 1;
    return r;
}

class DskApp : public AppFixture {
protected:
    // Each call opens the page, and menu() does so through it. The tests therefore fetch the page
    // or menu before they start recording with sentBy.
    QvtkPage& page() { return open(kDskMenuId); }
    QvtkSubmenu& menu(int m) { return *page().submenus().at(size_t(m)); }
};

TEST_F(DskApp, RegistersOnePageWithEightMenus) {
    ASSERT_TRUE(pageIdOf(harness, kDskMenuId));
    QvtkPage& p = page();
    EXPECT_STREQ(p.name(), "DSK");
    const std::vector<std::string> names = {"DSK",   "Adjust",     "Fill Matte", "Edge1",
                                            "Edge2", "Edge Color", "Mask",       "Mask Adjust"};
    ASSERT_EQ(p.submenus().size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(p.submenus()[i]->name(), names[i]);
    // Casting to a reference throws if the submenu is not a colour menu, which fails the test
    // without a separate null check.
    EXPECT_EQ(dynamic_cast<const QvtkColorMenu&>(*p.submenus()[kFillMatte]).kind(), 0);
    EXPECT_EQ(dynamic_cast<const QvtkColorMenu&>(*p.submenus()[kEdgeColor]).kind(), 7);
}

// Each row names menu, position, action and amount, then the expected bytes. The bit follows the
// position in most menus, so position 2 of Adjust is maskC 4, but a colour goes out whole under
// one maskA bit, as in {9, 0, 1000} after turning only the hue. Gain starts at 1000, and three
// steps down send 997. A call on a position without a widget expects a record with no bit set, and
// a list value outside its items expects 0.
const RequestCase kRequestCases[] = {
    {"TypeLinear", kDsk, 0, Action::Turn, 1, [] { return dsk([](QvifDsk& r) { r.maskB = 1, r.keyType = 1; }); }, D},
    // The first item, "Chroma On", stands for 1.
    {"LumKeyChromaOn", kDsk, 1, Action::Turn, -1,
     [] { return dsk([](QvifDsk& r) { r.maskB = 2, r.lumKeyChroma = 1; }); }, D},
    {"FillMatte", kDsk, 2, Action::Turn, 1, [] { return dsk([](QvifDsk& r) { r.maskB = 4, r.fill = 1; }); }, D},
    {"Pvw", kDsk, 3, Action::Turn, 1, [] { return dsk([](QvifDsk& r) { r.maskB = 8, r.pvw = 1; }); }, D},
    {"Clip", kAdjust, 0, Action::Turn, 5, [] { return dsk([](QvifDsk& r) { r.maskC = 1, r.clip = 5; }); }, D},
    {"Gain", kAdjust, 1, Action::Turn, -3, [] { return dsk([](QvifDsk& r) { r.maskC = 2, r.gain = 997; }); }, D},
    {"Density", kAdjust, 2, Action::Turn, -1, [] { return dsk([](QvifDsk& r) { r.maskC = 4, r.density = 999; }); }, D},
    {"Invert", kAdjust, 3, Action::Turn, 1, [] { return dsk([](QvifDsk& r) { r.maskC = 8, r.invert = 1; }); }, D},
    {"FillMatteHue", kFillMatte, 0, Action::Turn, 9,
     [] { return dsk([](QvifDsk& r) { r.maskA = 1, r.fillMatte = {9, 0, 1000}; }); }, D},
    {"EdgeType", kEdge1, 0, Action::Turn, 1, [] { return dsk([](QvifDsk& r) { r.maskD = 1, r.edgeType = 3; }); }, D},
    {"EdgeWidth", kEdge1, 1, Action::Turn, -2, [] { return dsk([](QvifDsk& r) { r.maskD = 2, r.edgeWidth = 0; }); }, D},
    {"EdgeDirection270", kEdge1, 2, Action::Turn, 6,
     [] { return dsk([](QvifDsk& r) { r.maskD = 4, r.edgeDirection = 6; }); }, D},
    {"EdgeDensity", kEdge1, 3, Action::Turn, -1,
     [] { return dsk([](QvifDsk& r) { r.maskD = 8, r.edgeDensity = 2; }); }, D},
    {"EdgeFill", kEdge2, 0, Action::Turn, 4, [] { return dsk([](QvifDsk& r) { r.maskD = 0x10, r.edgeFill = 4; }); }, D},
    {"Edge2LacksPosition1", kEdge2, 1, Action::Call, 0, [] { return bytesOf(QvifDsk{}); }, D},
    {"EdgeColorLum", kEdgeColor, 2, Action::Turn, 4,
     [] { return dsk([](QvifDsk& r) { r.maskA = 2, r.edgeColor = {0, 0, 4}; }); }, D},
    {"MaskMode", kMask, 0, Action::Turn, 1, [] { return dsk([](QvifDsk& r) { r.maskE = 1, r.maskMode = 2; }); }, D},
    {"MaskInvert", kMask, 1, Action::Turn, 1, [] { return dsk([](QvifDsk& r) { r.maskE = 2, r.maskInvert = 1; }); }, D},
    {"MaskLacksPosition2", kMask, 2, Action::Call, 0, [] { return bytesOf(QvifDsk{}); }, D},
    {"MaskAdjustLacksPosition4", kMaskAdjust, 4, Action::Call, 0, [] { return bytesOf(QvifDsk{}); }, D},
    {"ListOutsideItsItemsSendsZero", kEdge1, 0, Action::SetAndCall, 9,
     [] { return dsk([](QvifDsk& r) { r.maskD = 1, r.edgeType = 0; }); }, D},
};

class DskRequests : public DskApp, public testing::WithParamInterface<RequestCase> {};

TEST_P(DskRequests, OneFieldPerChange) {
    const RequestCase& c = GetParam();
    QvtkPage& p = page();
    // The engine's record is replaced first, so that the turns start from known values and the
    // widgets governed by key type, edge and mask are enabled.
    harness.deliver(allInUse());
    expectSent(sentBy([&] { act(p, c); }), c);
}

INSTANTIATE_TEST_SUITE_P(EveryPosition, DskRequests, testing::ValuesIn(kRequestCases), CaseName());

struct ClampCase {
    // The edge to change, its new value, and all four edges as they must be sent.
    const char* name;
    int edge;
    int16_t value;
    QvifTrimming sent;
};
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

// From the default edges (-2500, 2500, -2500, 2500).
const ClampCase kClampCases[] = {
    {"Edge0AboveEdge3PushesIt", 0, 2700, {{2700, 2500, -2500, 2700}}},
    {"Edge1BelowEdge2PushesIt", 1, -2600, {{-2500, -2600, -2600, 2500}}},
    {"Edge2AboveEdge1PushesIt", 2, 2800, {{-2500, 2800, 2800, 2500}}},
    {"Edge3BelowEdge0PushesIt", 3, -3000, {{-3000, 2500, -2500, -3000}}},
    {"InOrderLeavesThePartner", 0, 100, {{100, 2500, -2500, 2500}}},
};

class MaskAdjustClamp : public DskApp, public testing::WithParamInterface<ClampCase> {};

// Edges 0 and 3 form one pair, 1 and 2 the other: edge 0 may not exceed edge 3, nor edge 2 edge 1.
// The edited edge wins and its partner moves to the same value, so setting edge 0 to 2700 raises
// edge 3 from 2500 to 2700 and leaves the other pair alone.
TEST_P(MaskAdjustClamp, AllFourEdgesSent) {
    const ClampCase& c = GetParam();
    harness.deliver(allInUse());
    QvtkSubmenu& m = menu(kMaskAdjust);
    const auto sent = sentBy([&] {
        // The value is set directly and the change then announced by hand, which reaches the far
        // side of the partner in one step.
        m.get(c.edge)->setValue(c.value);
        m.valueChanged(c.edge);
    });
    ASSERT_EQ(sent.size(), 1u);
    // A single bit, maskA 4, covers the four edges, so the unchanged ones must carry their current
    // values too.
    EXPECT_EQ(sent[0].bytes, dsk([&](QvifDsk& r) { r.maskA = 4, r.maskAdjust = c.sent; }));
}

INSTANTIATE_TEST_SUITE_P(Edges, MaskAdjustClamp, testing::ValuesIn(kClampCases), CaseName());

// One rule per row: the reported field, its value and the widgets it governs.
struct RuleCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*set)(QvifDsk&);
    std::vector<std::pair<int, int>> governed;  // (menu, position)
    bool enabled;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// The widgets under each rule: the Lum key list follows the key type, the direction follows the
// edge type, and the mask's invert and four edges follow the mask mode.
const std::vector<std::pair<int, int>> kLumKey = {{kDsk, 1}};
const std::vector<std::pair<int, int>> kDirection = {{kEdge1, 2}};
const std::vector<std::pair<int, int>> kInvert = {{kMask, 1}};
const std::vector<std::pair<int, int>> kEdges = {{kMaskAdjust, 0}, {kMaskAdjust, 1}, {kMaskAdjust, 2}, {kMaskAdjust, 3}};

// Direction is enabled for edge types 2 and 3 only. The two mask rules differ at mode 2, where
// Invert is enabled but the four edges are not; they need mode 1.
const RuleCase kRuleCases[] = {
    {"LumEnablesLumKey", [](QvifDsk& r) { r.keyType = 0; }, kLumKey, true},
    {"LinearDisablesLumKey", [](QvifDsk& r) { r.keyType = 1; }, kLumKey, false},
    {"EdgeOffNoDirection", [](QvifDsk& r) { r.edgeType = 0; }, kDirection, false},
    {"BorderNoDirection", [](QvifDsk& r) { r.edgeType = 1; }, kDirection, false},
    {"DropHasDirection", [](QvifDsk& r) { r.edgeType = 2; }, kDirection, true},
    {"ShadowHasDirection", [](QvifDsk& r) { r.edgeType = 3; }, kDirection, true},
    {"OutlineNoDirection", [](QvifDsk& r) { r.edgeType = 4; }, kDirection, false},
    {"MaskOffNoInvert", [](QvifDsk& r) { r.maskMode = 0; }, kInvert, false},
    {"MaskManualInvert", [](QvifDsk& r) { r.maskMode = 1; }, kInvert, true},
    {"Mask43Invert", [](QvifDsk& r) { r.maskMode = 2; }, kInvert, true},
    {"MaskOffNoEdges", [](QvifDsk& r) { r.maskMode = 0; }, kEdges, false},
    {"MaskManualEdges", [](QvifDsk& r) { r.maskMode = 1; }, kEdges, true},
    {"Mask43NoEdges", [](QvifDsk& r) { r.maskMode = 2; }, kEdges, false},
};

class DskEnableRules : public DskApp, public testing::WithParamInterface<RuleCase> {};

TEST_P(DskEnableRules, FromTheReport) {
    const RuleCase& c = GetParam();
    // Start from the opposite state so that the report must change it.
    QvifDsk before = kDskDefaults;
    // For a row that expects enabled, key type 1, edge type 0 and mask mode 0 disable all the
    // governed widgets; otherwise 0, 2 and 1 enable them.
    before.keyType = c.enabled ? 1 : 0;
    before.edgeType = c.enabled ? 0 : 2;
    before.maskMode = c.enabled ? 0 : 1;
    harness.deliver(before);
    // Copying the first record means the second report differs in the row's own field alone, so no
    // other field can account for the change.
    QvifDsk r = before;
    c.set(r);
    harness.deliver(r);
    QvtkPage& p = page();
    for (const auto& [m, pos] : c.governed) EXPECT_EQ(probe::enabled(*p.submenus()[size_t(m)], pos), c.enabled);
    // Menus without a rule stay usable whatever the report holds.
    for (int m : {kAdjust, kFillMatte, kEdge2, kEdgeColor})
        for (int pos = 0; pos < QvtkSubmenu::kPositions; ++pos)
            if (p.submenus()[size_t(m)]->get(pos)) {
                // Positions without a widget were skipped above, as these menus do not fill all of
                // theirs.
                EXPECT_TRUE(probe::enabled(*p.submenus()[size_t(m)], pos)) << m << " " << pos;
            }
}

INSTANTIATE_TEST_SUITE_P(Table, DskEnableRules, testing::ValuesIn(kRuleCases), CaseName());

// Bounds are raw values with one decimal: Clip ends at 1080, shown as 108.0.
const NumberFieldCase kNumberFields[] = {
    {kAdjust, 0, "Clip", 0, 1080, 1},
    {kAdjust, 1, "Gain", 0, 2000, 1},
    {kAdjust, 2, "Density", 0, 1000, 1},
};

class DskNumberFields : public DskApp, public testing::WithParamInterface<NumberFieldCase> {};

TEST_P(DskNumberFields, StopAtTheirBounds) {
    harness.deliver(allInUse());
    expectNumberField(page(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, DskNumberFields, testing::ValuesIn(kNumberFields), NumberFieldName());

TEST_F(DskApp, TheEnginesChangeIsShown) {
    // The page is open before the engine changes, so this covers updating widgets already on show.
    // Direction 6 reads 270, gain 1500 reads 150.0, and Lum key value 1 reads Chroma On although
    // that is the first item of its list.
    QvtkPage& p = page();
    engineSets("QvifDsk.edgeDirection", "6");
    engineSets("QvifDsk.gain", "1500");
    engineSets("QvifDsk.lumKeyChroma", "1");
    EXPECT_EQ(probe::text(*p.submenus()[kEdge1], 2), "270");
    EXPECT_EQ(probe::text(*p.submenus()[kAdjust], 1), "150.0");
    EXPECT_EQ(probe::text(*p.submenus()[kDsk], 1), "Chroma On");
}

// One system report must lead to exactly one request, a fresh record with no mask bit set, which
// therefore carries no change of its own.
TEST_F(DskApp, SystemReportAsksForTheRecordAgain) {
    const auto sent = sentBy([&] { harness.deliver(QvifSystem{}); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytesOf(QvifDsk{}));
}

class DskBeforeAnyReport : public BeforeAnyReport {};

TEST_F(DskBeforeAnyReport, WidgetsStartFromTheDefaultRecord) {
    QvtkPage& p = openLocal(0);
    // One row for each menu, one text for each position from 0; rows are shorter where a menu has
    // fewer widgets. The mask edges carry two decimals, so the default -2500 reads -25.00.
    const std::vector<std::vector<std::string>> want = {
        {"Linear", "Chroma Off", "Bus", "Off"},
        {"0.0", "100.0", "100.0", "Off"},
        {"0.0", "0.0", "100.0"},
        {"Off", "2", "0", "100%"},
        {"Color"},
        {"0.0", "0.0", "0.0"},
        {"Off", "Off"},
        {"-25.00", "25.00", "-25.00", "25.00"},
    };
    ASSERT_EQ(p.submenus().size(), want.size());
    for (size_t m = 0; m < want.size(); ++m)
        for (size_t pos = 0; pos < want[m].size(); ++pos)
            EXPECT_EQ(probe::text(*p.submenus()[m], int(pos)), want[m][pos]) << m << " " << pos;
}

}  // namespace
