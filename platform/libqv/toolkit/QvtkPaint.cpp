/*
 * Records drawing calls as a list and tracks the graphics state they leave behind. Each drawing
 * method passes through record(), which accepts calls only between begin() and end(), and a setter
 * changes state_ only when its call was accepted. begin() copies state_ into the new drawing as
 * its starting point, and end() hands the finished drawing to the caller. Translate and Scale are
 * recorded but are not part of the state that carries over.
 */
#include "QvtkPaint.h"

#include <cstring>
#include <utility>

namespace {

constexpr size_t kBytesPerPixel = 3;
constexpr double kChannelMax = 255.0;

// Scales the channel means to 0..1: two pixels with red 255 and 0 give 255 / (2 * 255) = 0.5.
// Fewer than three bytes give the default colour, opaque white.
QvtkColor averageOf(const std::vector<uint8_t>& pixels) {
    const size_t n = pixels.size() / kBytesPerPixel;
    if (n == 0) return {};
    double sum[3] = {};
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < 3; ++c) sum[c] += pixels[i * kBytesPerPixel + c];
    const double d = double(n) * kChannelMax;
    return {sum[0] / d, sum[1] / d, sum[2] / d, 1};
}

}  // namespace

QvtkPaint& QvtkPaint::instance() {
    static QvtkPaint paint;
    return paint;
}

bool QvtkPaint::record(QvtkPaintCall call) {
    if (!painting_) {
        ++ignored_;
        return false;
    }
    current_.calls.push_back(std::move(call));
    return true;
}

void QvtkPaint::begin(size_t expectedCalls) {
    painting_ = true;
    // Calls left from a paint that was not ended are dropped here, so paints cannot nest.
    current_ = {};
    current_.start = state_;
    current_.calls.reserve(expectedCalls);
}

QvtkDrawing QvtkPaint::end() {
    painting_ = false;
    return std::exchange(current_, {});
}

void QvtkPaint::translate(double x, double y) { record({QvtkPaintCall::Op::Translate, {x, y}, {}}); }

void QvtkPaint::scale(double x, double y) { record({QvtkPaintCall::Op::Scale, {x, y}, {}}); }

void QvtkPaint::color(double r, double g, double b, double a) {
    if (record({QvtkPaintCall::Op::Color, {r, g, b, a}, {}})) state_.color = {r, g, b, a};
}

void QvtkPaint::drawRectangle(double x, double y, double w, double h) {
    record({QvtkPaintCall::Op::Rectangle, {x, y, w, h}, {}});
}

void QvtkPaint::drawRectangle(double x, double y, double w, double h, double s0, double t0, double s1,
                              double t1) {
    record({QvtkPaintCall::Op::TexturedRectangle, {x, y, w, h, s0, t0, s1, t1}, {}});
}

void QvtkPaint::drawLine(double x, double y, double w, double h) {
    record({QvtkPaintCall::Op::Line, {x, y, w, h}, {}});
}

void QvtkPaint::drawString(double x, double y, double w, double h, const char* text) {
    // A null text is stored as an empty one, since a std::string must not be built from null.
    record({QvtkPaintCall::Op::String, {x, y, w, h}, text ? text : ""});
}

void QvtkPaint::fontAligned(int alignment) {
    if (record({QvtkPaintCall::Op::FontAligned, {double(alignment)}, {}})) state_.alignment = alignment;
}

void QvtkPaint::fontAspect(double aspect) {
    if (record({QvtkPaintCall::Op::FontAspect, {aspect}, {}})) state_.aspect = aspect;
}

void QvtkPaint::bindTexture(int id) {
    if (record({QvtkPaintCall::Op::BindTexture, {double(id)}, {}})) state_.boundTexture = id;
}

void QvtkPaint::enableTexture(bool on) {
    if (record({QvtkPaintCall::Op::EnableTexture, {on ? 1.0 : 0.0}, {}})) state_.textureEnabled = on;
}

void QvtkPaint::texImage2D(int width, int height, int border, const void* pixels) {
    // The side limit keeps an upload to at most 4096 * 4096 * 3 bytes. A call that fails this test
    // is still recorded, but the bound texture keeps its old content.
    const bool sane = width > 0 && height > 0 && width <= kMaxTextureSide && height <= kMaxTextureSide &&
                      pixels != nullptr;
    if (!record({QvtkPaintCall::Op::TexImage2D, {double(width), double(height), double(border)}, {}}) || !sane)
        return;
    QvtkTexture& t = textures_[state_.boundTexture];
    t.width = width;
    t.height = height;
    // The source must hold width * height * 3 bytes with no padding between rows.
    t.pixels.resize(size_t(width) * size_t(height) * kBytesPerPixel);
    std::memcpy(t.pixels.data(), pixels, t.pixels.size());
    t.average = averageOf(t.pixels);
}

const QvtkTexture* QvtkPaint::texture(int id) const {
    auto it = textures_.find(id);
    // The pointer stays valid when other ids are uploaded, because map nodes do not move; a new
    // upload to the same id changes the texture in place.
    return it == textures_.end() ? nullptr : &it->second;
}
