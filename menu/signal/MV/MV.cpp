// The crosspoint assignment and multi-view app: the "XPT" page puts a signal
// on each of the 24 crosspoint buttons and sets the crosspoint shift and
// switching timing; the "MV" page lays out the multi-view monitor.
//
// The signal lists are rebuilt from the signal tables on every report: the
// crosspoint lists never offer "Lrmark", and in 3D mode the multi-view lists
// leave out the second input of each input pair.
#include <cstdint>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "MvInternal.h"
#include "QvifConnection.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "SharedRecords.h"
#include "VersionReport.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_key.h"
#include "qvif_multi_view.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"
#include "signal_ids.h"

class MV : public AppRegister {
public:
    static constexpr int kXptSignals = 30;
    static constexpr int kMvSignals = 32;

    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onXptAssign(const QvifXptAssign& record);
    static void onMultiView(const QvifMultiView& record);
    static void onEvent(const QvifEvent& event);

    // The items of every crosspoint list and of every multi-view position
    // list, closed by "", with the signal id of each item. Rebuilt in place:
    // the lists keep pointing at them.
    static const char* xptItems[kXptSignals + 1];
    static int xptValues[kXptSignals];
    static const char* mvItems[kMvSignals + 1];
    static int mvValues[kMvSignals];
};

const char* MV::xptItems[kXptSignals + 1] = {""};
int MV::xptValues[kXptSignals] = {};
const char* MV::mvItems[kMvSignals + 1] = {""};
int MV::mvValues[kMvSignals] = {};

namespace {

using namespace mv;

constexpr int kVersionEntry = 10;
constexpr int kXptMenuId = 16;
constexpr int kMvMenuId = 17;
constexpr int kXptPage = 0;
constexpr int kMvPage = 1;

bool is3DMode() { return systemRecord().mode3D == 1; }

// The second input of each input pair, which 3D mode pairs with the first.
bool isSecondOfPair(int id) {
    constexpr int kSecond[] = {kSignalSdiIn1 + 1, kSignalSdiIn1 + 3, kSignalSdiIn1 + 5,
                               kSignalSdiIn1 + 7, kSignalInA2,       kSignalInB2};
    for (int s : kSecond)
        if (s == id) return true;
    return false;
}

// Fills items and values from the table in order, leaving out what `skip`
// says, and closes the items.
template <size_t N, class Skip>
void buildSignalList(const SignalTable& table, const char* (&items)[N + 1], int (&values)[N], Skip skip) {
    size_t count = 0;
    for (int i = 0; i < table.size() && count < N; ++i) {
        const int id = table.idAt(i);
        if (skip(id)) continue;
        items[count] = table.nameAt(i);
        values[count] = id;
        ++count;
    }
    items[count] = "";
}

void buildXptSignalList() {
    buildSignalList<MV::kXptSignals>(xptSignalTable, MV::xptItems, MV::xptValues,
                                     [](int id) { return id == kSignalLrmark; });
}

void buildMvSignalList() {
    const bool pairsLeftOut = is3DMode();
    buildSignalList<MV::kMvSignals>(mvSignalTable, MV::mvItems, MV::mvValues,
                                    [&](int id) { return pairsLeftOut && isSecondOfPair(id); });
}

MV mvApp;
QvtkDefaultOwnerDraw statusDraw;
VersionReport version;

}  // namespace

int MV::init(int, char**) {
    if (!AppConnection::connect("MV APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("XPT", kXptMenuId, kXptPage);
    AppConnection::registerPage("MV", kMvMenuId, kMvPage);
    xptPage().set(statusDraw);
    multiViewPage().set(statusDraw);
    version.send(kVersionEntry);
    showInStatus<statusDraw, QvifKey, QvifBkgd, QvifTime, QvifConfig, QvifBus, QvifUserButtonFunctionList>();
    AppConnection::setCallback<QvifSystem>(&MV::onSystem);
    AppConnection::setCallback<QvifXptAssign>(&MV::onXptAssign);
    AppConnection::setCallback<QvifMultiView>(&MV::onMultiView);
    AppConnection::setCallback<QvifEvent>(&MV::onEvent);
    return 1;
}

// The multi-view lists follow a change of 3D mode when the record asked
// for here arrives.
void MV::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    askAgain<QvifXptAssign>();
    askAgain<QvifMultiView>();
    flush();
}

void MV::onXptAssign(const QvifXptAssign& record) {
    statusDraw.update(record);
    buildXptSignalList();
    showXptReport(record, xptItems, xptValues);
}

void MV::onMultiView(const QvifMultiView& record) {
    buildMvSignalList();
    showMultiViewReport(record, mvItems, mvValues);
}

void MV::onEvent(const QvifEvent& event) {
    if (event.pageId == kXptPage) return xptPage().dispatchEvent(event);
    if (event.pageId == kMvPage) multiViewPage().dispatchEvent(event);
}

