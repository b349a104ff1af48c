// The pictures of the File List and the status page: picture files, the
// busy icon and its animation, the key marker and the function key captions.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "DialogPaint.h"
#include "QvtkPaint.h"
#include "VmemInternal.h"

namespace vmem {
namespace {

constexpr int kBusyIconTexture = 13;
constexpr int kIconSide = 128;
constexpr double kPictureS = 0.5546875;
constexpr double kPictureT = 0.625;
constexpr char kBusyIconFile[] = "/home/app/apps/watch.bmp";
constexpr char kOpenError[] = "file open error. ";
// Just enough of the header to reach the four bytes at offset 10 that openPicture reads.
constexpr size_t kBmpHeaderRead = 18;

// Built byte by byte, so the result depends on neither the host's byte order nor alignment: 36 00
// 00 00 gives 54.
uint32_t le32(const uint8_t* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }

}  // namespace

void textGrey(QvtkPaint& p) { dialog_paint::grey(p, 0.8); }
void boxGrey(QvtkPaint& p) { dialog_paint::grey(p, 0.2); }

// A BMP stores the offset of its pixels at byte 10. The stream comes back positioned there, and
// the caller must close it. A missing, short or unseekable file gives null and a message.
std::FILE* openPicture(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    uint8_t head[kBmpHeaderRead];
    if (f && std::fread(head, 1, sizeof head, f) == sizeof head && std::fseek(f, long(le32(head + 10)), SEEK_SET) == 0)
        return f;
    if (f) std::fclose(f);
    std::fputs(kOpenError, stdout);
    return nullptr;
}

bool& busyIconLoaded() {
    static bool loaded = false;
    return loaded;
}

// The flag is set before the file is opened, so a missing file is not tried again at each paint;
// the icon then stays black. The caller's buffer is scratch space and is overwritten.
void loadBusyIconTexture(Picture& buffer) {
    busyIconLoaded() = true;
    std::memset(buffer, 0, sizeof buffer);
    if (std::FILE* f = openPicture(kBusyIconFile)) {
        if (std::fread(buffer, 1, size_t(kIconSide) * kIconSide * 3, f) == 0) std::fputs(kOpenError, stdout);
        std::fclose(f);
    }
    QvtkPaint& p = QvtkPaint::instance();
    p.bindTexture(kBusyIconTexture);
    p.texImage2D(kIconSide, kIconSide, 0, buffer);
}

// Stacks 13 rows, one unit high and centred on x + 7.5, into a disc: the first, 3 wide, runs from
// x + 6 to x + 9.
void drawKeyMarker(QvtkPaint& p, double x, double y) {
    constexpr int kWidths[] = {3, 7, 9, 11, 11, 13, 13, 13, 11, 11, 9, 7, 3};
    for (int i = 0; i < 13; ++i) p.drawRectangle(x + 7.5 - kWidths[i] / 2.0, y + 5 + i, kWidths[i], 1);
}

void drawFunctionKey(QvtkPaint& p, int column, const char* line1, const char* line2) {
    boxGrey(p);
    p.drawRectangle(8 + 160 * column, 0, 144, 48);
    textGrey(p);
    p.drawString(10 + 160 * column, 24, 144, 22, line1);
    p.drawString(10 + 160 * column, 0, 144, 22, line2);
}

void BusyIcon::draw(QvtkPaint& p, double x, double y, double iconX, double iconY) {
    if (++calls % 20 == 0) frame = (frame + 1) % 9;
    const int column = frame % 3;
    const int row = frame / 3;
    // The texture holds 3 by 3 frames, and t counts the rows from the other end. In 128ths, the
    // cells are 42 apart and start 2 in, and 40 are drawn: frame 4 (column 1, row 1) starts at 44.
    const double s0 = 0.015625 + 0.328125 * column;
    const double t0 = 0.015625 + 0.328125 * (2 - row);
    p.enableTexture(true);
    p.color(1, 1, 1);
    p.bindTexture(kBusyIconTexture);
    p.drawRectangle(x, y, kPictureWidth, kPictureHeight);
    p.drawRectangle(iconX, iconY, 40, 40, s0, t0, s0 + 0.3125, t0 + 0.3125);
    p.enableTexture(false);
}

void drawTexture(QvtkPaint& p, int texture, double x, double y) {
    p.enableTexture(true);
    p.color(1, 1, 1);
    p.bindTexture(texture);
    p.drawRectangle(x, y, kPictureWidth, kPictureHeight, 0, 0, kPictureS, kPictureT);
    p.enableTexture(false);
}

}  // namespace vmem
