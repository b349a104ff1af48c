/*
 * Runs rsvg-convert on SVG text in a temporary directory, decodes the PNG it wrote and scans the
 * pixels for the box of what stands out from the black. One entry point measures a whole picture;
 * the other stacks many texts in bands of one tall picture, scans each band and moves the boxes
 * back. Failure at any stage, from the temporary directory to the decoder, comes back as nullopt,
 * whereas a picture that inks nothing gives a Box with empty still set.
 */
#include "svg_ink.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace qvtk::ink {

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Picks the neighbour (a left, b above, c above left) nearest to a + b - c. With a=10, b=20, c=12
// the estimate is 18, the distances are 8, 2 and 6, and b wins. Ties go to a, then b; the PNG
// encoder assumes this order, so changing it garbles pixels.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

struct Image {
    uint32_t width = 0, height = 0, channels = 0;
    std::vector<uint8_t> pixels;
};

// An 8-bit RGB or RGBA PNG without interlace, as rsvg-convert writes it.
std::optional<Image> decodePng(const std::vector<uint8_t>& file) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return std::nullopt;
    Image img;
    std::vector<uint8_t> packed;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = be32(&file[at]);
        // The loop condition keeps this subtraction from wrapping. The 12 bytes are the chunk's
        // length, type and CRC; the CRC is skipped, not checked.
        if (length > file.size() - at - 12) return std::nullopt;
        const uint8_t* type = &file[at + 4];
        const uint8_t* data = &file[at + 8];
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            img.width = be32(data);
            img.height = be32(data + 4);
            // Bit depth must be 8, interlace 0, and the colour type 2 (RGB) or 6 (RGBA).
            if (data[8] != 8 || data[12] != 0 || (data[9] != 2 && data[9] != 6)) return std::nullopt;
            img.channels = data[9] == 6 ? 4 : 3;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The IDAT chunks hold one zlib stream cut at arbitrary points, so they are joined
            // before inflating.
            packed.insert(packed.end(), data, data + length);
        }
        at += 12 + length;
    }
    // channels is still 0 when no IHDR was found. The height limit leaves room for 600 bands of
    // inksAlone.
    if (!img.channels || img.width > 10000 || img.height > 60000) return std::nullopt;
    const size_t stride = size_t(img.width) * img.channels;
    // Each row is one filter byte and then its pixels: 800 RGBA pixels take 3201 bytes here and
    // 3200 in img.pixels.
    std::vector<uint8_t> raw((stride + 1) * img.height);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, packed.data(), packed.size()) != Z_OK || rawSize != raw.size())
        return std::nullopt;
    img.pixels.resize(stride * img.height);
    for (size_t y = 0; y < img.height; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* in = &raw[y * (stride + 1) + 1];
        uint8_t* out = &img.pixels[y * stride];
        const uint8_t* up = y ? out - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // Predictions read bytes already restored in out, so rows must go top down and bytes
            // left to right. Neighbours outside the picture count as 0.
            const int a = i >= img.channels ? out[i - img.channels] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= img.channels ? up[i - img.channels] : 0;
            const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? paeth(a, b, c) : 0;
            // The sum wraps modulo 256, as the filters require: 250 + 10 gives 4.
            out[i] = uint8_t(in[i] + predicted);
        }
    }
    return img;
}

}  // namespace

std::string rendererMissing() {
    // The font the pictures name and the toolkit's width table comes from.
    static constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (std::system("rsvg-convert --version >/dev/null 2>&1") != 0) return "rsvg-convert is not installed";
    if (access(kFont, R_OK) != 0) return std::string(kFont) + " (fonts-dejavu-core) is not installed";
    return "";
}

namespace {

std::optional<Image> render(const std::string& svg) {
    char dir[] = "/tmp/qvtk_ink_XXXXXX";
    if (!mkdtemp(dir)) return std::nullopt;
    const std::string in = std::string(dir) + "/in.svg", out = std::string(dir) + "/out.png";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // command reads it.
    std::ofstream(in) << svg;
    const std::string command = "rsvg-convert -o '" + out + "' '" + in + "' 2>/dev/null";
    std::optional<Image> img;
    if (std::system(command.c_str()) == 0) {
        std::ifstream png(out, std::ios::binary);
        img = decodePng(std::vector<uint8_t>(std::istreambuf_iterator<char>(png), {}));
    }
    // Also reached when the conversion failed. The files go first because rmdir removes only an
    // empty directory.
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(dir);
    return img;
}

// The box of the pixels of rows [top, bottom) brighter than the faintest
// edge of a glyph that a viewer could tell from the black.
Box inkBetween(const Image& img, uint32_t top, uint32_t bottom) {
    constexpr int kInk = 24;
    Box box;
    for (uint32_t y = top; y < std::min(bottom, img.height); ++y)
        for (uint32_t x = 0; x < img.width; ++x) {
            const uint8_t* p = &img.pixels[(size_t(y) * img.width + x) * img.channels];
            if (p[0] <= kInk && p[1] <= kInk && p[2] <= kInk) continue;
            // The first inked pixel seeds the box; growing it from the default zeros would pin
            // left and top to 0.
            if (box.empty) box = {int(x), int(y), int(x) + 1, int(y) + 1, false};
            box.left = std::min(box.left, int(x));
            box.right = std::max(box.right, int(x) + 1);
            box.top = std::min(box.top, int(y));
            box.bottom = std::max(box.bottom, int(y) + 1);
        }
    return box;
}

}  // namespace

std::optional<Box> inkOf(const std::string& svg) {
    const std::optional<Image> img = render(svg);
    if (!img) return std::nullopt;
    return inkBetween(*img, 0, img->height);
}

std::optional<std::vector<Box>> inksAlone(const std::vector<Placed>& texts) {
    // Each text in a band of its own, moved so that its box's top lies
    // kAbove into the band: one renderer run for a whole page.
    constexpr int kBand = 100, kAbove = 35;
    const std::string height = std::to_string(kBand * texts.size());
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"" + height +
                      "\" viewBox=\"0 0 800 " + height + "\" xml:space=\"preserve\">\n<rect x=\"0\" y=\"0\" " +
                      "width=\"800\" height=\"" + height + "\" fill=\"rgb(0,0,0)\"/>\n";
    std::vector<int> shifts;
    for (size_t k = 0; k < texts.size(); ++k) {
        // For k=2 and top=50.7 the shift is 200 + 35 - 50 = 185, so ink at row 240 maps back to
        // 55. Cutting top to an integer keeps the shift to whole pixels, so glyphs meet the pixel
        // grid as they do in the picture.
        const int shift = int(k) * kBand + kAbove - int(texts[k].top);
        shifts.push_back(shift);
        svg += "<g transform=\"translate(0 " + std::to_string(shift) + ")\">" + texts[k].element + "</g>\n";
    }
    svg += "</svg>\n";
    const std::optional<Image> img = render(svg);
    // A picture of another height would put the band limits on the wrong rows.
    if (!img || img->height != uint32_t(kBand * texts.size())) return std::nullopt;
    std::vector<Box> boxes;
    for (size_t k = 0; k < texts.size(); ++k) {
        // Ink more than 35 pixels above the text's top, or 65 or more below it, would land in a
        // neighbour's band.
        Box b = inkBetween(*img, uint32_t(k * kBand), uint32_t((k + 1) * kBand));
        // An empty box keeps its zeros; there are no rows to move back.
        if (!b.empty) {
            b.top -= shifts[k];
            b.bottom -= shifts[k];
        }
        boxes.push_back(b);
    }
    return boxes;
}

}  // namespace qvtk::ink
