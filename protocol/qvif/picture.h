// The frame of a screen picture: an SVG document of the 800 x 480 panel with
// the page it shows as its title and, in a strip below the panel, as a
// visible caption. The toolkit pictures menuapp's pages in it; the engine
// names the pages menuapp does not draw (a plug-in's own menu) in the same
// frame.
#pragma once

#include <string>
#include <string_view>

namespace qvif::picture {

inline constexpr int kPanelWidth = 800;
inline constexpr int kPanelHeight = 480;
inline constexpr int kCaptionHeight = 20;

// The text as character data of XML: markup characters escaped, control
// characters and bytes outside ASCII shown as blanks.
inline std::string xmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += (u < 0x20 || u >= 0x7f) ? ' ' : ch;
        }
    }
    return out;
}

// Up to the panel's contents: the document, its title, the black panel and
// the caption strip naming the page.
inline std::string head(std::string_view page) {
    const std::string w = std::to_string(kPanelWidth), h = std::to_string(kPanelHeight);
    const std::string total = std::to_string(kPanelHeight + kCaptionHeight);
    const std::string name = xmlEscaped(page);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + total + "\" viewBox=\"0 0 " +
           w + " " + total + "\" xml:space=\"preserve\">\n<title>" + name + "</title>\n" +
           "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"rgb(0,0,0)\"/>\n" +
           "<rect x=\"0\" y=\"" + h + "\" width=\"" + w + "\" height=\"" + std::to_string(kCaptionHeight) +
           "\" fill=\"rgb(40,40,40)\"/>\n" + "<text id=\"page-name\" x=\"6\" y=\"" +
           std::to_string(kPanelHeight + kCaptionHeight - 5) +
           "\" font-size=\"14\" font-family=\"DejaVu Sans, sans-serif\" fill=\"rgb(180,180,180)\">" + name +
           "</text>\n";
}

inline std::string tail() { return "</svg>\n"; }

}  // namespace qvif::picture
