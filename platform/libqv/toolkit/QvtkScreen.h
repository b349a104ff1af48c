// What the panel shows: the shown page described as text for the console and
// pictured as an 800 x 480 SVG, sent to the engine once per flush when it
// changed.
#pragma once

#include <string>
#include <vector>

#include "QvtkPaint.h"
#include "qvif/picture.h"

class QvtkPage;

namespace qvtk {

inline constexpr int kScreenWidth = qvif::picture::kPanelWidth;
inline constexpr int kScreenHeight = qvif::picture::kPanelHeight;

// Somewhere on screen the page may have changed; publishScreen sends it.
void screenChanged();
// For a harness that seldom looks at the screen, and would spend most of
// its time painting, describing and picturing it: whether publishScreen does
// anything at all, and whether what it sends is pictured or a blank
// picture. Both are on unless turned off.
void setScreenSent(bool on);
void setScreenPictured(bool on);
// Describes the shown page, once whatever changed, and sends it when it
// differs from what was sent last. The connection calls it at every flush.
void publishScreen();

std::string describePage(const QvtkPage& page);
// What a picture placed where: a text's box on the screen (pixels, origin
// upper left) as the program gave it, and the element written for it.
struct PlacedText {
    double left, right, top, bottom;
    std::string element;
};

// The page pictured; with `placed`, what the picture's texts are and where.
std::string picturePage(const QvtkPage& page, std::vector<PlacedText>* placed = nullptr);

// The description as it stands (empty before the first), sent first if it
// changed since the last publishScreen.
const std::string& lastScreenText();
const std::string& lastScreenSvg();

// An SVG document of the screen showing the named page, from drawings placed
// in areas of it; `placed`, if given, collects the texts written.
class SvgWriter {
public:
    explicit SvgWriter(const std::string& page, std::vector<PlacedText>* placed = nullptr);
    // Replays a drawing into the area (pixels, origin upper left).
    void draw(const QvtkDrawing& drawing, double x, double y, double width, double height);
    std::string finish();

private:
    std::string body_;
    std::vector<PlacedText>* placed_;
};

std::string xmlEscaped(const std::string& text);

}  // namespace qvtk
