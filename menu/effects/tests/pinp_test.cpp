// The picture-in-picture app on the in-process engine: what each menu
// sends, how the pages follow the layer reports and the keystone, the copy
// button and the joystick.
#include "AppFixture.h"
#include "SharedRecords.h"
#include "qvif_config.h"
#include "qvif_pinp.h"
#include "qvif_system.h"

namespace {

using namespace menuapp_test;

constexpr int kPinP1MenuId = 4;
constexpr int kPinP2MenuId = 5;
// The kind every row of the request table expects; the short name keeps those rows compact.
constexpr uint16_t P = QvifPinP::wireKind;

// Menus of a page, in display order.
enum PinPMenu { kPinP, kBorder, kBorderColor, kPosition, kTrim, kTrimAdjust, kSync, kMenus };

QvifPinP defaultPinP(int index) {
    QvifPinP r;
    setPinPDefaults(r);
    // Set after the defaults, so filling them in cannot overwrite the layer number.
    r.index = uint8_t(index);
    return r;
}

// A square layer trimmed by hand, so that every widget is in use.
QvifPinP manualSquare(int index) {
    QvifPinP r = defaultPinP(index);
    // Trim 2 is "Manual", which together with the square shape enables the trim mode and the four
    // edges. The position below is not zero, so a request that changes one coordinate shows
    // whether the other was kept: x turned by 5 must send {105, -200}.
    r.trim = 2;
    r.position = {100, -200};
    return r;
}

// A template, so the callback may capture the case's values, as the trim edge test does.
template <class Fill>
std::vector<uint8_t> pinp(int index, Fill fill) {
    QvifPinP r;
    // Bit 0 marks the index, which every request of this app must carry to name its layer.
    // Callbacks therefore add their bits to maskA with |=; assigning would lose the index. maskB
    // starts at 0 and may be assigned.
    r.maskA = 1;
    r.index = uint8_t(index);
    fill(r);
    return bytesOf(r);
}

// A record that carries nothing but the index asks the engine for that layer's report. The same
// bytes are expected when a menu position without a widget is called.
std::vector<uint8_t> askFor(int index) {
    return pinp(index, [](QvifPinP&) {});
}

QvifConfig keystone(int on) {
    QvifConfig c;
    // Any value other than 0 counts as on; the enable table uses 7 to check it.
    c.keystone = uint8_t(on);
    return c;
}

class PinPApp : public AppFixture {
protected:
    // Opening one of the two pages closes the other. Tests that need a page to stay shown have to
    // open it last.
    QvtkPage& pinp1() { return open(kPinP1MenuId); }
    QvtkPage& pinp2() { return open(kPinP2MenuId); }
    // Bounds-checked access: a missing menu throws and fails the test instead of reading past the
    // list.
    QvtkSubmenu& menu(QvtkPage& page, int m) { return *page.submenus().at(size_t(m)); }
};

TEST_F(PinPApp, RegistersBothPagesWithSevenMenus) {
    EXPECT_TRUE(pageIdOf(harness, kPinP1MenuId));
    EXPECT_TRUE(pageIdOf(harness, kPinP2MenuId));
    const std::vector<std::string> names = {"PinP", "Border", "Border\n  Color", "Position",
                                            "Trim", "Trim Adjust", "Sync"};
    for (int menuId : {kPinP1MenuId, kPinP2MenuId}) {
        QvtkPage& page = open(menuId);
        // An ASSERT, because the loop after it indexes the menus without a check.
        ASSERT_EQ(page.submenus().size(), size_t(kMenus));
        for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(page.submenus()[i]->name(), names[i]);
    }
    EXPECT_STREQ(pinp1().name(), "PinP1");
    EXPECT_STREQ(pinp2().name(), "PinP2");
}

TEST_F(PinPApp, CopyButtonNamesTheOtherLayerAndSymmetryAsksFirst) {
    EXPECT_STREQ(menu(pinp1(), kSync).get(3)->name(), "Copy To PinP2");
    EXPECT_STREQ(menu(pinp2(), kSync).get(3)->name(), "Copy To PinP1");
    // Gives null if the widget is not a list box, so the pointer is asserted before it is asked
    // whether the list confirms.
    const auto* symmetry = dynamic_cast<const QvtkListBox*>(menu(pinp2(), kSync).get(0));
    ASSERT_TRUE(symmetry);
    EXPECT_TRUE(symmetry->confirms());
}

// ---- requests ----

const RequestCase kRequestCases[] = {
    {"Shape", kPinP, 0, Action::Turn, 1, [] { return pinp(1, [](QvifPinP& r) { r.maskA |= 2, r.shape = 1; }); }, P},
    {"Density", kPinP, 1, Action::Turn, -3,
     [] { return pinp(1, [](QvifPinP& r) { r.maskA |= 8, r.density = 997; }); }, P},
    {"PinPLacksPosition2", kPinP, 2, Action::Call, 0, [] { return askFor(1); }, P},
    {"Pvw", kPinP, 3, Action::Turn, 1, [] { return pinp(1, [](QvifPinP& r) { r.maskA |= 0x10, r.pvw = 1; }); }, P},
    {"BorderOn", kBorder, 0, Action::Turn, 1, [] { return pinp(1, [](QvifPinP& r) { r.maskB = 1, r.border = 1; }); }, P},
    {"BorderWidth", kBorder, 1, Action::Turn, 3,
     [] { return pinp(1, [](QvifPinP& r) { r.maskB = 2, r.borderWidth = 53; }); }, P},
    {"BorderSoft", kBorder, 2, Action::Turn, 2,
     [] { return pinp(1, [](QvifPinP& r) { r.maskB = 4, r.borderSoft = 2; }); }, P},
    {"BorderModeInBlockA", kBorder, 3, Action::Turn, 1,
     [] { return pinp(1, [](QvifPinP& r) { r.maskA |= 0x20, r.borderMode = 1; }); }, P},
    {"BorderColorHue", kBorderColor, 0, Action::Turn, 7,
     [] { return pinp(1, [](QvifPinP& r) { r.maskA |= 0x40, r.borderColor = {7, 0, 1000}; }); }, P},
    {"PositionX", kPosition, 0, Action::Turn, 5,
     [] { return pinp(1, [](QvifPinP& r) { r.maskA |= 0x80, r.position = {105, -200}; }); }, P},
    {"PositionY", kPosition, 1, Action::Turn, -5,
     [] { return pinp(1, [](QvifPinP& r) { r.maskA |= 0x80, r.position = {100, -205}; }); }, P},
    {"Size", kPosition, 2, Action::Turn, 1,
     [] { return pinp(1, [](QvifPinP& r) { r.maskA |= 0x100, r.size = 2501; }); }, P},
    {"PositionLacksPosition3", kPosition, 3, Action::Call, 0, [] { return askFor(1); }, P},
    {"Trim", kTrim, 0, Action::Turn, -1, [] { return pinp(1, [](QvifPinP& r) { r.maskA |= 0x200, r.trim = 1; }); }, P},
    {"TrimOutsideTheListSendsOff", kTrim, 0, Action::SetAndCall, 9,
     [] { return pinp(1, [](QvifPinP& r) { r.maskA |= 0x200, r.trim = 0; }); }, P},
    {"TrimManual", kTrim, 1, Action::Turn, 1,
     [] { return pinp(1, [](QvifPinP& r) { r.maskA |= 0x400, r.trimManual = 1; }); }, P},
    {"Symmetry", kSync, 0, Action::SetAndCall, 3,
     [] { return pinp(1, [](QvifPinP& r) { r.maskA |= 0x1000, r.symmetry = 3; }); }, P},
    {"SyncLacksPosition1", kSync, 1, Action::Call, 0, [] { return askFor(1); }, P},
};

class PinPRequests : public PinPApp, public testing::WithParamInterface<RequestCase> {};

// Each row changes one widget of PinP2 and expects one field beside the index. Density turned by
// -3 from 1000 must send 997 under mask 1 | 8. The border mode sits in the Border menu but travels
// under maskA, unlike on/off, width and soft, which use maskB. A trim value of 9 has no item and
// is sent as 0.
TEST_P(PinPRequests, IndexAndOneField) {
    const RequestCase& c = GetParam();
    QvtkPage& page = pinp2();
    // Gives all rows the same known start on layer 1, so the expected sums do not depend on what
    // the engine reported when the page was opened.
    harness.deliver(manualSquare(1));
    expectSent(sentBy([&] { act(page, c); }), c);
}

INSTANTIATE_TEST_SUITE_P(EveryPosition, PinPRequests, testing::ValuesIn(kRequestCases), CaseName());

TEST_F(PinPApp, PinP1SendsItsOwnIndex) {
    QvtkPage& page = pinp1();
    // The index bit must be set for layer 0 as well, where the index itself is just a zero byte:
    // the mask is 1 | 0x10 = 0x11.
    const auto sent = sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kPinP), 3, 1)); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, pinp(0, [](QvifPinP& r) { r.maskA |= 0x10, r.pvw = 1; }));
}

