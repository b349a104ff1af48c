// Colour, position and trimming submenus.
#include <gtest/gtest.h>

#include "QvtkMenus.h"
#include "QvtkPage.h"
#include "toolkit_probe.h"

namespace {

namespace probe = qvtk::probe;

// Overrides valueChanged with or without a call to the base, and records what getValue returns at
// that moment.
class BorderColor : public QvtkColorMenu {
public:
    explicit BorderColor(bool callBase) : QvtkColorMenu("Border\n  Color", 0), callBase_(callBase) {}
    void valueChanged(int index) override {
        if (callBase_) QvtkColorMenu::valueChanged(index);
        sent.push_back(getValue());
    }
    std::vector<QvifColorHSV> sent;

private:
    bool callBase_;
};

// Saturation 500 turned by -20 reads 480 once the base valueChanged has run. Without that call
// getValue still gives 500, so an override that wants the new colour must call the base first.
TEST(QvtkColorMenus, GetValueHasTheEditOnlyAfterTheBaseValueChanged) {
    for (bool callBase : {true, false}) {
        QvtkPage page("Bkgd");
        BorderColor menu(callBase);
        page.add(menu);
        probe::openPage(page);
        menu.setValue({100, 500, 1000});
        ASSERT_TRUE(probe::change(page, menu, 1, -20));
        ASSERT_EQ(menu.sent.size(), 1u);
        EXPECT_EQ(menu.sent[0].saturation, callBase ? 480 : 500) << "callBase " << callBase;
        EXPECT_EQ(menu.sent[0].hue, 100);
    }
}

// Hue runs from 0 to 3599 and wraps, so one step up from 3599 gives 0 rather than stopping at the
// end.
TEST(QvtkColorMenus, HueWrapsAndKindIsKept) {
    QvtkPage page("Cbgd");
    BorderColor menu(true);
    page.add(menu);
    probe::openPage(page);
    menu.setInitialValue({3599, 0, 1000}, 6);
    EXPECT_EQ(menu.kind(), 6);
    ASSERT_TRUE(probe::change(page, menu, 0, 1));
    EXPECT_EQ(menu.getValue().hue, 0);
}

class WipePosition : public QvtkPositionMenu {
public:
    // The base constructor fills positions 0 and 1 with x and y. The button is a member and is
    // built before this body runs, so its address can be handed over here.
    WipePosition() : QvtkPositionMenu("WIPE\n  Position", -10000, 10000, -5000, 5000) { set(3, copy); }
    // Does not call the base, unlike the colour menu above, and getValue holds the edit all the
    // same.
    void valueChanged(int pos) override {
        positions.push_back(pos);
        values.push_back(getValue());
    }
    QvtkPushButton copy{"Copy To Key"};
    std::vector<int> positions;
    std::vector<QvifVector2D> values;
};

// From y = -200 a turn of -4000 gives -4200, shown in hundredths as -42.00. A second one would
// give -8200 and stops at the lower limit of -5000.
TEST(QvtkPositionMenus, EditsXAndYAndLeavesPositionsTwoAndThree) {
    QvtkPage page("Bkgd");
    WipePosition menu;
    page.add(menu);
    probe::openPage(page);
    EXPECT_EQ(menu.get(2), nullptr);
    EXPECT_EQ(menu.get(3), &menu.copy);
    menu.setValue({100, -200});
    ASSERT_TRUE(probe::change(page, menu, 1, -4000));
    // Pressing the button reports position 3 through the same valueChanged, so an override has to
    // tell edits from presses by the index.
    ASSERT_TRUE(probe::press(page, menu, 3));
    EXPECT_EQ(menu.positions, (std::vector<int>{1, 3}));
    EXPECT_EQ(menu.values[0].x, 100);
    EXPECT_EQ(menu.values[0].y, -4200);
    EXPECT_EQ(probe::text(menu, 1), "-42.00");
    ASSERT_TRUE(probe::change(page, menu, 1, -4000));
    EXPECT_EQ(menu.getValue().y, -5000);
}

class MaskAdjust : public QvtkTrimmingMenu {
public:
    MaskAdjust() : QvtkTrimmingMenu("Mask Adjust") {}
    void valueChanged(int edge) override {
        edges.push_back(edge);
        last = getValue();
    }
    std::vector<int> edges;
    QvifTrimming last;
};

// Edge 0 goes from -2500 by 5500 to 3000, past the 2500 of other edges. The menu neither stops it
// there nor pushes edge 3 along, so users of the value must cope with crossed edges.
TEST(QvtkTrimmingMenus, EdgesMovePastEachOtherWithoutClamping) {
    QvtkPage page("Dsk");
    MaskAdjust menu;
    page.add(menu);
    probe::openPage(page);
    menu.setValue({{-2500, 2500, -2500, 2500}});
    ASSERT_TRUE(probe::change(page, menu, 0, 5500));
    EXPECT_EQ(menu.edges, std::vector<int>{0});
    EXPECT_EQ(menu.last.edge[0], 3000);
    EXPECT_EQ(menu.last.edge[3], 2500);
}

}  // namespace
