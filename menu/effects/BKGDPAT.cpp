// The pattern selection app: two full pages of pattern panels, one for the
// background transition ("BKGDPATT") and one for the key ("KEYPATT").
//
// The first encoder moves the group cursor, a keypad number picks that
// pattern of the group under the cursor, F5 leaves. The frame around a
// pattern follows only the engine's reports. The thumbnails come from the
// seven pictures ./page1.bmp .. ./page7.bmp, read before main runs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "QvifConnection.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkPaint.h"
#include "VersionReport.h"
#include "qvif_bkgd.h"
#include "qvif_events.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "table_entry.h"

// Two dialog objects at namespace scope hold the state of the two pages, and the page id in an
// event is the index that picks one. Background and key reports store a group and a pattern in
// their dialog, and painting turns these into the frame. Operator events run the other way: the
// encoder changes the cursor locally, while a number key only sends a request built from that
// cursor. The pictures are loaded when the dialogs are constructed; init then resets the dialogs,
// connects, registers the pages and sets the callbacks.
class BKGDPAT : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onKey(const QvifKey& record);
    static void onBkgd(const QvifBkgd& record);
    static void onEvent(const QvifEvent& event);
};

namespace {

using namespace apphelp;

constexpr int kVersionEntry = 15;
constexpr int kBackgroundMenuId = 23;
constexpr int kKeyMenuId = 24;
// The values serve as page ids and as indexes into dialogs and pages, so they must stay 0 and 1
// and match the order of both arrays.
enum Kind : int { kBackground = 0, kKey = 1 };
constexpr int kFullPageStyle = 3;

constexpr int kGroups = 7;
constexpr int kLastGroup = kGroups - 1;
constexpr int kPatterns = 10;
constexpr int kFirstNumberKey = 1;
constexpr int kLastNumberKey = 9;
constexpr uint8_t kFirstEncoder = 0;
constexpr int kKeyPatternBit = 3;  // QvifKey block A
constexpr int kPatternBit = 0;     // QvifBkgd block A

// ---- the pictures ----

// Each picture is a 128 x 128 atlas of 3-byte pixels after a bitmap file
// header whose pixel data offset (bfOffBits) sits at byte 10.
constexpr size_t kPictureBuffer = 50000;
constexpr int kPictureSide = 128;
// 128 * 128 * 3 is 49152 bytes, so a 50000-byte buffer leaves room for a pixel offset of up to
// 848.
constexpr size_t kPixelBytes = size_t{kPictureSide} * kPictureSide * 3;
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kOffBitsAt = 10;
constexpr const char* kPictureNames[kGroups] = {"./page1.bmp", "./page2.bmp", "./page3.bmp", "./page4.bmp",
                                                "./page5.bmp", "./page6.bmp", "./page7.bmp"};
constexpr int kPictureErrorStatus = 1;

// Shared by both pages: the second page reads the same files again.
uint8_t (&pictureBuffers())[kGroups][kPictureBuffer] {
    // The dialogs keep pointers into these buffers for as long as they live, so the storage has to
    // be static. It also keeps 350000 bytes off the stack.
    static uint8_t buffers[kGroups][kPictureBuffer];
    return buffers;
}

// Builds the little-endian offset byte by byte, which works for any host byte order and alignment.
// Bytes 54, 4, 0, 0 give 54 + 4 * 256 = 1078. The caller must have read at least 14 bytes.
uint32_t pixelOffset(const uint8_t* header) {
    return uint32_t{header[kOffBitsAt]} | uint32_t{header[kOffBitsAt + 1]} << 8 |
           uint32_t{header[kOffBitsAt + 2]} << 16 | uint32_t{header[kOffBitsAt + 3]} << 24;
}

// A start-up failure must not look like success: the program ends before
// it connects, with the board's message.
[[noreturn]] void pictureError() {
    std::puts("file open error.");
    std::exit(kPictureErrorStatus);
}

// The group's pixels inside its buffer; a picture too short for its header
// or whose pixels would run past what was read counts as unreadable.
const uint8_t* loadPicture(int group) {
    std::FILE* file = std::fopen(kPictureNames[group], "rb");
    if (!file) pictureError();
    uint8_t* buffer = pictureBuffers()[group];
    // Reads at most one buffer; the checks below go by the count actually read, not by the size of
    // the file.
    const size_t got = std::fread(buffer, 1, kPictureBuffer, file);
    std::fclose(file);
    // Without this check the offset could be taken from bytes that this read never wrote.
    if (got < kFileHeaderSize) pictureError();
    const uint32_t offset = pixelOffset(buffer);
    // The first test must come first: the subtraction is unsigned and would wrap to a huge value
    // if the offset exceeded the count. With 49206 bytes read and an offset of 54, exactly 49152
    // remain and the picture is accepted.
    if (offset > got || got - offset < kPixelBytes) pictureError();
    return buffer + offset;
}

// ---- the panels ----

struct Cell {
    int column;
    int row;  // 0 at the top, 3 the row of "10"
};
// Pattern p sits where key p + 1 sits on a numeric keypad.
constexpr Cell kPatternCells[kPatterns] = {{0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1},
                                           {2, 1}, {0, 0}, {1, 0}, {2, 0}, {0, 3}};
// Four panels stand in the upper row and three in the lower one. Group 4 is at column 0, row 1, so
// its top left corner is x 14, y 476 - 225 = 251.
constexpr Cell kPanelPlaces[kGroups] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}};
constexpr const char* kGroupTitles[kGroups] = {"WIPE 1", "WIPE 2", "SQ 1", "SQ 2", "SL", "3D 1", "3D 2"};
constexpr const char* kKeypadLabels[3][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}};

