// The chroma-key operations: Auto Compute and Sample wait for the engine's
// result behind a progress dialog, with a time-out on the app's timer;
// Reset and Undo are sent and not awaited.
#include <cstdint>
#include <cstdio>

#include "AppHelpers.h"
#include "KeyInternal.h"
#include "QvtkDialog.h"
#include "qvif_chroma_key.h"

namespace key {
namespace {

using namespace apphelp;

// Timer periods an Auto Compute or Sample waits for its result.
constexpr int kOperationTimeout = 300;
constexpr int16_t kOperationComplete = QvifChromaKey::kOperationComplete;
constexpr const char kProcessingText[] = "Processing....";
constexpr const char kTimeOutText[] = "Time Out Error\n(ErrNo=-10001)";
constexpr const char kOperationErrorFormat[] = "Please wait for previous process\nto complete.\n(ErrNo=%06d)";

QvtkDialog messageDialog{"Message Dialog", 1};

QvifChromaKey operationRequest(ChromaKeyOperation operation) {
    QvifChromaKey r;
    r.operation.mask = CommandBlock::kCommand;
    r.operation.command = uint16_t(operation);
    return r;
}

// Auto Compute and Sample: the dialog and the time-out count come first; a
// start while another waits re-arms both.
void startWaiting() {
    messageDialog.show(kProcessingText, QvtkDialog::kProgress);
    state().operationWait.timeOut.start(kOperationTimeout);
    state().operationWait.pending = true;
}

}  // namespace

void zeroFineTuning(QvifChromaKey& r) {
    r.mask |= bit(kSpillBit) | bit(kTransBit) | bit(kDetailBit);
    r.spill = r.trans = r.detail = 0;
}

void sendOperation(ChromaKeyOperation operation) {
    const bool waits = operation == ChromaKeyOperation::AutoCompute || operation == ChromaKeyOperation::Sample;
    if (waits) startWaiting();
    QvifChromaKey r = operationRequest(operation);
    if (operation != ChromaKeyOperation::Undo) zeroFineTuning(r);
    send(r);
}

// Any result ends the wait but 1 and the negatives: the operation still runs.
void checkOperationStatus(const QvifChromaKey& record) {
    OperationWait& wait = state().operationWait;
    if (!wait.pending || !(record.operation.mask & CommandBlock::kResult)) return;
    const int16_t result = record.operation.result;
    if (result < 0) {
        char text[sizeof kOperationErrorFormat + 8];
        std::snprintf(text, sizeof text, kOperationErrorFormat, int{result});
        messageDialog.show(text, QvtkDialog::kError);
    } else if (result == kOperationComplete) {
        messageDialog.close();
    } else {
        return;
    }
    wait = OperationWait{};
}

// The time-out shows its message but the operation stays pending: a late
// result still ends it.
void countOperationTime() {
    if (state().operationWait.timeOut.expired()) messageDialog.show(kTimeOutText, QvtkDialog::kError);
}

}  // namespace key
