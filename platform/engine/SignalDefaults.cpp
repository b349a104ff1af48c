#include "SignalDefaults.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "qvif_multi_view.h"
#include "qvif_output.h"
#include "qvif_xpt_assign.h"

namespace qvengine {

namespace {

// The MV app's default signals: XPT1-XPT24 and multi-view positions 1-16.
constexpr uint8_t kXpt[QvifXptAssign::kButtons] = {51, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 73,
                                                   42, 43, 44, 48, 49, 56, 58, 73, 66, 67, 73, 73};
constexpr uint8_t kMultiView[QvifMultiView::kPositions] = {64, 65, 32, 33, 34, 35, 36, 37,
                                                           38, 39, 40, 56, 58, 60, 62, 96};

// Each output's default source: SDI OUT1 PGM, OUT2 PVW, OUT3-5 AUX1-3, DVI
// OUT MV, OUT A1/A2/B1/B2 AUX1-4.
constexpr uint8_t kOutputSource[QvifOutput::kChannelCount] = {64, 65, 96, 97, 98, 68, 96, 97, 98, 99};

template <class Record>
bool fits(const std::vector<uint8_t>& bytes) {
    return bytes.size() == sizeof(Record);
}

template <class Record>
void writeBack(const Record& r, std::vector<uint8_t>& bytes) {
    std::memcpy(bytes.data(), &r, sizeof r);
}

}  // namespace

void signalDefaults(uint16_t kind, size_t instance, std::vector<uint8_t>& bytes) {
    if (kind == QvifXptAssign::wireKind && fits<QvifXptAssign>(bytes)) {
        QvifXptAssign r;
        std::copy(std::begin(kXpt), std::end(kXpt), r.xpt);
        writeBack(r, bytes);
    } else if (kind == QvifMultiView::wireKind && fits<QvifMultiView>(bytes)) {
        QvifMultiView r;
        std::copy(std::begin(kMultiView), std::end(kMultiView), r.position);
        // The MV pages' initial values: 9Split, frame and characters at
        // LUM75%, labels on, Red+Green tally, input status on, marker off
        // at 95%, no 3D aids.
        r.split = 5;
        r.frame = 4;
        r.character = 4;
        r.label = 1;
        r.tally = 2;
        r.inputStatus = 1;
        r.markerSize = 95;
        writeBack(r, bytes);
    } else if (kind == QvifOutput::wireKind && fits<QvifOutput>(bytes) && instance < QvifOutput::kChannelCount) {
        QvifOutput r;
        std::memcpy(&r, bytes.data(), sizeof r);
        r.assignSource = kOutputSource[instance];
        writeBack(r, bytes);
    }
}

}  // namespace qvengine