// Y grows upwards: kPanelTop is the top edge of the upper row, and everything inside a panel is
// placed by subtracting from that edge.
constexpr double kPanelLeft = 14, kPanelTop = 476, kPanelStepX = 194, kPanelStepY = 225;
constexpr double kPanelWidth = 190, kPanelHeight = 221, kTitleHeight = 20, kFrameWidth = 2;
constexpr double kCellWidth = 63, kCellHeight = 50;
constexpr double kThumbLeft = 20, kThumbDrop = 66, kThumbSide = 40;
constexpr double kTexCellWidth = 0.32539063, kTexCellHeight = 0.3125, kTexBottom = 0.0625;
constexpr double kTexRowStep = 40.0 / kPictureSide;
// Group g uses texture number 128 + g on both pages, so the numbers 128 to 134 are shared by the
// two dialogs.
constexpr int kFirstTexture = 128;

constexpr QvtkColor kDarkGrey{0.2, 0.2, 0.2, 1.0};
constexpr QvtkColor kTitleGrey{0.6, 0.6, 0.6, 1.0};
constexpr QvtkColor kLightGrey{0.8, 0.8, 0.8, 1.0};
constexpr QvtkColor kHighlight{0.97, 0.8, 0.0, 1.0};
constexpr QvtkColor kBlack{0, 0, 0, 1.0};
constexpr QvtkColor kWhite{1.0, 1.0, 1.0, 1.0};

void color(QvtkPaint& p, const QvtkColor& c) { p.color(c.r, c.g, c.b, c.a); }

double panelX(int group) { return kPanelLeft + kPanelStepX * kPanelPlaces[group].column; }
double panelY(int group) { return kPanelTop - kPanelStepY * kPanelPlaces[group].row; }

// The cells a panel leaves out: the middle of SL, and on the background
// page the bottom middle of SQ 2.
bool cellLeftOut(int group, int column, int row, int kind) {
    if (group == QvifBkgd::kSl && column == 1 && row == 1) return true;
    return kind == kBackground && group == QvifBkgd::kSq2 && column == 1 && row == 0;
}

// A reported group or pattern outside the tables frames nothing.
bool cellSelected(int group, int column, int row, int selectedGroup, int selectedPattern) {
    if (selectedGroup != group || selectedPattern < 0 || selectedPattern >= kPatterns) return false;
    const Cell& at = qvtable::entry(kPatternCells, selectedPattern);
    return at.column == column && at.row == row;
}

// Draws one cell in two independent steps, the thumbnail and then the frame. Row 0 is the top row
// of the cell grid, here and in the texture arithmetic.
void drawPatternCell(int group, int column, int row, bool selected, bool noThumbnail) {
    QvtkPaint& p = QvtkPaint::instance();
    const double x0 = panelX(group), y0 = panelY(group);
    if (!noThumbnail) {
        const double s0 = kTexCellWidth * column;
        // Texture rows count from the bottom, hence 2 - row. Row 0 starts at 0.0625 + 2 * 0.3125 =
        // 0.6875 and ends at 1.0; row 2 starts at 0.0625.
        const double t0 = kTexBottom + (2 - row) * kTexRowStep;
        p.enableTexture(true);
        color(p, kWhite);
        p.bindTexture(kFirstTexture + group);
        // For the middle cell of WIPE 1 this gives x 14 + 20 + 63 = 97 and y 476 - 66 - 50 = 360,
        // the lower left corner of a 40-unit square.
        p.drawRectangle(x0 + kThumbLeft + kCellWidth * column, y0 - kThumbDrop - kCellHeight * row, kThumbSide,
                        kThumbSide, s0, t0, s0 + kTexCellWidth, t0 + kTexCellHeight);
    }
    if (!selected) return;
    const double xs = x0 + kCellWidth * column, ys = y0 - kTitleHeight - kCellHeight * row;
    color(p, kHighlight);
    // Four thin strips make the frame. Negative heights run down from the given corner, while the
    // bottom strip starts 49 below the cell's top and grows up, so the frame stays inside the
    // 50-unit cell height.
    p.drawRectangle(xs + 1, ys - 1, 2, -48);
    p.drawRectangle(xs + 1, ys - 1, 61, -2);
    p.drawRectangle(xs + 61, ys - 1, 2, -48);
    p.drawRectangle(xs + 1, ys - 49, 61, 2);
}

