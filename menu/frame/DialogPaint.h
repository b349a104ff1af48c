// What the frame's full-page drawings share: pixel coordinates of the area
// (origin lower left, y upwards), grey levels and the highlight colour.
#pragma once

#include "QvtkOwnerDraw.h"
#include "QvtkPaint.h"

namespace dialog_paint {

enum Alignment { kLeft = 0, kCentred = 1 };

inline constexpr double kHighlight[3] = {0.97, 0.8, 0.0};

// Sets up pixel coordinates for the owner draw's area; returns the painter.
inline QvtkPaint& pixels(const QvtkOwnerDraw& draw) {
    float width = 0;
    float height = 0;
    draw.getSize(width, height);
    QvtkPaint& p = QvtkPaint::instance();
    p.translate(-1, -1);
    p.scale(2 / width, 2 / height);
    return p;
}

inline void grey(QvtkPaint& p, double level) { p.color(level, level, level); }
inline void highlight(QvtkPaint& p) { p.color(kHighlight[0], kHighlight[1], kHighlight[2]); }

}  // namespace dialog_paint
