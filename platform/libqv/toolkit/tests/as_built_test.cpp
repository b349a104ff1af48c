// Starting a case from the toolkit objects as the program built them.
#include <gtest/gtest.h>

#include "QvtkAsBuilt.h"
#include "QvtkDialog.h"
#include "QvtkMenus.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "toolkit_probe.h"

namespace {

namespace probe = qvtk::probe;

// These cases change widgets, a page and a dialog built by the fixture, call
// qvtk::restoreAsBuilt() and check that the built state is back. SetUp makes one such call after
// the menu and page are assembled, so that layout belongs to the state restored later. Anything a
// case does after SetUp, from new ranges to an extra submenu, has to be gone after its own call.
constexpr const char* kBuiltItems[] = {"A", "B", "C", ""};
constexpr const char* kLaterItems[] = {"X", ""};

struct QvtkAsBuiltState : ::testing::Test {
    QvtkPage page{"Page"};
    QvtkSubmenu menu{"Menu"};
    QvtkNumberField number{"N", -10, 10};
    QvtkListBox list{"L", kBuiltItems};
    QvtkLabel label{"Label", "as built"};
    QvtkColorMenu colour{"Colour", 0};
    QvtkDialog dialog{"Dialog", 0};
    void SetUp() override {
        menu.set(&number, &list, &label);
        page.add(menu);
        qvtk::restoreAsBuilt();  // the first call keeps what is alive now
    }
};

TEST_F(QvtkAsBuiltState, WidgetsGetBackTheirValuesRangesItemsAndStates) {
    number.setRange(0, 5, 1);
    number.setInitialValue(4);
    number.setEnabled(false);
    list.setItems(kLaterItems);
    list.setValue(0);
    label.setValue("changed");
    // The 7 differs from the 0 the menu was built with, so the check of kind() below fails unless
    // the restore reaches it.
    colour.setInitialValue({1, 2, 3}, 7);
    qvtk::restoreAsBuilt();
    EXPECT_EQ(number.minimum(), -10);
    EXPECT_EQ(number.maximum(), 10);
    EXPECT_EQ(number.decimals(), 0);
    EXPECT_EQ(number.intValue(), 0);
    EXPECT_EQ(number.initialValue(), 0);
    EXPECT_TRUE(number.isEnabled());
    EXPECT_EQ(probe::items(list), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_STREQ(label.stringValue(), "as built");
    EXPECT_EQ(colour.kind(), 0);
    EXPECT_EQ(colour.getValue().hue, 0);
}

TEST_F(QvtkAsBuiltState, PagesGetBackTheirMenusFocusAndDialogAndNoneIsShown) {
    QvtkSubmenu later{"Later"};
    // Added after SetUp's call, so the restore has to take it off again and leave menu as the only
    // submenu.
    page.add(later);
    page.set(dialog);
    probe::openPage(page);
    // Selects position 1, the list, and turns its value from 0 to 1, which gives both the
    // selection and the value something to go back from.
    ASSERT_TRUE(probe::change(page, menu, 1, 1));
    dialog.show("Sure?", QvtkDialog::kQuestion);
    qvtk::restoreAsBuilt();
    EXPECT_EQ(QvtkPage::shown(), nullptr);
    EXPECT_EQ(page.submenus(), std::vector<QvtkSubmenu*>{&menu});
    EXPECT_EQ(page.dialog(), nullptr);
    EXPECT_EQ(menu.selectedPosition(), 0);
    EXPECT_EQ(list.intValue(), 0);
    EXPECT_FALSE(dialog.isShown());
}

}  // namespace
