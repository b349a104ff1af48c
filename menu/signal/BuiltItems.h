// Lists of the signal pages whose items the apps build at run time from the
// reports (channels on offer, modes, sizes). The list box keeps pointing at
// the arrays, so they live as long as the menus that show them.
#pragma once

#include "QvtkListBoxEx.h"

// A list whose items the app builds at run time: the texts and the value
// each stands for, and the list they are shown in.
template <int N>
struct BuiltItems {
    const char* items[N + 1] = {};
    int values[N] = {};
    int count = 0;

    void clear() { count = 0; }
    void add(const char* text, int value) {
        if (count >= N) return;
        items[count] = text;
        values[count] = value;
        ++count;
        items[count] = "";
    }
    int indexOf(int value) const {
        for (int i = 0; i < count; ++i)
            if (values[i] == value) return i;
        return 0;
    }
    // Shows the items, starting from the item of `initial`, and selects the item of `shown`.
    void fill(QvtkListBoxEx& list, int initial, int shown) {
        items[count] = "";
        list.setItems(items, values);
        list.setInitialValue(indexOf(initial));
        list.selectValue(shown);
    }
};

// The same for a list whose items are already set: the initial value is the
// item of `initial`, the value the item of `shown` (the first item for a
// value no item stands for).
inline void showValues(QvtkListBoxEx& list, int initial, int shown) {
    list.selectValue(initial);
    list.setInitialValue(list.intValue());
    list.selectValue(shown);
}