TEST_F(PinPApp, SymmetryIsSentOnlyOnceConfirmed) {
    QvtkPage& page = pinp1();
    QvtkSubmenu& sync = menu(page, kSync);
    // Changing the list alone must send nothing. The request is caught separately around the
    // answer, which proves that the confirmation triggers it and not the turn.
    EXPECT_TRUE(sentBy([&] { ASSERT_TRUE(probe::change(page, sync, 0, 1)); }).empty());
    EXPECT_TRUE(probe::confirmPending(sync));
    const auto sent = sentBy([&] { probe::answerConfirmation(page, true); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, pinp(0, [](QvifPinP& r) { r.maskA |= 0x1000, r.symmetry = 1; }));
}

// ---- the trim edge rule ----

struct EdgeCase {
    const char* name;
    // 1 ties the edges in mirrored pairs, 0 with 3 and 1 with 2; 0 leaves them free apart from
    // their order.
    uint8_t trimManual;
    int edge;
    int16_t value;
    QvifTrimming shown;
    // All four edges, since a request carries the whole set even when one edge was changed.
    QvifTrimming sent;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

const EdgeCase kEdgeCases[] = {
    {"PairEdge1MirrorsEdge2AndClamps", 1, 1, -500, {{-4000, 4000, -4000, 4000}}, {{-4000, 0, 0, 4000}}},
    {"PairEdge0MirrorsEdge3", 1, 0, -1000, {{-4000, 4000, -4000, 4000}}, {{-1000, 4000, -4000, 1000}}},
    {"PairEdge2MirrorsEdge1", 1, 2, -300, {{-4000, 4000, -4000, 4000}}, {{-4000, 300, -300, 4000}}},
    {"PairEdge3MirrorsEdge0", 1, 3, 700, {{-4000, 4000, -4000, 4000}}, {{-700, 4000, -4000, 700}}},
    {"PairPositiveEdge0ClampsBoth", 1, 0, 200, {{-4000, 4000, -4000, 4000}}, {{0, 4000, -4000, 0}}},
    {"FreeEdge3BelowEdge0PullsItDown", 0, 3, -4500, {{-4000, 4000, -4000, 4000}}, {{-4500, 4000, -4000, -4500}}},
    {"FreeEdge0AboveEdge3PushesItUp", 0, 0, 4200, {{-4000, 4000, -4000, 4000}}, {{4200, 4000, -4000, 4200}}},
    {"FreeEdge1BelowEdge2PullsItDown", 0, 1, -4100, {{-4000, 4000, -4000, 4000}}, {{-4000, -4100, -4100, 4000}}},
    {"FreeEdge2AboveEdge1PushesItUp", 0, 2, 4300, {{-4000, 4000, -4000, 4000}}, {{-4000, 4300, 4300, 4000}}},
    {"FreeInOrderSendsAsShown", 0, 1, 100, {{-4000, 4000, -4000, 4000}}, {{-4000, 100, -4000, 4000}}},
};

class TrimEdges : public PinPApp, public testing::WithParamInterface<EdgeCase> {};

// In pair mode the partner takes the negated value: edge 3 at 700 puts edge 0 at -700. The pair
// may meet at 0 but not cross, so edge 1 at -500 is held at 0 and edge 2 becomes 0 as well. In
// free mode only the order counts: edge 3 at -4500 falls below edge 0 at -4000 and pulls it down
// to -4500.
TEST_P(TrimEdges, AllFourEdgesAfterTheRule) {
    const EdgeCase& c = GetParam();
    QvtkPage& page = pinp1();
    QvifPinP shown = manualSquare(0);
    shown.trimManual = c.trimManual;
    shown.trimAdjust = c.shown;
    harness.deliver(shown);
    QvtkSubmenu& edges = menu(page, kTrimAdjust);
    const auto sent = sentBy([&] {
        // Puts the exact value into the widget and then calls the handler itself, so the rule is
        // tested on the value of the case without turning the field there step by step.
        edges.get(c.edge)->setValue(c.value);
        edges.valueChanged(c.edge);
    });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, pinp(0, [&](QvifPinP& r) { r.maskA |= 0x800, r.trimAdjust = c.sent; }));
}

INSTANTIATE_TEST_SUITE_P(PairAndFree, TrimEdges, testing::ValuesIn(kEdgeCases), CaseName());

// ---- reports into widgets ----

TEST_F(PinPApp, TheLayersReportIsShownOnItsOwnPage) {
    QvifPinP r = manualSquare(1);
    // The shape has to be the square: the other shapes offer only "Off" in the Trim list, and the
    // "Manual" checked below could not appear.
    r.shape = 0;
    r.density = 640;
    r.border = 1;
    r.borderWidth = 120;
    r.borderMode = 1;
    r.size = 3300;
    r.trimManual = 1;
    r.symmetry = 2;
    // Delivered before this test opens a page, so PinP2 has to show a report that came in while it
    // was closed.
    harness.deliver(r);
    QvtkPage& page = pinp2();
    EXPECT_EQ(probe::text(menu(page, kPinP), 1), "64.0");
    EXPECT_EQ(probe::text(menu(page, kBorder), 1), "12.0");
    EXPECT_EQ(probe::text(menu(page, kBorder), 3), "Variable");
    EXPECT_EQ(probe::text(menu(page, kPosition), 2), "33.00");
    EXPECT_EQ(probe::text(menu(page, kTrim), 0), "Manual");
    EXPECT_EQ(probe::text(menu(page, kTrim), 1), "Pair");
    EXPECT_EQ(probe::text(menu(page, kSync), 0), "Y");
    // PinP1's page still shows its own layer.
    EXPECT_EQ(probe::text(menu(pinp1(), kSync), 0), "Off");
}

TEST_F(PinPApp, AReportOfAThirdLayerIsIgnored) {
    QvtkPage& page = pinp1();
    const auto before1 = snapshot(page);
    // Taking this snapshot opens PinP2 and so closes PinP1. The report of the third layer thus
    // arrives with one page shown and one closed, and neither may change.
    const auto before2 = snapshot(pinp2());
    QvifPinP r = manualSquare(2);
    // Values that differ from the defaults in fields the pages show, so a report taken for the
    // wrong layer would be visible in a snapshot.
    r.symmetry = 3;
    r.density = 5;
    harness.deliver(r);
    EXPECT_EQ(snapshot(pinp1()), before1);
    EXPECT_EQ(snapshot(pinp2()), before2);
}

struct TrimItemsCase {
    const char* name;
    uint8_t shape;
    uint8_t trim;
    std::vector<std::string> items;
    // The item shown can differ from the reported trim: a circle reported with trim 2 shows "Off",
    // the only item it offers.
    const char* shown;
};
void PrintTo(const TrimItemsCase& c, std::ostream* os) { *os << c.name; }

// Only shape 0 offers the full list. A trim value without an item, such as 7, falls back to "Off"
// and leaves the items themselves as they are.
const TrimItemsCase kTrimItemCases[] = {
    {"SquareOffersAll", 0, 1, {"Off", "4:3", "Manual"}, "4:3"},
    {"CircleOnlyOff", 1, 2, {"Off"}, "Off"},
    {"HeartOnlyOff", 2, 0, {"Off"}, "Off"},
    {"FlowerOnlyOff", 3, 1, {"Off"}, "Off"},
    {"StarOnlyOff", 4, 2, {"Off"}, "Off"},
    {"SquareUnknownTrimShowsOff", 0, 7, {"Off", "4:3", "Manual"}, "Off"},
};

class TrimItems : public PinPApp, public testing::WithParamInterface<TrimItemsCase> {};

TEST_P(TrimItems, FollowTheShape) {
    const TrimItemsCase& c = GetParam();
    QvifPinP r = defaultPinP(0);
    r.shape = c.shape;
    r.trim = c.trim;
    harness.deliver(r);
    QvtkPage& page = pinp1();
    // Items and selection are checked apart, because the list could be cut correctly and still
    // keep pointing at an item that is gone.
    EXPECT_EQ(itemsOf(menu(page, kTrim), 0), c.items);
    EXPECT_EQ(probe::text(menu(page, kTrim), 0), c.shown);
}

INSTANTIATE_TEST_SUITE_P(EveryShape, TrimItems, testing::ValuesIn(kTrimItemCases), CaseName());

// The enable rule over keystone, shape, trim and symmetry: which groups of
// widgets the operator can reach.
struct EnableCase {
    const char* name;
    // A raw byte, so the table can check that 7 switches the widgets off just as 1 does.
    uint8_t keystone;
    uint8_t shape;
    uint8_t trim;
    uint8_t symmetry;
    bool menus;   // PinP, Border, colour, Position, the Trim list, Symmetry
    bool manual;  // "Manual" and the four edges
    // The copy button, which needs the keystone off and symmetry 0.
    bool copy;
};
void PrintTo(const EnableCase& c, std::ostream* os) { *os << c.name; }

// Three rules cover the table. The menus need keystone 0. The manual widgets need in addition
// shape 0 and trim 2, so CircleManual has them off although trim is 2. Copy needs keystone 0 and
// symmetry 0 but does not look at shape or trim: SymmetryX keeps the manual widgets and loses only
// the copy button.
const EnableCase kEnableCases[] = {
    {"SquareManual", 0, 0, 2, 0, true, true, true},
    {"SquareTrimOff", 0, 0, 0, 0, true, false, true},
    {"SquareTrim43", 0, 0, 1, 0, true, false, true},
    {"CircleManual", 0, 1, 2, 0, true, false, true},
    {"StarManual", 0, 4, 2, 0, true, false, true},
    {"SymmetryX", 0, 0, 2, 1, true, true, false},
    {"SymmetryCenter", 0, 0, 0, 3, true, false, false},
    {"KeystoneSquareManual", 1, 0, 2, 0, false, false, false},
    {"KeystoneAnyValue", 7, 1, 0, 2, false, false, false},
};

class EnableRule : public PinPApp, public testing::WithParamInterface<EnableCase> {};

TEST_P(EnableRule, FromTheReportAndTheKeystone) {
    const EnableCase& c = GetParam();
    // Sent before the layer report, because a keystone change makes the app ask for the layers
    // again. The report under test then comes last.
    harness.deliver(keystone(c.keystone));
    QvifPinP r = defaultPinP(0);
    r.shape = c.shape;
    r.trim = c.trim;
    r.symmetry = c.symmetry;
    harness.deliver(r);
    QvtkPage& page = pinp1();
    // Some positions hold no widget, for example position 2 of PinP and position 3 of Position.
    // There get() returns null and the position is skipped.
    for (int m : {kPinP, kBorder, kBorderColor, kPosition})
        for (int pos = 0; pos < QvtkSubmenu::kPositions; ++pos)
            if (menu(page, m).get(pos)) {
                EXPECT_EQ(probe::enabled(menu(page, m), pos), c.menus) << m << " " << pos;
            }
    EXPECT_EQ(probe::enabled(menu(page, kTrim), 0), c.menus);
    EXPECT_EQ(probe::enabled(menu(page, kSync), 0), c.menus);
    // "Manual" and the four edges share one condition, while the Trim list beside them follows the
    // wider one; otherwise the operator could not switch back to manual trim.
    EXPECT_EQ(probe::enabled(menu(page, kTrim), 1), c.manual);
    for (int edge = 0; edge < 4; ++edge) EXPECT_EQ(probe::enabled(menu(page, kTrimAdjust), edge), c.manual) << edge;
    EXPECT_EQ(probe::enabled(menu(page, kSync), 3), c.copy);
}

INSTANTIATE_TEST_SUITE_P(Table, EnableRule, testing::ValuesIn(kEnableCases), CaseName());

// Bounds are raw record values; the last number is the count of decimals, so Size up to 10000 with
// two decimals reads 100.00. Width starts at 1, not at 0 like Density and Soft.
const NumberFieldCase kNumberFields[] = {
    {kPinP, 1, "Density", 0, 1000, 1},
    {kBorder, 1, "Width", 1, 1000, 1},
    {kBorder, 2, "Soft", 0, 1000, 1},
    {kPosition, 0, nullptr, -10000, 10000, kToolkitsDecimals},
    {kPosition, 1, nullptr, -10000, 10000, kToolkitsDecimals},
    {kPosition, 2, "Size", 0, 10000, 2},
};

class PinPNumberFields : public PinPApp, public testing::WithParamInterface<NumberFieldCase> {};

TEST_P(PinPNumberFields, StopAtTheirBounds) {
    // Delivered for layer 0, the one the page opened on the next line shows.
    harness.deliver(manualSquare(0));
    expectNumberField(pinp1(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, PinPNumberFields, testing::ValuesIn(kNumberFields), NumberFieldName());

// The engine's own keystone change: both layers are asked for again and
// both pages follow; turning it off brings them back.
TEST_F(PinPApp, KeystoneDisablesBothPagesThroughFreshReports) {
    const auto sent = sentBy([&] { engineSets("QvifConfig.keystone", "1"); });
    const auto asked = [&](int index) {
        // Compares whole records, so only a pure request for the layer counts. Other traffic set
        // off by the keystone change is passed over.
        return std::count_if(sent.begin(), sent.end(), [&](const qv::SentRecord& s) { return s.bytes == askFor(index); });
    };
    // Exactly one request for each layer: none would leave a page out of date, and two would mean
    // that both pages ask for both layers.
    EXPECT_EQ(asked(0), 1);
    EXPECT_EQ(asked(1), 1);
    for (int menuId : {kPinP1MenuId, kPinP2MenuId})
        for (const WidgetState& w : snapshot(open(menuId))) EXPECT_FALSE(w.enabled) << w.shown;
    // With the keystone off again the widgets return without a layer being changed by hand. One
    // from each page is checked, the copy button included, which also depends on symmetry.
    engineSets("QvifConfig.keystone", "0");
    EXPECT_TRUE(probe::enabled(menu(pinp2(), kPinP), 0));
    EXPECT_TRUE(probe::enabled(menu(pinp1(), kSync), 3));
}

TEST_F(PinPApp, SystemReportAsksForBothLayersInOneFlush) {
    const size_t before = harness.batches();
    const auto sent = sentBy([&] { harness.deliver(QvifSystem{}); });
    // Other requests may follow, so only the first two are pinned: layer 0, then layer 1, with the
    // same batch number.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, askFor(0));
    EXPECT_EQ(sent[1].bytes, askFor(1));
    EXPECT_EQ(sent[0].batch, sent[1].batch);
    EXPECT_GT(harness.batches(), before);
}

// ---- the copy button ----

TEST_F(PinPApp, CopyTakesTheOwnLayersLastReportButNotShapeOrTrim) {
    QvifPinP own = defaultPinP(0);
    own.shape = 1;
    own.spareA2 = 77;
    // Each copied field except symmetry gets a value of its own, so a field that was missed or
    // mixed up shows in the byte comparison.
    own.density = 300;
    own.pvw = 1;
    own.borderMode = 1;
    own.borderColor = {10, 20, 30};
    own.position = {-1200, 3400};
    own.size = 4100;
    own.trim = 0;
    own.trimAdjust = {{-100, 200, -300, 400}};
    // Has to be 0: with a symmetry set the copy button is disabled and could not be pressed.
    own.symmetry = 0;
    own.border = 1;
    own.borderWidth = 90;
    own.borderSoft = 15;
    harness.deliver(own);
    // "@1" picks the engine's record of the other layer. Trim 2 and pair mode differ from what the
    // own layer reports, so the checks at the end can tell whether the copy left them alone.
    engineSets("QvifPinP@1.trim", "2");
    engineSets("QvifPinP@1.trimManual", "1");

    QvtkPage& page = pinp1();
    // The widgets may show something else; the copy carries the report.
    menu(page, kPinP).get(1)->setValue(999);
    const auto sent = sentBy([&] { ASSERT_TRUE(probe::press(page, menu(page, kSync), 3)); });
    ASSERT_GE(sent.size(), 1u);
    QvifPinP want;
    // All bits from 0 to 12 but three: 0x1fff without shape (2), trim (0x200) and trimManual
    // (0x400) is 0x19fd. A new field that is to be copied needs its bit here as well.
    want.maskA = 0x19fd;
    // Names the target, not the source: the values come from layer 0 and are sent to layer 1.
    want.index = 1;
    want.spareA2 = 77;
    want.density = 300;
    want.pvw = 1;
    want.borderMode = 1;
    want.borderColor = {10, 20, 30};
    want.position = {-1200, 3400};
    want.size = 4100;
    want.trimAdjust = {{-100, 200, -300, 400}};
    // The three border fields of block B: on/off 1, width 2 and soft 4.
    want.maskB = 7;
    want.border = 1;
    want.borderWidth = 90;
    want.borderSoft = 15;
    EXPECT_EQ(sent[0].bytes, bytesOf(want));

    // The target as the engine now holds it. Shape, trim and trimManual are still its own, the
    // rest has come from layer 0.
    const QvifPinP stored = harness.stored<QvifPinP>(1);
    EXPECT_EQ(stored.shape, 0);
    EXPECT_EQ(stored.trim, 2);
    EXPECT_EQ(stored.trimManual, 1);
    EXPECT_EQ(stored.density, 300);
    EXPECT_EQ(stored.position.x, -1200);
    EXPECT_EQ(stored.borderWidth, 90);
}

// Before anything of the layer has been reported (the engine's answers held
// back), a press asks for the layer instead of copying an empty record.
TEST_F(BeforeAnyReport, CopyAsksForItsOwnLayerThenCopiesOnceReported) {
    QvtkPage* page = &openLocal(pageIdOf(harness, kPinP2MenuId).value_or(0));
    harness.clearRequests();
    ASSERT_TRUE(probe::press(*page, *page->submenus().at(kSync), 3));
    // Requests are queued until a flush. This test calls press() without the sentBy helper, so it
    // flushes by hand before looking at them.
    QvifConnection::instance().flush();
    ASSERT_EQ(harness.requests().size(), 1u);
    // Asks for layer 1, the page's own layer, which is the source of the copy; the target is not
    // touched yet.
    EXPECT_EQ(harness.requests()[0].bytes, askFor(1));

    QvifPinP report = defaultPinP(1);
    report.density = 420;
    // Gives the app this one report while the engine's answers are still held back, so the second
    // press can rest on nothing else.
    ASSERT_TRUE(harness.deliverOnly(report));
    harness.clearRequests();
    ASSERT_TRUE(probe::press(*page, *page->submenus().at(kSync), 3));
    QvifConnection::instance().flush();
    ASSERT_EQ(harness.requests().size(), 1u);
    const QvifPinP copy = harness.requests()[0].as<QvifPinP>();
    // PinP2 copies to layer 0, the opposite direction to the test above, with the same field mask.
    EXPECT_EQ(copy.index, 0);
    EXPECT_EQ(copy.maskA, 0x19fdu);
    EXPECT_EQ(copy.density, 420);
}

// ---- the joystick ----

struct JoystickCase {
    const char* name;
    uint8_t kind;
    // Depends on the kind: for a move, code and value are the two distances; for a twist or a
    // reset, code is the source of the event and value the steps.
    int16_t code;
    int16_t value;
    uint32_t maskA;  // 0: nothing is sent
    // Position and size are compared only when maskA has their bit, 0x80 or 0x100; in the other
    // rows they are placeholders.
    QvifVector2D position;
    int16_t size;
};
void PrintTo(const JoystickCase& c, std::ostream* os) { *os << c.name; }

// Starts from (100, -200) and the default size 2500. The move gives 100 + 30 = 130 and -200 - 40 =
// -240; the twist gives 2500 - 25 = 2475. A reset sends position and size together: 1 | 0x80 |
// 0x100 = 0x181.
const JoystickCase kJoystickCases[] = {
    {"MoveAddsDxSubtractsDy", QvifEvent::kJoystickMove, 30, 40, 0x81, {130, -240}, 0},
    {"TwistChangesSize", QvifEvent::kEncoder, QvifEvent::kSourceJoystick, -25, 0x101, {}, 2475},
    {"ResetToTheDefaults", QvifEvent::kReset, QvifEvent::kSourceJoystick, 0, 0x181, {0, 0}, 2500},
    {"ResetOfAnotherSourceSendsNothing", QvifEvent::kReset, 2, 0, 0, {}, 0},
};

class Joystick : public PinPApp, public testing::WithParamInterface<JoystickCase> {
protected:
    // Sends the event straight to PinP2's page whether it is open or not, which lets the same
    // events be tried on a closed page.
    std::vector<qv::SentRecord> steer(const JoystickCase& c) {
        return sentBy([&] { harness.deliver(pageEvent(harness, kPinP2MenuId, c.kind, c.code, c.value)); });
    }
};

TEST_P(Joystick, WhileThePageIsShown) {
    const JoystickCase& c = GetParam();
    harness.deliver(manualSquare(1));
    pinp2();
    const auto sent = steer(c);
    if (c.maskA == 0) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    QvifPinP want;
    want.maskA = c.maskA;
    want.index = 1;
    // Copies just the fields that the mask announces. The rest stays as constructed, and the byte
    // comparison then also proves that the request carries no leftovers.
    if (c.maskA & 0x80) want.position = c.position;
    if (c.maskA & 0x100) want.size = c.size;
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
}

TEST_P(Joystick, NothingBeforeThePageOpensOrAfterItCloses) {
    const JoystickCase& c = GetParam();
    // The layer is already reported, so silence in the first check comes from the page being
    // closed and not from a missing position to add to.
    harness.deliver(manualSquare(1));
    EXPECT_TRUE(steer(c).empty());
    pinp2();
    pinp1();  // PinP2's page is closed again
    EXPECT_TRUE(steer(c).empty());
}

TEST_P(Joystick, NothingWhileTheKeystoneIsOn) {
    const JoystickCase& c = GetParam();
    pinp2();
    // Switched on while the page is open, so an open page alone must not be enough to steer. The
    // reports this brings are outside steer() and do not count.
    engineSets("QvifConfig.keystone", "1");
    EXPECT_TRUE(steer(c).empty());
}

INSTANTIATE_TEST_SUITE_P(Events, Joystick, testing::ValuesIn(kJoystickCases), CaseName());

// Sums past an end of int16 stop there, as the background's and the key's
// positions do, instead of jumping to the opposite edge.
struct EndCase {
    const char* name;
    QvifVector2D from;
    int16_t size;
    int dx, dy, twist;
    QvifVector2D position;
    // The size expected after the twist. It is held only at the ends of int16, so the second row
    // ends at 0 - 30000 = -30000, below the 0 at which the widget stops.
    int16_t sized;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

// First row: 10000 + 30000 = 40000 is held at 32767, and -10000 - 30000 = -40000 at -32768. The
// last row stays inside and must come out as the plain sum.
const EndCase kEndCases[] = {
    {"PastTheUpperEnds", {10000, -10000}, 10000, 30000, 30000, 30000, {32767, -32768}, 32767},
    {"PastTheLowerEnds", {-10000, 10000}, 0, -30000, -30000, -30000, {-32768, 32767}, -30000},
    {"InsideUnchanged", {100, -200}, 2500, 30, 40, -25, {130, -240}, 2475},
};

class JoystickEnds : public PinPApp, public testing::WithParamInterface<EndCase> {};

TEST_P(JoystickEnds, SumsStopAtTheInt16Ends) {
    const EndCase& c = GetParam();
    QvifPinP layer = defaultPinP(0);
    layer.position = c.from;
    layer.size = c.size;
    harness.deliver(layer);
    pinp1();
    harness.clearRequests();
    ASSERT_TRUE(harness.joystickMove(c.dx, c.dy));
    auto sent = harness.requestsOf<QvifPinP>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].position.x, c.position.x);
    EXPECT_EQ(sent[0].position.y, c.position.y);
    // The move has changed the layer, so the starting record is delivered again and the twist
    // begins from the values of the case. The requests are cleared afterwards for the same reason
    // as before the move.
    harness.deliver(layer);
    harness.clearRequests();
    ASSERT_TRUE(harness.joystickTwist(c.twist));
    sent = harness.requestsOf<QvifPinP>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size, c.sized);
}

INSTANTIATE_TEST_SUITE_P(Table, JoystickEnds, testing::ValuesIn(kEndCases), CaseName());

TEST_F(PinPApp, JoystickMovesTheEnginesLayerAndThePageFollows) {
    QvtkPage& page = pinp1();
    // From the default position the layer goes to (250, -100). The engine's record is checked
    // first, then the widget, which has to show the same raw 250.
    ASSERT_TRUE(harness.joystickMove(250, 100));
    EXPECT_EQ(harness.stored<QvifPinP>(0).position.x, 250);
    EXPECT_EQ(harness.stored<QvifPinP>(0).position.y, -100);
    EXPECT_EQ(probe::value(menu(page, kPosition), 0), 250);
    // The other layer has to stay where it was, so the request must have named layer 0.
    EXPECT_EQ(harness.stored<QvifPinP>(1).position.x, 0);
}

}  // namespace
