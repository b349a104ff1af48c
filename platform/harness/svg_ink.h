// Pictures judged by a real renderer: an SVG drawn by rsvg-convert and the
// box of what it inked, read back from the PNG it wrote.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qvtk::ink {

// Why pictures cannot be rendered here, with rsvg-convert and the pictures'
// font ("" when they can).
std::string rendererMissing();

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // pixels, right and bottom exclusive
    bool empty = true;
};

// The box of the pixels brighter than the black background; nullopt when
// the picture could not be rendered or read.
std::optional<Box> inkOf(const std::string& svg);

// A text element of a picture and the top of its box (pixels).
struct Placed {
    std::string element;
    double top;
};

// The box each text inks when drawn alone, in the picture's pixels; nullopt
// when the texts could not be rendered or read.
std::optional<std::vector<Box>> inksAlone(const std::vector<Placed>& texts);

}  // namespace qvtk::ink
