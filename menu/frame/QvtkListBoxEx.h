// The list box of every menu: items shown in any order or subset, each
// standing for a fixed value in the records.
#pragma once

#include "QvtkAsBuilt.h"
#include "QvtkWidget.h"

class QvtkListBoxEx : public QvtkListBox {
public:
    static constexpr int kLabelSize = 36;

    // values: one per item, or null when an item's value is its index. Both
    // arrays stay the caller's.
    QvtkListBoxEx(const char* caption, const char* const* items, const int* values = nullptr);
    ~QvtkListBoxEx() override = default;

    // Replaces items and values together, so that the count always matches
    // the items shown.
    void setItems(const char* const* items, const int* values);
    void setItems(const char* const* items) = delete;

    // The value of the selected item; 0 when no item is selected.
    int selectedValue() const;
    // Selects the first item that stands for v (index 0 when none does).
    void selectValue(int v);

    const char* caption() const { return label; }

private:
    static int countItems(const char* const* items);

    const int* values = nullptr;
    int count = 0;
    char label[kLabelSize] = {};
    qvtk::AsBuilt asBuilt{values, count, label};
};