// Draws a panel in one of two passes. The plain pass draws all of it; the highlighted pass
// repaints only the grid lines, border and title, and relies on an earlier plain pass for the
// rest.
void drawPatternGroup(int group, bool highlighted, int selectedGroup, int selectedPattern, int kind) {
    QvtkPaint& p = QvtkPaint::instance();
    const double x0 = panelX(group), y0 = panelY(group);
    color(p, kDarkGrey);
    for (int row = 1; row <= 3; ++row) p.drawLine(x0, y0 - kTitleHeight - kCellHeight * row, kPanelWidth, 1);
    // These lines start at the panel's top edge, so the title bar has to be painted after them to
    // cover their upper 20 units.
    for (int column = 1; column <= 2; ++column) p.drawLine(x0 + kCellWidth * column, y0, 1, -kPanelHeight);

    color(p, highlighted ? kHighlight : kDarkGrey);
    p.drawRectangle(x0, y0, kPanelWidth, -kTitleHeight);
    p.drawRectangle(x0, y0, kFrameWidth, -kPanelHeight);
    p.drawRectangle(x0, y0 - kPanelHeight, kPanelWidth, kFrameWidth);
    p.drawRectangle(x0 + kPanelWidth, y0, -kFrameWidth, -kPanelHeight);

    p.fontAligned(1);
    color(p, highlighted ? kBlack : kTitleGrey);
    // The x given here is the middle of the panel, which goes with alignment 1. Alignment returns
    // to 0 afterwards because the keypad labels pass their left edge.
    p.drawString(x0 + kPanelWidth / 2, y0 - kTitleHeight, kPanelWidth, 18, kGroupTitles[group]);
    p.fontAligned(0);
    if (highlighted) return;

    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) {
            // Skipping a cell drops both its thumbnail and its frame; its keypad label is still
            // drawn below.
            if (cellLeftOut(group, column, row, kind)) continue;
            drawPatternCell(group, column, row, cellSelected(group, column, row, selectedGroup, selectedPattern),
                            false);
        }

    // The labels follow the thumbnails because the two overlap: a label's box spans 7 to 25 units
    // from the cell's left edge, and a thumbnail begins at 20.
    color(p, kLightGrey);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            p.drawString(x0 + 7 + kCellWidth * column, y0 - 40 - kCellHeight * row, 18, 16,
                         kKeypadLabels[row][column]);
    p.drawString(x0 + 7, y0 - 40 - kCellHeight * 3, 18, 16, "10");
}

// The state and drawing of one page. The cursor belongs to the operator and the selection to the
// engine, so the two may point at different groups.
class BkgdPattDialog : public QvtkOwnerDraw {
public:
    explicit BkgdPattDialog(int dialogKind) : QvtkOwnerDraw(kFullPageStyle), kind(dialogKind) {
        for (int group = 0; group < kGroups; ++group) pixels[group] = loadPicture(group);
    }
    void paint() override;
    // As built: cursor on WIPE 1, nothing reported, textures not uploaded.
    void restart() {
        cursor = 0;
        selectedGroup = 0;
        selectedPattern = 0;
        texturesLoaded = 0;
    }
    // The cursor moves by the signed steps; past either end it jumps to
    // the other end.
    void moveCursor(int steps) {
        // Steps beyond an end are not carried over: from 5, three steps forward make 8 and land on
        // 0, not 1. The result must stay within 0 to 6, since paint uses it as a table index.
        cursor += steps;
        if (cursor > kLastGroup) cursor = 0;
        if (cursor < 0) cursor = kLastGroup;
    }

    // Points into the shared picture buffers; the dialog doesn't own or free this memory.
    const uint8_t* pixels[kGroups] = {};
    int cursor = 0;
    int kind;
    // Reports are stored here unchecked; cellSelected does the range checks when painting.
    uint8_t selectedGroup = 0;
    uint8_t selectedPattern = 0;
    int texturesLoaded = 0;
};

