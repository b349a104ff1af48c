/*
 * Runs a drawing's paint() between the painter's begin and end and keeps the recorded result. The
 * default drawing also stores the latest record of each kind and lists how often each arrived.
 */
#include "QvtkOwnerDraw.h"

#include <cstdio>
#include <cstring>

#include "QvtkPage.h"
#include "QvtkScreen.h"

namespace {

struct AreaSize {
    int style;
    float width;
    float height;
};
constexpr AreaSize kAreaSizes[] = {{1, 400, 240}, {2, 800, 240}, {3, 800, 480}};
constexpr AreaSize kFullPage = {3, 800, 480};
constexpr int kStatusStyle = 2;

const AreaSize& areaOf(int style) {
    for (const AreaSize& a : kAreaSizes)
        if (a.style == style) return a;
    // An unknown style is treated as the whole page.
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

const QvtkDrawing& QvtkOwnerDraw::render() {
    QvtkPaint& p = QvtkPaint::instance();
    // A render() asked for while the painter is already recording returns the previous drawing, so
    // the recording under way is not disturbed.
    if (p.painting()) return drawing_;
    p.begin(drawing_.calls.size());
    paint();
    drawing_ = p.end();
    return drawing_;
}

QvtkDefaultOwnerDraw::QvtkDefaultOwnerDraw() : QvtkOwnerDraw(kStatusStyle) {}

void QvtkDefaultOwnerDraw::store(const qvif::RecordInfo& info, const void* bytes, size_t size) {
    Entry& e = records_[info.kind];
    e.name = info.name ? info.name : "";
    ++e.updates;
    e.bytes.resize(size);
    std::memcpy(e.bytes.data(), bytes, size);
    const QvtkPage* shown = QvtkPage::shown();
    // A redraw is needed only when this drawing is on the shown page; otherwise the record is just
    // stored.
    if (shown && shown->ownerDraw() == this) qvtk::screenChanged();
}

void QvtkDefaultOwnerDraw::paint() {
    constexpr float kRow = 20, kMargin = 10;
    float w = 0, h = 0;
    getSize(w, h);
    QvtkPaint& p = QvtkPaint::instance();
    p.translate(-1, -1);
    // Maps the area onto -1 to 1: with w = 800, x = 800 becomes 800 * 2 / 800 - 1 = 1, and x = 0
    // becomes -1.
    p.scale(2 / w, 2 / h);
    p.color(0.1, 0.1, 0.1);
    p.drawRectangle(0, 0, w, h);
    p.color(0.8, 0.8, 0.8);
    p.fontAligned(0);
    p.drawString(kMargin, h - kRow - kMargin, w / 2, kRow, "Status");
    // With h = 240 the rows start at y = 190 and step down by 20 to 10, so ten kinds fit, lowest
    // kind numbers first; the rest are left out.
    float y = h - 2 * kRow - kMargin;
    for (const auto& [kind, entry] : records_) {
        if (y < 0) break;
        char line[96];
        std::snprintf(line, sizeof line, "%s: %lu", entry.name.c_str(), entry.updates);
        p.drawString(kMargin, y, w / 2, kRow, line);
        y -= kRow;
    }
}
