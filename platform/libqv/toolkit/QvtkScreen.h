// What the panel shows: the shown page described as text for the console and
// pictured as an 800 x 480 SVG, sent to the engine whenever it changes.
#pragma once

#include <string>

#include "QvtkPaint.h"

class QvtkPage;

namespace qvtk {

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 480;

// Somewhere on screen the page may have changed: describe it again and send
// it when it differs from what was sent last.
void screenChanged();

std::string describePage(const QvtkPage& page);
std::string picturePage(const QvtkPage& page);

// The last description sent (empty before the first).
const std::string& lastScreenText();
const std::string& lastScreenSvg();

// An SVG document of the screen from drawings placed in areas of it.
class SvgWriter {
public:
    SvgWriter();
    // Replays a drawing into the area (pixels, origin upper left).
    void draw(const QvtkDrawing& drawing, double x, double y, double width, double height);
    std::string finish();

private:
    std::string body_;
};

std::string xmlEscaped(const std::string& text);

}  // namespace qvtk
