// The system initialisation: the menu that asks for it, the request and the
// wait for the engine's result, and the fader's initialisation.
#include <cstdint>
#include <cstdio>

#include "AppHelpers.h"
#include "QvtkDialog.h"
#include "QvtkListBoxEx.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SysInternal.h"
#include "qvif_system.h"

namespace {

using namespace apphelp;
using namespace sys;

// Error codes without a text of their own are shown with this number.
constexpr int kAppNumber = 21;
// Five minutes at the app's timer period of 1000 ms.
constexpr int kInitialTimeoutSeconds = 300;  // timer calls, one a second
// Raised on this side when the wait runs out, not read from a report; it sits in kInitialResults
// with the reported results so that initialError finds its text the same way.
constexpr int16_t kTimeOutCode = -1050;

// initialState is the only record of which question is on screen, and answerInitialisation goes by
// it, so a question has to be shown through here or set the state itself.
void ask(const char* question, InitialState asking) {
    messageDialog().show(question, QvtkDialog::kQuestion);
    run().initialState = asking;
}

struct ResultText {
    int16_t result;
    const char* text;  // followed by the code
};
constexpr ResultText kInitialResults[] = {
    {-1, "Please wait for previous process\nto complete.\n"},
    {-1000, "Plug-in Application Initializing Error\n"},
    {-1010, "Shot Memory Initializing Error\n"},
    {-1020, "Event Memory Initializing Error\n"},
    {-1030, "Still Image Initializing Error\n"},
    {-1040, "Clip Initializing Error\n"},
    {kTimeOutCode, "Time Out Error\n"},
};

// Returned by value, so the text lives to the end of the statement that shows it. The longest
// table text has 46 characters and the code adds at most 14, well within 96.
struct ErrorText {
    char text[96];
};

// The width of six counts the minus sign: -1050 becomes "(ErrNo=-01050)" after its text, and a
// result without a table row, say -1234, becomes "Error Code(-01234:21)".
ErrorText initialError(int16_t result) {
    ErrorText out{};
    for (const ResultText& r : kInitialResults)
        if (r.result == result) {
            std::snprintf(out.text, sizeof out.text, "%s(ErrNo=%06d)", r.text, int{result});
            return out;
        }
    std::snprintf(out.text, sizeof out.text, "Error Code(%06d:%02d)", int{result}, kAppNumber);
    return out;
}

constexpr const char* kInitialModes[] = {"Mode A", "Mode B", ""};
constexpr int kModeB = 1;

class MenuInitial : public QvtkSubmenu {
public:
    MenuInitial() : QvtkSubmenu("Initial") {
        set(&mode, &fader);
        mode.setConfirm(true);
        setUp();
    }
    void setUp() { mode.setInitialValue(0); }
    void valueChanged(int pos) override;
    void show() { mode.setValue(run().initialMode); }

private:
    QvtkListBoxEx mode{"Initial", kInitialModes};
    QvtkPushButton fader{"Fader Initial"};
};

// The mode is stored before the question is answered, so it stays chosen even when the operator
// cancels. The request at the end brings a report, and show then writes the stored mode back to
// the list.
void MenuInitial::valueChanged(int pos) {
    if (pos == 0) {
        run().initialMode = chosen(mode);
        if (run().initialMode == kModeB)
            ask("Initialize System\nWithout Plug-in Application\nOK?", kAskWithoutPlugins);
        else
            ask("Initialize System\nInclude Plug-in Application\nOK?", kAskWithPlugins);
    } else if (pos == 1) {
        ask("Initialize Fader\nOK?", kAskFader);
    }
    askSystem();
}

// The state of the accepted question doubles as the command, since kAskWithPlugins and
// kAskWithoutPlugins are defined from the QvifSystem command values. It must be read before the
// state becomes kWaiting, or 3 would be sent instead.
void startInitialisation() {
    QvifSystem r;
    r.initCommand.mask = CommandBlock::kCommand;
    r.initCommand.command = static_cast<uint16_t>(run().initialState);
    send(r);
    run().initialWait.start(kInitialTimeoutSeconds);
    run().initialState = kWaiting;
    messageDialog().show("Initializing System\nDo not turn off until complete.", QvtkDialog::kProgress);
}

// Unlike the system initialisation this waits for no result: the notice follows the request at
// once, and kFaderDone makes any answer to it close the dialog.
void initialiseFader() {
    sendField(&QvifSystem::mask, kFaderInitialBit, &QvifSystem::faderInitial, uint8_t{1});
    messageDialog().close();
    messageDialog().show("Fader Initialization Complete", QvtkDialog::kNotice);
    run().initialState = kFaderDone;
}

// While the initialisation runs, a report with its result ends the wait; a
// positive result means the engine is still at it.
void checkInitialResult(const QvifSystem& record) {
    // The mask bit tells a report that carries a result from one that does not, and the state
    // keeps a repeated result from being shown again once the wait is over.
    if (run().initialState != kWaiting || !(record.initCommand.mask & CommandBlock::kResult)) return;
    const int16_t result = record.initCommand.result;
    if (result > 0) return;
    messageDialog().close();
    if (result == 0)
        messageDialog().show("Completed\nQV-730 reboots in a few seconds.", QvtkDialog::kFinal);
    else
        messageDialog().show(initialError(result).text, QvtkDialog::kError);
    // From here on the closing message is no question: answerInitialisation ignores answers in the
    // idle state.
    run().initialState = kIdle;
    run().initialWait.stop();
}

MenuInitial& menu() { return partMenus<MenuInitial>(); }

}  // namespace

void sys::addInitialisation(QvtkPage& page) { page.add(menu()); }

void sys::setUpInitialisation() { menu().setUp(); }

void sys::showInitialisation(const QvifSystem& record) {
    menu().show();
    checkInitialResult(record);
}

// Called once per timer event. showMessage leaves kWaiting as it is, so a result that arrives
// after the time-out message is still taken and shown.
void sys::countInitialisationWait() {
    if (run().initialWait.expired()) showMessage(initialError(kTimeOutCode).text, QvtkDialog::kError);
}

// Idle and waiting fall to the default and change nothing, so answering the progress message does
// not end the wait. A question accepted with OK returns early, because the function it calls sets
// the next state.
void sys::answerInitialisation(int answer) {
    switch (run().initialState) {
        case kAskWithPlugins:
        case kAskWithoutPlugins:
            if (answer == QvtkDialog::kOk) return startInitialisation();
            break;
        case kAskFader:
            if (answer == QvtkDialog::kOk) return initialiseFader();
            break;
        case kFaderDone:
            break;
        default:
            return;
    }
    // Read before the state is cleared on the next line, as the test for closing the dialog still
    // needs it.
    const bool faderDone = run().initialState == kFaderDone;
    run().initialState = kIdle;
    if (answer == QvtkDialog::kCancel || faderDone) messageDialog().close();
}
