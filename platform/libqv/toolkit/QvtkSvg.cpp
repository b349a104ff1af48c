#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "QvtkFontWidths.h"
#include "QvtkScreen.h"
#include "qvif/picture.h"

namespace qvtk {

namespace {

constexpr double kBaselineRaise = 0.2;  // of the font size, above the box bottom

// Translate and scale only, applied the way the panel's painter composes
// them: a later call acts in the coordinates the earlier ones made.
struct Transform {
    double sx = 1, sy = 1, tx = 0, ty = 0;
    // The offset is measured in the current scale: after scale(0.5, 1), translate(1, 0) adds 0.5
    // to tx.
    void translate(double x, double y) {
        tx += sx * x;
        ty += sy * y;
    }
    // Leaves tx and ty alone, so the current origin stays where it is.
    void scale(double x, double y) {
        sx *= x;
        sy *= y;
    }
};

struct Area {
    double x, y, w, h;
    // Maps -1..1 across the area: with x 100 and w 200, a transformed 0 lands at 200.
    double toX(const Transform& m, double px) const { return x + (m.sx * px + m.tx + 1) / 2 * w; }
    // SVG counts y downwards while drawings count upwards, so a transformed 1 lands on the top
    // edge y and -1 on y + h.
    double toY(const Transform& m, double py) const { return y + (1 - (m.sy * py + m.ty)) / 2 * h; }
};

// How wide a text is in the pictures' font, in units of its font size: the
// font's own advances (the picture shows any other character as a blank).
double textWidth(const std::string& s) {
    long units = 0;
    for (char ch : s) units += font::kAdvance[(ch < font::kFirst || ch > font::kLast ? ' ' : ch) - font::kFirst];
    return double(units) / font::kUnitsPerEm;
}

// Clamps before scaling, so colours outside 0..1 still give 0 to 255; 0.5 rounds to 128.
int channel(double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

constexpr int kDecimals = 2;
constexpr int kOpacityDecimals = 3;
constexpr int kScaleDecimals = 4;

// As printf's "%.2f", without its cost: the page is pictured again whenever
// it changes, and a report can change it many times a second.
void appendFixed(std::string& out, double v, int decimals = kDecimals) {
    char buf[400];  // any finite double in fixed notation
    // to_chars ignores the locale, so the decimal point stays a dot as SVG needs. Should it fail,
    // nothing is appended.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, r.ec == std::errc() ? r.ptr : buf);
}

// ` name="v"`
void appendAttribute(std::string& out, const char* name, double v) {
    out += ' ';
    out += name;
    out += "=\"";
    appendFixed(out, v);
    out += '"';
}

std::string strokeRgb(const QvtkColor& c) {
    return "rgb(" + std::to_string(channel(c.r)) + "," + std::to_string(channel(c.g)) + "," +
           std::to_string(channel(c.b)) + ")";
}

std::string fillAttributes(const QvtkColor& c) {
    std::string out = "fill=\"" + strokeRgb(c) + "\" fill-opacity=\"";
    appendFixed(out, std::clamp(c.a, 0.0, 1.0), kOpacityDecimals);
    return out + "\"";
}

bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

QvtkColor texturedFill(const QvtkPaintState& s) {
    const QvtkTexture* t = s.textureEnabled ? QvtkPaint::instance().texture(s.boundTexture) : nullptr;
    if (!t) return s.color;
    return {t->average.r * s.color.r, t->average.g * s.color.g, t->average.b * s.color.b, s.color.a};
}

class Replay {
public:
    Replay(const QvtkDrawing& d, Area area, std::string& out, std::vector<PlacedText>* placed)
        : state_(d.start), area_(area), out_(out), placed_(placed) {}

    void run(const std::vector<QvtkPaintCall>& calls) {
        for (const QvtkPaintCall& c : calls) step(c);
    }

private:
    void step(const QvtkPaintCall& c) {
        const double* a = c.a;
        switch (c.op) {
            case QvtkPaintCall::Op::Translate: return m_.translate(a[0], a[1]);
            case QvtkPaintCall::Op::Scale: return m_.scale(a[0], a[1]);
            case QvtkPaintCall::Op::Color: state_.color = {a[0], a[1], a[2], a[3]}; return;
            case QvtkPaintCall::Op::FontAligned: state_.alignment = int(a[0]); return;
            case QvtkPaintCall::Op::FontAspect: state_.aspect = a[0]; return;
            case QvtkPaintCall::Op::BindTexture: state_.boundTexture = int(a[0]); return;
            case QvtkPaintCall::Op::EnableTexture: state_.textureEnabled = a[0] != 0; return;
            // Draws nothing and changes no replay state; texturedFill looks the texture up when a
            // rectangle needs it.
            case QvtkPaintCall::Op::TexImage2D: return;
            case QvtkPaintCall::Op::Rectangle: return rect(a, state_.color);
            case QvtkPaintCall::Op::TexturedRectangle: return rect(a, texturedFill(state_));
            case QvtkPaintCall::Op::Line: return line(a);
            case QvtkPaintCall::Op::String: return text(a, c.text);
        }
    }

    void rect(const double* a, const QvtkColor& fill) {
        const double x0 = area_.toX(m_, a[0]), x1 = area_.toX(m_, a[0] + a[2]);
        const double y0 = area_.toY(m_, a[1]), y1 = area_.toY(m_, a[1] + a[3]);
        // Skips the whole element, as a NaN or infinity is no valid SVG number.
        if (!finite({x0, x1, y0, y1})) return;
        out_ += "<rect";
        appendAttribute(out_, "x", std::min(x0, x1));
        // The y flip normally makes y1 the upper edge, and a negative size or scale can swap
        // either pair. SVG wants the top left corner and sizes that are not negative.
        appendAttribute(out_, "y", std::min(y0, y1));
        appendAttribute(out_, "width", std::fabs(x1 - x0));
        appendAttribute(out_, "height", std::fabs(y1 - y0));
        out_ += ' ';
        out_ += fillAttributes(fill);
        out_ += "/>\n";
    }

    void line(const double* a) {
        // a[2] and a[3] are offsets from the start, not the end point.
        const double x0 = area_.toX(m_, a[0]), x1 = area_.toX(m_, a[0] + a[2]);
        const double y0 = area_.toY(m_, a[1]), y1 = area_.toY(m_, a[1] + a[3]);
        if (!finite({x0, x1, y0, y1})) return;
        out_ += "<line";
        appendAttribute(out_, "x1", x0);
        appendAttribute(out_, "y1", y0);
        appendAttribute(out_, "x2", x1);
        appendAttribute(out_, "y2", y1);
        out_ += " stroke=\"" + strokeRgb(state_.color) + "\"/>\n";
    }

    // The panel's alignments: 0 the box starts at x, 1 it is centred on x,
    // 2 it ends at x. The text is written from its computed start, so that
    // no renderer's own idea of an anchor can move it.
    void text(const double* a, const std::string& s) {
        const int alignment = std::clamp(state_.alignment, 0, 2);
        const double x = area_.toX(m_, a[0]);
        const double size = std::fabs(m_.sy * a[3]) * area_.h / 2;
        const double y = area_.toY(m_, a[1]) - size * kBaselineRaise;
        if (!finite({x, y, size}) || s.empty()) return;
        // The font aspect narrows the glyphs; a text still wider than its
        // box is squeezed into it rather than running over its neighbours.
        const double aspect = std::isfinite(state_.aspect) && state_.aspect > 0 ? state_.aspect : 1.0;
        const double box = std::fabs(m_.sx * a[2]) * area_.w / 2;
        const double natural = textWidth(s) * size * aspect;
        double narrowing = aspect;
        double width = natural;
        if (std::isfinite(box) && box > 0 && natural > box) {
            narrowing = aspect * box / natural;
            width = box;
        }
        const double start = x - width * alignment / 2;
        if (!std::isfinite(start)) return;
        const size_t at = out_.size();
        out_ += "<text";
        appendAttribute(out_, "x", start);
        appendAttribute(out_, "y", y);
        appendAttribute(out_, "font-size", size);
        out_ += " font-family=\"DejaVu Sans, sans-serif\" fill=\"" + strokeRgb(state_.color) + "\"";
        // Scaled about the start, which the picture keeps.
        if (narrowing != 1.0) {
            out_ += " transform=\"matrix(";
            appendFixed(out_, narrowing, kScaleDecimals);
            out_ += " 0 0 1 ";
            appendFixed(out_, start * (1 - narrowing));
            out_ += " 0)\"";
        }
        out_ += ">";
        out_ += xmlEscaped(s) + "</text>\n";
        if (placed_) {
            const double boxWidth = std::isfinite(box) ? box : 0;
            const double left = x - boxWidth * alignment / 2, bottom = y + size * kBaselineRaise;
            placed_->push_back({left, left + boxWidth, bottom - size, bottom, out_.substr(at)});
        }
    }

    QvtkPaintState state_;
    Transform m_;
    Area area_;
    std::string& out_;
    std::vector<PlacedText>* placed_;
};

}  // namespace

std::string xmlEscaped(const std::string& text) { return qvif::picture::xmlEscaped(text); }

SvgWriter::SvgWriter(const std::string& page, std::vector<PlacedText>* placed)
    : body_(qvif::picture::head(page)), placed_(placed) {}

void SvgWriter::draw(const QvtkDrawing& drawing, double x, double y, double width, double height) {
    Replay(drawing, Area{x, y, width, height}, body_, placed_).run(drawing.calls);
}

std::string SvgWriter::finish() { return body_ + qvif::picture::tail(); }

}  // namespace qvtk
