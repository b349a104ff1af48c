// The page of an analogue output of an option-slot board.
#include "OutputInternal.h"

namespace output {
namespace {

struct OutputAnalogPage : OutputPage {
    OutputAnalogPage() : OutputPage("Output(Analog)", "Output(Analog) / ", kAnalogPage) {}
    void show(const QvifOutput& report) override { updateCommon(*this, report); }
};

OutputAnalogPage page;

}  // namespace

OutputPage& analogPage() { return page; }

}  // namespace output
