/*
 * Keeps and paints a page's drawing area. The base class runs paint() with the shared recording
 * painter on and keeps the calls it recorded, which the screen code reads later. The default
 * drawing takes in records as raw bytes, one entry per kind, and its paint() finds each value by
 * field name in the record's own field table. A value that has not arrived is drawn as dashes, so
 * painting works before the first record. Taking in a record only marks the screen as changed;
 * nothing is painted until the next render().
 */
#include "QvtkOwnerDraw.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "QvtkPage.h"
#include "QvtkScreen.h"
#include "qvif_events.h"
#include "qvif_format.h"
#include "qvif_signal_names.h"

namespace {

struct AreaSize {
    int style;
    float width;
    float height;
};
constexpr AreaSize kAreaSizes[] = {{1, 400, 240}, {2, 800, 240}, {3, 800, 480}};
constexpr AreaSize kFullPage = {3, 800, 480};
constexpr int kStatusStyle = 2;

// An unlisted style gets the full page, so callers always have a nonzero size to divide by.
const AreaSize& areaOf(int style) {
    for (const AreaSize& a : kAreaSizes)
        if (a.style == style) return a;
    return kFullPage;
}

}  // namespace

QvtkOwnerDraw::QvtkOwnerDraw(int style) : style_(style) {}

QvtkOwnerDraw::~QvtkOwnerDraw() = default;

void QvtkOwnerDraw::paint() {}

void QvtkOwnerDraw::getSize(float& width, float& height) const {
    width = areaOf(style_).width;
    height = areaOf(style_).height;
}

// When the painter is already recording, for instance because a paint() led back here, the
// previous drawing is returned, as a second begin() would cut into the recording under way. The
// reference is to the member, so its contents change with the next run.
const QvtkDrawing& QvtkOwnerDraw::render() {
    QvtkPaint& p = QvtkPaint::instance();
    if (p.painting()) return drawing_;
    p.begin(drawing_.calls.size());
    paint();
    drawing_ = p.end();
    return drawing_;
}

QvtkDefaultOwnerDraw::QvtkDefaultOwnerDraw() : QvtkOwnerDraw(kStatusStyle) {}

// Copies the bytes, so the caller's record may go away, but keeps only the address of info, which
// must outlive the entry. A later record of the same kind replaces the earlier one. The screen is
// marked only if this drawing is on the shown page.
void QvtkDefaultOwnerDraw::store(const qvif::RecordInfo& info, const void* bytes, size_t size) {
    Entry& e = records_[info.kind];
    e.info = &info;
    e.name = info.name ? info.name : "";
    ++e.updates;
    e.bytes.resize(size);
    std::memcpy(e.bytes.data(), bytes, size);
    const QvtkPage* shown = QvtkPage::shown();
    if (shown && shown->ownerDraw() == this) qvtk::screenChanged();
}

// The pointer leads into the stored bytes and holds only until the next record of that kind is
// stored.
const uint8_t* QvtkDefaultOwnerDraw::field(qvif::Kind kind, const char* name, size_t size) const {
    const auto it = records_.find(qvif::kindNumber(kind));
    if (it == records_.end() || !it->second.info) return nullptr;
    const Entry& e = it->second;
    for (const qvif::Field& f : e.info->fields) {
        if (std::strcmp(f.name, name) != 0) continue;
        // Bytes from the start of the first element to the end of the last: 24 one-byte elements
        // at stride 1 give 1 * 23 + 1 = 24. A span other than the size asked for, or one running
        // past the stored bytes, gives null, so callers may index the whole size without further
        // checks.
        const size_t span = f.count == 1 ? f.size : size_t(f.stride) * (f.count - 1) + f.size;
        if (span != size || f.offset + span > e.bytes.size()) return nullptr;
        return e.bytes.data() + f.offset;
    }
    return nullptr;
}

namespace {

constexpr int kRows = 3;        // the panel's crosspoint rows A, B and C
constexpr int kColumns = 12;    // crosspoints per row and layer
constexpr int kCrosspoints = 24;
constexpr int kBusFlags = 3;    // QvifBus::rowShift lists rows C, B and A
constexpr const char* kRowNames[kRows] = {"A", "B", "C"};
constexpr const char* kShiftModes[] = {"Off", "Right", "Left"};

constexpr float kMargin = 10, kLine = 20, kLabelWidth = 70, kPitch = 59, kCell = 57, kCellHeight = 40;

// Dashes mean no value yet; a value without a name shows as its number, so 37 becomes "(37)".
std::string byteText(const uint8_t* value, const char* (*name)(int)) {
    if (!value) return "----";
    const char* shown = name(*value);
    if (*shown) return shown;
    std::string unnamed = "(";
    unnamed += std::to_string(*value);
    unnamed += ')';
    return unnamed;
}

const char* shiftModeName(int mode) { return mode >= 0 && mode < int(std::size(kShiftModes)) ? kShiftModes[mode] : ""; }
const char* onOff(int v) { return v ? "On" : "Off"; }

}  // namespace

