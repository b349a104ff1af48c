/*
 * Checks how a list box converts between the index of an item and the value it stands for.
 * setValue and intValue work with indexes, selectValue and selectedValue with values, and a value
 * table connects the two when there is one. An index outside the list reads as value 0, and a
 * value that isn't found selects index 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "QvtkListBoxEx.h"

namespace {

// Items end at an empty string or at nullptr, and the end mark isn't counted: this list has three
// items.
const char* const kAncillary[] = {"PGM", "PVW", "Off", ""};
const int kAncillaryValues[] = {1, 2, 0};
const char* const kPlain[] = {"A", "B", "C", nullptr};
const char* const kEmpty[] = {""};

TEST(ListBoxEx, ValueTableMapsSelectionBothWays) {
    QvtkListBoxEx list("MV", kAncillary, kAncillaryValues);
    EXPECT_EQ(list.itemCount(), 3);
    // Index 2 holds value 0 in {1, 2, 0}, while value 2 sits at index 1.
    list.setValue(2);
    EXPECT_EQ(list.selectedValue(), 0);
    list.setValue(0);
    EXPECT_EQ(list.selectedValue(), 1);
    list.selectValue(2);
    EXPECT_EQ(list.intValue(), 1);
    list.selectValue(7);
    EXPECT_EQ(list.intValue(), 0);
}

TEST(ListBoxEx, AValueOfSeveralItemsSelectsTheFirst) {
    const char* const items[] = {"A", "B", "C", "D", ""};
    const int values[] = {5, 3, 5, 3};
    QvtkListBoxEx list("Twice", items, values);
    // Value 3 stands at indexes 1 and 3, and the lower one wins.
    list.selectValue(3);
    EXPECT_EQ(list.intValue(), 1);
    list.selectValue(5);
    EXPECT_EQ(list.intValue(), 0);
}

TEST(ListBoxEx, WithoutATableTheValueIsTheIndex) {
    QvtkListBoxEx list("Plain", kPlain);
    list.setValue(2);
    EXPECT_EQ(list.selectedValue(), 2);
    list.setValue(3);
    EXPECT_EQ(list.selectedValue(), 0);
    list.setValue(-1);
    EXPECT_EQ(list.selectedValue(), 0);
    list.selectValue(1);
    EXPECT_EQ(list.intValue(), 1);
    list.selectValue(3);
    EXPECT_EQ(list.intValue(), 0);
    list.selectValue(-2);
    EXPECT_EQ(list.intValue(), 0);
}

TEST(ListBoxEx, AnEmptyListSelectsIndexZero) {
    // The table's first value is 1, yet selectedValue gives 0: without items the table isn't
    // consulted.
    QvtkListBoxEx list("Empty", kEmpty, kAncillaryValues);
    EXPECT_EQ(list.itemCount(), 0);
    list.setValue(1);
    list.selectValue(1);
    EXPECT_EQ(list.intValue(), 0);
    EXPECT_EQ(list.selectedValue(), 0);
}

TEST(ListBoxEx, CaptionIsKeptToThirtyFiveCharacters) {
    const std::string caption(40, 'c');
    QvtkListBoxEx list(caption.c_str(), kPlain);
    EXPECT_EQ(std::string(list.caption()), std::string(35, 'c'));
    QvtkListBoxEx unnamed(nullptr, kPlain);
    EXPECT_STREQ(unnamed.caption(), "");
}

TEST(ListBoxEx, NewItemsAndValuesChangeTheCountTogether) {
    QvtkListBoxEx list("MV", kAncillary, kAncillaryValues);
    list.setItems(kPlain, nullptr);
    EXPECT_EQ(list.itemCount(), 3);
    list.setValue(1);
    EXPECT_EQ(list.selectedValue(), 1);
    const char* const two[] = {"x", "y", nullptr};
    const int twoValues[] = {9, 8};
    list.setItems(two, twoValues);
    EXPECT_EQ(list.itemCount(), 2);
    // Index 1 survives the exchange of items and now reads 8 from {9, 8}.
    EXPECT_EQ(list.selectedValue(), 8);
    // Index 2 is past the two items, so the result is 0 and not the table's first value, 9.
    list.setValue(2);
    EXPECT_EQ(list.selectedValue(), 0);
}

}  // namespace
