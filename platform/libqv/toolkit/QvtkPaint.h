// The painter that owner draws use inside paint(). It records every call, so
// that the toolkit can describe and picture the page; the state that the
// drawing code relies on (colour, alignment, font aspect, textures) persists
// between paints like the panel's graphics state does.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct QvtkColor {
    double r = 1, g = 1, b = 1, a = 1;
    bool operator==(const QvtkColor&) const = default;
};

// The state that outlives one paint.
struct QvtkPaintState {
    QvtkColor color;
    int alignment = 0;  // 0 left, 1 centred (x is the centre), 2 right
    double aspect = 1;
    bool textureEnabled = false;
    int boundTexture = 0;
    bool operator==(const QvtkPaintState&) const = default;
};

struct QvtkPaintCall {
    enum class Op : uint8_t {
        Translate,
        Scale,
        Color,
        Rectangle,
        TexturedRectangle,
        Line,
        String,
        FontAligned,
        FontAspect,
        BindTexture,
        TexImage2D,
        EnableTexture,
    };
    Op op;
    double a[8] = {};
    std::string text;  // drawString only
};

// One paint's worth of calls with the state it started from.
struct QvtkDrawing {
    QvtkPaintState start;
    std::vector<QvtkPaintCall> calls;
};

struct QvtkTexture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // 3 bytes a pixel, as uploaded
    QvtkColor average;            // what the page picture fills it with
};

class QvtkPaint {
public:
    static constexpr int kMaxTextureSide = 4096;

    static QvtkPaint& instance();

    void translate(double x, double y);
    void scale(double x, double y);
    void color(double r, double g, double b, double a = 1.0);
    // Negative sizes extend left or down.
    void drawRectangle(double x, double y, double w, double h);
    void drawRectangle(double x, double y, double w, double h, double s0, double t0, double s1, double t1);
    void drawLine(double x, double y, double w, double h);
    void drawString(double x, double y, double w, double h, const char* text);
    void fontAligned(int alignment);
    void fontAspect(double aspect);
    void bindTexture(int id);
    void texImage2D(int width, int height, int border, const void* pixels);
    void enableTexture(bool on);

    // Toolkit side: a paint runs between begin and end; outside it the calls
    // above do nothing. A drawing painted again is about as long as before:
    // room for that many calls saves growing it call by call.
    void begin(size_t expectedCalls = 0);
    QvtkDrawing end();
    bool painting() const { return painting_; }
    const QvtkPaintState& state() const { return state_; }
    void restore(const QvtkPaintState& s) { state_ = s; }
    const QvtkTexture* texture(int id) const;
    size_t ignoredCalls() const { return ignored_; }

private:
    QvtkPaint() = default;
    bool record(QvtkPaintCall call);

    bool painting_ = false;
    QvtkPaintState state_;
    QvtkDrawing current_;
    std::map<int, QvtkTexture> textures_;
    size_t ignored_ = 0;
};