void QvtkDefaultOwnerDraw::paint() {
    using qvif::Kind;
    float w = 0, h = 0;
    getSize(w, h);
    QvtkPaint& p = QvtkPaint::instance();
    // Maps 0..w and 0..h onto -1..1, with y growing upwards: at width 800, x = 800 becomes 800 *
    // 0.0025 - 1 = 1.
    p.translate(-1, -1);
    p.scale(2 / w, 2 / h);
    p.color(0.1, 0.1, 0.1);
    p.drawRectangle(0, 0, w, h);
    // Colour and alignment carry over from whatever was painted before, so they are set before the
    // text that needs them.
    p.color(0.8, 0.8, 0.8);
    p.fontAligned(0);

    const uint8_t* format = field(Kind::System, "format", 1);
    const uint8_t* mode3D = field(Kind::System, "mode3D", 1);
    const uint8_t* xpt = field(Kind::XptAssign, "xpt", kCrosspoints);
    const uint8_t* shiftMode = field(Kind::XptAssign, "shift", 1);
    const uint8_t* xptShift = field(Kind::Config, "xptShift", 1);
    const uint8_t* buses = field(Kind::Bus, "busSelect", sizeof(QvifBus::busSelect));
    const uint8_t* rowShift = field(Kind::Bus, "rowShift", kBusFlags);

    const float top = h - kMargin - kLine;
    const std::string line = byteText(format, qvif::formatName) + "   3D: " +
                             (mode3D ? onOff(*mode3D) : "----") +
                             "   XPT Shift: " + (xptShift ? onOff(*xptShift) : "----") +
                             "   Shift Key: " + (shiftMode ? shiftModeName(*shiftMode) : "----");
    p.drawString(kMargin, top, w - 2 * kMargin, kLine, line.c_str());

    std::string selected;
    for (int row = 0; row < kRows; ++row) {
        // With h = 240, top is 210 and the rows start at y = 150, 100 and 50, which leaves the
        // bottom strip for the bus line.
        const float y = top - kMargin - (kCellHeight + kMargin) * float(row + 1);
        // Exactly one of the crosspoint shift and the row's own shift puts
        // the row on the shifted layer, XPT13-24.
        const bool rowFlag = rowShift && rowShift[kBusFlags - 1 - row] == 1;
        const bool shifted = rowFlag != (xptShift && *xptShift == 1);
        // -1 matches no signal, so no crosspoint lights up before a bus record has arrived.
        const int bus = buses ? buses[row] : -1;
        p.color(0.8, 0.8, 0.8);
        p.fontAligned(0);
        p.drawString(kMargin, y + 20, kLabelWidth - 4, kLine, kRowNames[row]);
        p.drawString(kMargin, y + 2, kLabelWidth - 4, kLine * 0.7f, shifted ? "XPT13-24" : "XPT1-12");
        p.fontAligned(1);
        for (int k = 0; k < kColumns; ++k) {
            // The second dozen follows the first in the array: on the shifted layer column 0 reads
            // xpt[12], which is XPT13.
            const int signal = xpt ? xpt[(shifted ? kColumns : 0) + k] : 0;
            // Signal 0 also stands in for a missing record here, so it never lights, even when the
            // bus value is 0.
            const bool on = signal != 0 && signal == bus;
            const float x = kMargin + kLabelWidth + kPitch * float(k);
            if (on) p.color(0.97, 0.8, 0.0);
            else p.color(0.25, 0.25, 0.25);
            p.drawRectangle(x, y, kCell, kCellHeight);
            const double grey = on ? 0.2 : 0.8;
            p.color(grey, grey, grey);
            p.drawString(x + kCell / 2, y + 12, kCell - 4, kLine * 0.8f, qvif::signalShortName(signal));
        }
        selected += std::string(selected.empty() ? "" : "   ") + kRowNames[row] + " Bus: " +
                    (buses ? byteText(&buses[row], qvif::signalShortName) : "----") + (rowFlag ? " (Shift)" : "");
    }
    p.color(0.8, 0.8, 0.8);
    p.fontAligned(0);
    p.drawString(kMargin, kMargin / 2, w - 2 * kMargin, kLine * 0.8f, selected.c_str());
}