void BkgdPattDialog::paint() {
    QvtkPaint& p = QvtkPaint::instance();
    float w = 0, h = 0;
    getSize(w, h);
    // Together these two calls map window units to the range -1 to 1. In a window 800 wide, x 400
    // becomes 400 * 2 / 800 - 1 = 0.
    p.translate(-1, -1);
    p.scale(2 / double(w), 2 / double(h));
    // The upload happens in the first paint after a restart; later paints only bind the textures
    // by number.
    if (!texturesLoaded) {
        for (int group = 0; group < kGroups; ++group) {
            p.bindTexture(kFirstTexture + group);
            p.texImage2D(kPictureSide, kPictureSide, 0, pixels[group]);
        }
        texturesLoaded = 1;
    }
    for (int group = 0; group < kGroups; ++group)
        drawPatternGroup(group, false, selectedGroup, selectedPattern, kind);
    // The cursor's panel is painted a second time, after the loop, so that its highlighted title
    // and border cover the plain ones.
    drawPatternGroup(cursor, true, selectedGroup, selectedPattern, kind);

    color(p, kDarkGrey);
    p.drawRectangle(8, 0, 138, 24);
    color(p, kLightGrey);
    p.drawString(10, 0, 138, 22, "F1:SELECT");
    color(p, kDarkGrey);
    p.drawRectangle(648, 0, 138, 24);
    color(p, kLightGrey);
    p.drawString(650, 0, 138, 22, "F5:EXIT");
    color(p, kLightGrey);
}

BKGDPAT bkgdpatApp;
QvtkDefaultOwnerDraw statusDraw;
QvtkPage backgroundPage{"BkgdPatt"};
QvtkPage keyPage{"KeyPatt"};
VersionReport version;
// Constructing these loads the pictures, so a missing or short picture ends the program here.
BkgdPattDialog dialogs[2]{BkgdPattDialog(kBackground), BkgdPattDialog(kKey)};
QvtkPage* const pages[2] = {&backgroundPage, &keyPage};

// Sends pattern and group together under a single mask bit. The dialog's selection isn't touched,
// so the frame stays where it is until a report comes back.
void requestPattern(int kind, int pattern, int group) {
    if (kind == kBackground) {
        QvifBkgd r;
        r.maskA = bit(kPatternBit);
        r.pattern = static_cast<uint8_t>(pattern);
        r.patternGroup = static_cast<uint8_t>(group);
        return send(r);
    }
    QvifKey r;
    r.maskA = bit(kKeyPatternBit);
    r.keyPattern = static_cast<uint8_t>(pattern);
    r.keyPatternGroup = static_cast<uint8_t>(group);
    send(r);
}

}  // namespace

int BKGDPAT::init(int, char**) {
    for (BkgdPattDialog& d : dialogs) d.restart();
    if (!AppConnection::connect("BKGDPATT", "127.0.0.1")) return 1;
    AppConnection::registerPage("BKGDPATT", kBackgroundMenuId, kBackground);
    AppConnection::registerPage("KEYPATT", kKeyMenuId, kKey);
    backgroundPage.set(dialogs[kBackground]);
    keyPage.set(dialogs[kKey]);
    version.send(kVersionEntry);
    AppConnection::setCallback<QvifKey>(&BKGDPAT::onKey);
    AppConnection::setCallback<QvifBkgd>(&BKGDPAT::onBkgd);
    showInStatus<statusDraw, QvifTime, QvifSystem>();
    AppConnection::setCallback<QvifEvent>(&BKGDPAT::onEvent);
    return 1;
}

void BKGDPAT::onBkgd(const QvifBkgd& record) {
    dialogs[kBackground].selectedGroup = record.patternGroup;
    dialogs[kBackground].selectedPattern = record.pattern;
    statusDraw.update(record);
}

void BKGDPAT::onKey(const QvifKey& record) {
    dialogs[kKey].selectedGroup = record.keyPatternGroup;
    dialogs[kKey].selectedPattern = record.keyPattern;
    statusDraw.update(record);
}

void BKGDPAT::onEvent(const QvifEvent& event) {
    const int kind = event.pageId;
    // This check must precede the array accesses below, which use the page id as an index.
    if (kind != kBackground && kind != kKey) return;
    BkgdPattDialog& dialog = dialogs[kind];
    if (event.kind == QvifEvent::kFunctionKey && event.source() == QvifEvent::kSourceF5) {
        AppConnection::instance().closePage();
    } else if (event.kind == QvifEvent::kEncoder && event.source() == kFirstEncoder) {
        dialog.moveCursor(event.value);
    } else if (event.kind == QvifEvent::kPadKey && event.code >= kFirstNumberKey && event.code <= kLastNumberKey) {
        // The group comes from the cursor, not from the last reported selection. With the cursor
        // on group 2, key 5 requests pattern 4 of group 2.
        requestPattern(kind, event.code - 1, dialog.cursor);
        std::printf("Push Number %d\n", event.code);
    }
    // The page receives the event as well, including those already handled above.
    pages[kind]->dispatchEvent(event);
}
