/*
 * Translates between the selected index and the record value an item stands for. The item list
 * ends at a null or empty string, and its length also bounds the value table.
 */
#include "QvtkListBoxEx.h"

#include <cstring>

QvtkListBoxEx::QvtkListBoxEx(const char* caption, const char* const* items, const int* valueTable)
    : QvtkListBox(caption ? caption : "", items), values(valueTable), count(countItems(items)) {
    // label starts zeroed and at most 35 characters are copied, so a longer caption is cut but
    // stays terminated.
    if (caption) std::strncpy(label, caption, kLabelSize - 1);
}

int QvtkListBoxEx::countItems(const char* const* items) {
    int n = 0;
    if (!items) return n;
    while (items[n] && items[n][0] != '\0') ++n;
    return n;
}

void QvtkListBoxEx::setItems(const char* const* items, const int* valueTable) {
    QvtkListBox::setItems(items);
    values = valueTable;
    count = countItems(items);
}

int QvtkListBoxEx::selectedValue() const {
    const int i = intValue();
    if (i < 0 || i >= count) return 0;
    return values ? values[i] : i;
}

void QvtkListBoxEx::selectValue(int v) {
    int index = 0;
    if (values) {
        for (int i = 0; i < count; ++i)
            if (values[i] == v) {
                index = i;
                break;
            }
    } else if (v >= 0 && v < count) {
        index = v;
    }
    setValue(index);
}
