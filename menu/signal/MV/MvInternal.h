// What the two pages of the crosspoint and multi-view app share: the menus
// of four signal lists each, and the pages for the routing of the reports.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AppHelpers.h"
#include "BuiltItems.h"
#include "QvtkListBoxEx.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "qvif_multi_view.h"
#include "qvif_xpt_assign.h"

namespace mv {

using namespace apphelp;

inline constexpr int kListsPerMenu = 4;

// Element 4 x index + p of the record's signal array is at position p of the
// menu of that index, under the bit of the same number.
template <class Record, size_t Count, uint8_t (Record::*Signals)[Count]>
class SignalMenu : public QvtkSubmenu {
public:
    SignalMenu(const char* caption, const char* const (&listCaptions)[Count], const int (&defaultTable)[Count], int menuIndex)
        : QvtkSubmenu(caption),
          index(menuIndex),
          lists{{captionOf(listCaptions, 0), kNoItems},
                {captionOf(listCaptions, 1), kNoItems},
                {captionOf(listCaptions, 2), kNoItems},
                {captionOf(listCaptions, 3), kNoItems}} {
        for (int k = 0; k < kListsPerMenu; ++k) {
            defaults[k] = element(k) < Count ? defaultTable[element(k)] : 0;
            set(k, lists[k]);
        }
    }

    void valueChanged(int pos) override {
        if (pos < 0 || pos >= kListsPerMenu || element(pos) >= Count) return askAgain<Record>();
        const QvtkListBoxEx& list = lists[pos];
        // Nothing is on offer before the first report: no signal to send.
        if (list.itemCount() == 0) return;
        Record r;
        r.mask = bit(int(element(pos)));
        (r.*Signals)[element(pos)] = chosen(list);
        send(r);
    }

    void show(const Record& report, const char* const* items, const int* values) {
        for (int k = 0; k < kListsPerMenu && element(k) < Count; ++k) {
            lists[k].setItems(items, values);
            showValues(lists[k], defaults[k], (report.*Signals)[element(k)]);
        }
    }

private:
    size_t element(int pos) const { return size_t(kListsPerMenu * index + pos); }
    const char* captionOf(const char* const (&captions)[Count], int pos) const {
        return element(pos) < Count ? captions[element(pos)] : "";
    }

    int index;
    int defaults[kListsPerMenu] = {};
    QvtkListBoxEx lists[kListsPerMenu];
};

QvtkPage& xptPage();
// The report, with the items of every crosspoint list and the signal of each.
void showXptReport(const QvifXptAssign& report, const char* const* items, const int* values);
QvtkPage& multiViewPage();
// The report, with the items of every position list and the signal of each.
void showMultiViewReport(const QvifMultiView& report, const char* const* items, const int* values);

}  // namespace mv
