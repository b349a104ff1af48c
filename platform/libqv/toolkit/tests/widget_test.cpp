// Widgets under the operator's hands and the program's setters.
#include <gtest/gtest.h>

#include <cstring>

#include "QvtkPage.h"
#include "recording_link.h"
#include "test_menus.h"
#include "toolkit_probe.h"

namespace {

using qvtk::testing::RecordingMenu;
namespace probe = qvtk::probe;

// Widgets are locals of each test body, so they are destroyed before the fixture's menu and page.
// Each test gets a fresh fixture, with the menu already on an open page before any widget is put
// into it.
struct QvtkWidgets : ::testing::Test {
    QvtkPage page{"Test"};
    RecordingMenu menu{"Menu"};
    void SetUp() override {
        // The recording is shared by all tests; without this reset, entries of an earlier test
        // would spoil the counts and the index 0 lookups below.
        qvtk::testing::recorded() = {};
        page.add(menu);
        probe::openPage(page);
    }
};

// ---- list items ----

const char* const kThree[] = {"PGM", "PVW", "Off", "", "hidden", nullptr};
const char* const kNullEnded[] = {"A", "B", nullptr};
const char* const kEmptyFirst[] = {"", "A", nullptr};

struct ItemsCase {
    const char* name;
    const char* const* items;
    int count;
};
// GoogleTest finds PrintTo by argument type and uses it to show the parameter; without it, a
// failure would print the struct's raw bytes.
void PrintTo(const ItemsCase& c, std::ostream* os) { *os << c.name; }

class QvtkListItems : public ::testing::TestWithParam<ItemsCase> {};

// item() must stop where the count does: for kThree, item(3) is null although the array holds ""
// there and "hidden" after it.
TEST_P(QvtkListItems, CountsItemsBeforeTheFirstEmptyOrNullEntry) {
    QvtkListBox list("List", GetParam().items);
    EXPECT_EQ(list.itemCount(), GetParam().count);
    EXPECT_EQ(list.item(GetParam().count), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Arrays, QvtkListItems,
                         ::testing::Values(ItemsCase{"EndsAtAnEmptyItem", kThree, 3},
                                           ItemsCase{"EndsAtANullItem", kNullEnded, 2},
                                           ItemsCase{"EmptyFirstItem", kEmptyFirst, 0},
                                           ItemsCase{"NoItems", nullptr, 0}));

// A null array and an array whose first entry is empty both give zero items, so there is no
// position to move to and nothing to report.
TEST_F(QvtkWidgets, ListWithoutItemsTakesNoOperatorChange) {
    QvtkListBox list("List", nullptr);
    menu.set(0, list);
    probe::change(page, menu, 0, 1);
    EXPECT_EQ(list.intValue(), 0);
    EXPECT_TRUE(menu.changed.empty());
    list.setItems(kEmptyFirst);
    probe::change(page, menu, 0, 1);
    EXPECT_TRUE(menu.changed.empty());
}

TEST_F(QvtkWidgets, SetItemsKeepsTheCallersArrayAndRecounts) {
    const char* items[] = {"One", "Two", "", nullptr};
    QvtkListBox list("List", items);
    menu.set(0, list);
    items[2] = "Three";  // the list reads the caller's array, so a recount sees it
    // The null at index 3 now ends the list, so the count goes from 2 to 3 and position 2 can be
    // set.
    list.setItems(items);
    EXPECT_EQ(probe::items(list), (std::vector<std::string>{"One", "Two", "Three"}));
    list.setValue(2);
    EXPECT_EQ(probe::text(menu, 0), "Three");
}

// ---- valueChanged only for the operator ----

TEST_F(QvtkWidgets, OperatorChangesReachValueChangedWithTheirPosition) {
    QvtkNumberField number("N", 0, 100);
    QvtkListBox list("L", kThree);
    QvtkCheckBox check("C");
    QvtkPushButton button("B");
    // This form of set() gives positions in argument order, from 0 to 3, and those are the numbers
    // the menu records in changed.
    menu.set(&number, &list, &check, &button);

    ASSERT_TRUE(probe::change(page, menu, 0, 5));
    ASSERT_TRUE(probe::change(page, menu, 1, 2));
    ASSERT_TRUE(probe::press(page, menu, 2));
    ASSERT_TRUE(probe::press(page, menu, 3));

    EXPECT_EQ(menu.changed, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(number.intValue(), 5);
    EXPECT_EQ(list.intValue(), 2);
    EXPECT_EQ(check.intValue(), 1);
}

TEST_F(QvtkWidgets, ProgramSettersNeverReachValueChanged) {
    QvtkNumberField number("N", 0, 100);
    QvtkListBox list("L", kThree);
    QvtkStringField field("S", 0, 8);
    menu.set(&number, &list, &field);
    number.setValue(7);
    number.setInitialValue(9);
    // The new range ends at 5, below both 7 and 9, so the value no longer fits; even then the menu
    // must hear nothing.
    number.setRange(0, 5, 1);
    list.setValue(2);
    // kNullEnded has two items, so the position 2 set just before is now past the end of the list.
    // That too must stay unreported.
    list.setItems(kNullEnded);
    field.setValue("abc");
    // For a string field setInitialValue also replaces the current text, as the last check shows.
    field.setInitialValue("abd");
    number.setEnabled(false);
    number.setName("M");
    EXPECT_TRUE(menu.changed.empty());
    EXPECT_EQ(field.stringValue(), std::string("abd"));
}

// The initial value stays what the program gave, whatever the value does
// after it; a list's is an item position, shown through the probe.
TEST_F(QvtkWidgets, TheInitialValueIsKeptApartFromTheValue) {
    QvtkNumberField number("N", 0, 100);
    QvtkListBox list("L", kThree);
    QvtkCheckBox check("C");
    menu.set(&number, &list, &check);
    EXPECT_EQ(probe::initialValue(menu, 0), 0);
    number.setInitialValue(9);
    list.setInitialValue(2);
    number.setValue(7);
    list.setValue(0);
    // The operator's step starts from the current value, not the initial one: 7 + 3 = 10, while
    // initialValue() stays at 9.
    ASSERT_TRUE(probe::change(page, menu, 0, 3));
    ASSERT_TRUE(probe::change(page, menu, 2, 1));
    EXPECT_EQ(number.intValue(), 10);
    EXPECT_EQ(number.initialValue(), 9);
    EXPECT_EQ(probe::initialValue(menu, 1), 2);
    // The list's value has gone back to 0, but its initial position is still 2, which is "Off".
    // The number field has no item texts, so the same question about position 0 gives nullopt.
    EXPECT_EQ(probe::initialItem(menu, 1), std::string(kThree[2]));
    EXPECT_EQ(probe::initialValue(menu, 2), 0);
    EXPECT_EQ(probe::initialItem(menu, 0), std::nullopt);
    EXPECT_EQ(probe::positionOf(menu, "L"), 1);
    EXPECT_EQ(probe::positionOf(menu, "M"), std::nullopt);
}

TEST_F(QvtkWidgets, DisabledWidgetsIgnoreTheOperator) {
    QvtkNumberField number("N", 0, 100);
    QvtkCheckBox check("C");
    menu.set(&number, &check);
    number.setEnabled(false);
    check.setEnabled(false);
    // With every widget disabled there is nothing to select, so the selection is -1 and neither
    // the encoder nor the function key has a target.
    EXPECT_EQ(menu.selectedPosition(), -1);
    probe::turn(page, 2, 3);
    probe::functionKey(page, 3);
    EXPECT_EQ(number.intValue(), 0);
    EXPECT_EQ(check.intValue(), 0);
    EXPECT_TRUE(menu.changed.empty());
}

TEST_F(QvtkWidgets, EncoderOneSkipsLabelsAndDisabledWidgets) {
    QvtkLabel label("L", "x");
    QvtkNumberField a("A", 0, 9), b("B", 0, 9), c("C", 0, 9);
    menu.set(&label, &a, &b, &c);
    b.setEnabled(false);
    // The selection starts at 1 because the label at 0 cannot take it. One step then goes from 1
    // to 3, past the disabled widget at 2, and the next wraps round past the label to 1 again.
    EXPECT_EQ(menu.selectedPosition(), 1);
    probe::turn(page, 1, 1);
    EXPECT_EQ(menu.selectedPosition(), 3);
    probe::turn(page, 1, 1);
    EXPECT_EQ(menu.selectedPosition(), 1);
}

// The value is already 10, so a turn of 3 is clamped back to 10. What counts is whether the value
// differs afterwards, not that the encoder moved.
TEST_F(QvtkWidgets, NoValueChangedWhenTheValueStaysAtItsLimit) {
    QvtkNumberField number("N", 0, 10);
    menu.set(0, number);
    number.setValue(10);
    probe::change(page, menu, 0, 3);
    EXPECT_TRUE(menu.changed.empty());
    EXPECT_EQ(number.intValue(), 10);
}

// ---- number fields ----

struct NumberCase {
    int min, max;
    bool cyclic;
    int start, steps, encoder;
    int expected;
};
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.min << ".." << c.max << (c.cyclic ? " cyclic" : "") << " from " << c.start << " by " << c.steps << "x"
        << c.encoder;
}

class QvtkNumberSteps : public ::testing::TestWithParam<NumberCase> {};

TEST_P(QvtkNumberSteps, StepWithinRangeOrAroundIt) {
    const NumberCase& c = GetParam();
    QvtkPage page("P");
    RecordingMenu menu("M");
    QvtkNumberField n("N", c.min, c.max, 0, 1);
    n.setCyclic(c.cyclic);
    n.setValue(c.start);
    menu.set(0, n);
    page.add(menu);
    probe::openPage(page);
    probe::turn(page, c.encoder, c.steps);
    EXPECT_EQ(n.intValue(), c.expected);
    // One turn gives at most one call, however many steps it has: 50 by 3 ends at 53 with a single
    // entry, and a turn that ends where it began gives none.
    EXPECT_EQ(menu.changed.size(), c.start == c.expected ? 0u : 1u);
}

// Encoder 3 multiplies the steps by ten, and a cyclic range wraps over max - min + 1 values. From
// 3595, two coarse steps give 3615, and 3615 - 3600 = 15. The range -5..5 has 11 values, so 5 + 13
// = 18 wraps twice, to 7 and then to -4.
INSTANTIATE_TEST_SUITE_P(
    Table, QvtkNumberSteps,
    ::testing::Values(NumberCase{0, 100, false, 50, 3, 2, 53}, NumberCase{0, 100, false, 50, -60, 2, 0},
                      NumberCase{0, 100, false, 95, 1, 3, 100},  // coarse encoder steps by ten, clamped
                      NumberCase{0, 100, false, 50, 2, 3, 70}, NumberCase{0, 3599, true, 3599, 1, 2, 0},
                      NumberCase{0, 3599, true, 0, -1, 2, 3599}, NumberCase{0, 3599, true, 3595, 2, 3, 15},
                      NumberCase{-5, 5, true, 5, 13, 2, -4}, NumberCase{0, 10, false, 4, 0, 2, 4}));

struct ShownCase {
    int value, decimals;
    const char* shown;
};
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.value << " with " << c.decimals << " decimals"; }

class QvtkNumberShown : public ::testing::TestWithParam<ShownCase> {};

// The stored integer never changes; decimals only place the point. The hard cases are 5 with two
// decimals, which needs padding to "0.05", and -5 with one, where the whole part is 0 and the sign
// must still appear, as "-0.5".
TEST_P(QvtkNumberShown, DecimalsOnlyChangeTheDisplay) {
    QvtkNumberField n("N", -100000, 100000, GetParam().decimals, 1);
    n.setValue(GetParam().value);
    EXPECT_EQ(n.shownValue(), GetParam().shown);
    EXPECT_EQ(n.intValue(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, QvtkNumberShown,
                         ::testing::Values(ShownCase{123, 0, "123"}, ShownCase{123, 1, "12.3"},
                                           ShownCase{5, 2, "0.05"}, ShownCase{-5, 1, "-0.5"},
                                           ShownCase{-12000, 2, "-120.00"}));

TEST(QvtkNumberRange, SetRangeReplacesTheLimits) {
    QvtkPage page("P");
    RecordingMenu menu("M");
    QvtkNumberField frame("Frame", 0, 29);
    menu.set(0, frame);
    page.add(menu);
    probe::openPage(page);
    frame.setRange(0, 24, 0);
    frame.setValue(20);
    // 20 + 10 = 30 is above both the old limit of 29 and the new one of 24, so ending at 24 shows
    // which limit is in force.
    probe::turn(page, 2, 10);
    EXPECT_EQ(frame.intValue(), 24);
}

// ---- confirmation ----

TEST_F(QvtkWidgets, ConfirmedChangeReachesValueChangedAfterF4) {
    const char* const modes[] = {"Mode A", "Mode B", ""};
    QvtkListBox list("Initial", modes);
    list.setConfirm(true);
    menu.set(0, list);
    // The change shows in the widget at once, but the call to valueChanged is held back until the
    // confirmation is answered.
    probe::change(page, menu, 0, 1);
    EXPECT_TRUE(menu.changed.empty());
    EXPECT_TRUE(probe::confirmPending(menu));
    EXPECT_NE(probe::screenText().find("confirm?"), std::string::npos);
    probe::answerConfirmation(page, true);
    EXPECT_EQ(menu.changed, std::vector<int>{0});
    // The confirmed value is already in place when valueChanged runs, so a menu may read it from
    // the widget inside the call.
    EXPECT_EQ(menu.valuesSeen, std::vector<int>{1});
    EXPECT_EQ(menu.closed, std::vector<int>{0});
    EXPECT_FALSE(probe::confirmPending(menu));
}

TEST_F(QvtkWidgets, CancelledConfirmationRestoresSilently) {
    const char* const modes[] = {"Mode A", "Mode B", "Mode C", ""};
    QvtkListBox list("Initial", modes);
    list.setConfirm(true);
    menu.set(0, list);
    // The value set by the program is the one to go back to. The turn takes 1 to 2, and cancelling
    // must give 1, not the list's first position 0.
    list.setValue(1);
    probe::change(page, menu, 0, 1);
    EXPECT_EQ(list.intValue(), 2);
    probe::answerConfirmation(page, false);
    EXPECT_EQ(list.intValue(), 1);
    EXPECT_TRUE(menu.changed.empty());
}

TEST_F(QvtkWidgets, LeavingTheMenuOrClosingThePageDropsAPendingChange) {
    const char* const modes[] = {"Mode A", "Mode B", ""};
    QvtkListBox list("Initial", modes);
    list.setConfirm(true);
    menu.set(0, list);
    RecordingMenu other("Other");
    page.add(other);

    // There are two ways out of a pending change: moving the focus to the second menu, and closing
    // the page. Each puts the value back to 0, and a yes given after the page is opened again
    // finds nothing left to confirm.
    probe::change(page, menu, 0, 1);
    probe::functionKey(page, 2);  // focus moves on
    EXPECT_EQ(list.intValue(), 0);
    probe::functionKey(page, 1);
    probe::change(page, menu, 0, 1);
    probe::closePage(page);
    EXPECT_EQ(list.intValue(), 0);
    probe::openPage(page);
    probe::answerConfirmation(page, true);
    EXPECT_TRUE(menu.changed.empty());
}

TEST_F(QvtkWidgets, TurningBackToTheConfirmedValueEndsTheConfirmation) {
    const char* const modes[] = {"Mode A", "Mode B", ""};
    QvtkListBox list("Initial", modes);
    list.setConfirm(true);
    menu.set(0, list);
    probe::change(page, menu, 0, 1);
    // The value went from 0 to 1 and is now back at 0, so nothing differs from the confirmed
    // value. The pending state must end by itself, or a later yes would report a change that did
    // not happen.
    probe::turn(page, 2, -1);
    EXPECT_FALSE(probe::confirmPending(menu));
    probe::answerConfirmation(page, true);
    EXPECT_TRUE(menu.changed.empty());
}

TEST_F(QvtkWidgets, SetterDuringAConfirmationWins) {
    const char* const modes[] = {"Mode A", "Mode B", "Mode C", ""};
    QvtkListBox list("Initial", modes);
    list.setConfirm(true);
    menu.set(0, list);
    probe::change(page, menu, 0, 1);
    // Cancelling would normally restore 0, the value from before the turn. The setter replaces
    // that as well, so the program's 2 survives the cancel.
    list.setValue(2);
    probe::answerConfirmation(page, false);
    EXPECT_EQ(list.intValue(), 2);
    EXPECT_TRUE(menu.changed.empty());
}

// ---- string fields and the soft keyboard ----

QvifImeEvent reply(const char* text, int mode, int maxLength) {
    QvifImeEvent e;
    e.mode = mode;
    e.maxLength = maxLength;
    // strncpy stops one byte short of the array, so a long text never overwrites the last byte of
    // the fresh record.
    std::strncpy(e.text, text, sizeof e.text - 1);
    return e;
}

TEST_F(QvtkWidgets, StringFieldRoundTripThroughTheKeyboard) {
    QvtkStringField name("Name", 0, 7);
    menu.set(0, name);
    name.setValue("CAM");
    ASSERT_TRUE(probe::press(page, menu, 0));
    // The recording link keeps each keyboard request with its onReply callback. The test plays the
    // keyboard by calling that callback itself, so nothing is reported between the press and the
    // reply.
    auto& entries = qvtk::testing::recorded().entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mode, QvtkStringField::kModeText);
    EXPECT_EQ(entries[0].text, "CAM");
    EXPECT_EQ(entries[0].maxLength, 7);
    EXPECT_TRUE(menu.changed.empty());

    entries[0].onReply(reply("CAMERA1", 0, 7));
    EXPECT_STREQ(name.stringValue(), "CAMERA1");
    EXPECT_EQ(menu.changed, std::vector<int>{0});
    EXPECT_EQ(menu.closed, std::vector<int>{0});
}

TEST_F(QvtkWidgets, AddressFieldsAskForTheAddressMode) {
    QvtkStringField ip("IP Address", 7, 15);
    ip.setSize(2);
    menu.set(0, ip);
    ip.setValue("192.168.0.8");
    ASSERT_TRUE(probe::press(page, menu, 0));
    ASSERT_EQ(qvtk::testing::recorded().entries.size(), 1u);
    EXPECT_EQ(qvtk::testing::recorded().entries[0].mode, QvtkStringField::kModeAddress);
}

struct ReplyCase {
    const char* reply;
    const char* value;
    bool changed;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << "reply \"" << c.reply << "\""; }

class QvtkKeyboardReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(QvtkKeyboardReplies, FieldTakesAChangedTextCutToItsMaximum) {
    QvtkPage page("P");
    RecordingMenu menu("M");
    QvtkStringField field("F", 2, 5);
    // This class does not use the QvtkWidgets fixture, so it must reset the recording itself.
    // Otherwise at(0) would return the callback of an earlier case, whose field no longer exists.
    qvtk::testing::recorded() = {};
    menu.set(0, field);
    page.add(menu);
    probe::openPage(page);
    // The text before the reply is "abc" in every case, so the reply "abc" is no change and stays
    // unreported. The reply "x" is shorter than the field's minimum of 2 but is still taken.
    field.setValue("abc");
    ASSERT_TRUE(probe::press(page, menu, 0));
    qvtk::testing::recorded().entries.at(0).onReply(reply(GetParam().reply, 0, 5));
    EXPECT_STREQ(field.stringValue(), GetParam().value);
    EXPECT_EQ(!menu.changed.empty(), GetParam().changed);
}

INSTANTIATE_TEST_SUITE_P(Table, QvtkKeyboardReplies,
                         ::testing::Values(ReplyCase{"abc", "abc", false},       // cancel gives the text back
                                           // the program judges a short entry (an address
                                           // of three parts is refused with a message)
                                           ReplyCase{"x", "x", true},
                                           ReplyCase{"abcdefgh", "abcde", true},  // cut to the maximum
                                           ReplyCase{"xyz", "xyz", true}));

TEST_F(QvtkWidgets, StrayKeyboardRepliesAreIgnored) {
    QvtkStringField field("F", 0, 8);
    menu.set(0, field);
    // No press came before this reply, so the field is not waiting for one and must drop it,
    // although the text would fit.
    field.dispatchEvent(reply("zzz", 0, 8));
    EXPECT_STREQ(field.stringValue(), "");
    EXPECT_TRUE(menu.changed.empty());
}

TEST_F(QvtkWidgets, ReplyWithoutTerminatorStaysInsideTheRecord) {
    QvtkStringField field("F", 0, 32);
    menu.set(0, field);
    ASSERT_TRUE(probe::press(page, menu, 0));
    QvifImeEvent e;
    // No byte of the text is zero, so its end must come from the array's size and the field's
    // maximum, not from a search for a terminator. The result is exactly 32 letters.
    std::memset(e.text, 'A', sizeof e.text);
    qvtk::testing::recorded().entries.at(0).onReply(e);
    EXPECT_EQ(std::string(field.stringValue()), std::string(32, 'A'));
}

TEST_F(QvtkWidgets, LabelCopiesItsText) {
    QvtkLabel label("Version", "*.*");
    menu.set(0, label);
    char buffer[8] = "1.2";
    label.setValue(buffer);
    // The caller's buffer changes after setValue; a label that had kept only the pointer would now
    // show "9.9".
    std::strcpy(buffer, "9.9");
    EXPECT_STREQ(label.stringValue(), "1.2");
}

}  // namespace
