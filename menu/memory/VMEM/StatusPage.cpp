// The "VmemKey" status page: a tile for each memory with its thumbnail,
// times and position bar, the numeric pad's commands, and the thumbnails
// the engine writes for the tiles.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>

#include "AppHelpers.h"
#include "DialogPaint.h"
#include "QvifConnection.h"
#include "QvtkDialog.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkPaint.h"
#include "QvtkServices.h"
#include "SharedRecords.h"
#include "VmemInternal.h"
#include "qvif_events.h"
#include "qvif_format.h"
#include "qvif_restore.h"
#include "qvif_system.h"
#include "qvif_text.h"
#include "qvif_thumbnail.h"
#include "qvif_video_memory.h"

namespace vmem {
namespace {

constexpr char kThumbnailFolder[] = "/tmp";
// The four tiles use textures 9 to 12; the busy icon has 13, so a fifth tile would collide with
// it.
constexpr int kFirstTileTexture = 9;
constexpr size_t kThumbnailFileBytes = 34320;
// BMP rows are padded to a multiple of four bytes: 142 pixels of 3 bytes take 426, so a row is 428
// long.
constexpr size_t kThumbnailFileRow = 428;
constexpr int kTileIconCountdown = 29;
constexpr uint16_t kReverseKey = 3;
constexpr int kLampOn = 3;
constexpr timespec kClipThumbnailPause{0, 80 * 1000 * 1000};
constexpr uint8_t kSourceF3 = 2;
constexpr int kNoRequest = -1;  // no thumbnail request outstanding

// Tiles and memories are numbered differently, so memory translates from one to the other. All
// positions are absolute. The icon, 40 square, lies 51 right of and 20 above the picture's corner,
// which centres it in an area of 142 by 80.
struct Tile {
    int memory;  // memory order
    uint8_t id;
    double x, y;
    double pictureX, pictureY;
    double iconX, iconY;
};
// In the order of `select`.
constexpr Tile kTiles[kVideoMemories] = {
    {kMemoryStill1, QvifThumbnail::kStill1, 36, 201, 36, 223, 87, 243},
    {kMemoryStill2, QvifThumbnail::kStill2, 222, 201, 222, 223, 273, 243},
    {kMemoryClip1, QvifThumbnail::kClip1, 436, 158, 436, 225, 487, 245},
    {kMemoryClip2, QvifThumbnail::kClip2, 622, 158, 622, 225, 673, 245},
};

// A tile's picture runs through these in turn: update asks for it, onThumbnail marks the file as
// written, and drawTile loads it and is done. The next change of content starts again at
// kThumbnailNeeded.
enum ThumbnailFlag { kThumbnailNeeded = 0, kThumbnailWritten = 1, kThumbnailDone = 2 };

// Frame positions count from 1; for the in and out points 0 means not set.
struct ClipTimes {
    int16_t total = 0, current = 0, length = 0, in = 0, out = 0, key = 0;
};

// The pad's command keys, what they send and when.
enum KeyRule { kIdleOrState3, kIdleClip, kAlways, kRecordRule };
struct CommandKey {
    uint16_t key;
    uint16_t command;
    KeyRule rule;
};
// Even kAlways applies only while the selected memory has no command pending; padKey checks that
// first.
constexpr CommandKey kCommandKeys[] = {
    {0, kVmemLead, kIdleOrState3},  {1, kVmemPadKey1, kIdleOrState3}, {2, kVmemPadKey2, kIdleOrState3},
    {6, kVmemPadKey6, kIdleClip},   {9, kVmemPadKey9, kIdleClip},     {10, kVmemLast, kIdleOrState3},
    {11, kVmemPadKey11, kIdleClip}, {12, kVmemRecord, kRecordRule},   {13, kVmemStop, kAlways},
    {14, kVmemPlay, kAlways},
};
// Keys 4, 5, 7 and 8 select a memory.
struct SelectKey {
    uint16_t key;
    uint8_t select;
};
constexpr SelectKey kSelectKeys[] = {{4, kSelectClip1}, {5, kSelectClip2}, {7, kSelectStill1}, {8, kSelectStill2}};

// Keeps the last reports in the order of the tiles, and paint draws from them alone. Thumbnails
// need several calls: tileStep requests one, onThumbnail takes the reply, and the next paint loads
// the file. Code that uses the shared state instead has to index by memory, not by tile.
class VMemStatus : public QvtkOwnerDraw {
public:
    VMemStatus() : QvtkOwnerDraw(3) { reset(); }
    void update(const QvifVideoMemory& r);
    void reset();
    void paint() override;
    void formatCheck(const QvifSystem& r);
    void onThumbnail(const QvifThumbnail& r);
    void tileStep();
    void onEvent(const QvifEvent& e);
    void padLamp() const;

    int select = 0;
    bool pageOpen = false;

private:
    bool anyTileIn(int16_t s) const {
        return std::any_of(std::begin(tileState), std::end(tileState), [&](int16_t t) { return t == s; });
    }
    void requestThumbnail(int tile);
    void loadThumbnailTexture(int tile);
    void drawTile(QvtkPaint& p, int k);
    void drawClip(QvtkPaint& p, int k, const ClipTimes& c);
    void padKey(uint16_t key);

    // Holds the reported states and also kNotReported and kFormatChanged, which are set here to
    // force a new thumbnail.
    int16_t tileState[kVideoMemories];
    int thumbnailFlag[kVideoMemories];
    int iconCountdown[kVideoMemories];
    ClipTimes clips[kVideoClips];
    int rate = 30;
    // One request at a time; the reply is matched to its tile by this id.
    int outstanding = kNoRequest;  // tile id
    uint8_t lastFormat = qvif::kFormat1080i5994;
    // Scratch space for both the busy icon and the thumbnails; its content matters only until the
    // texture is uploaded.
    Picture buffer = {};
    uint8_t file[kThumbnailFileBytes] = {};
    BusyIcon busy;
};

VMemStatus vmemStatus;

void VMemStatus::reset() {
    select = 0;
    pageOpen = false;
    for (int k = 0; k < kVideoMemories; ++k) {
        tileState[k] = kNotReported;
        // Nothing is requested yet. The first idle report finds kNotReported as the earlier state
        // and asks for the picture then.
        thumbnailFlag[k] = kThumbnailDone;
        iconCountdown[k] = 0;
    }
    for (ClipTimes& c : clips) c = ClipTimes{};
    rate = 30;
    outstanding = kNoRequest;
    lastFormat = qvif::kFormat1080i5994;
    busy = BusyIcon{};
}

void VMemStatus::update(const QvifVideoMemory& r) {
    rate = systemFrameRate();
    select = r.select;
    for (int k = 0; k < kVideoMemories; ++k) {
        const int m = kTiles[k].memory;
        const CommandBlock& c = r.command[m];
        // A result of zero or below ends the command; a positive one leaves the memory pending,
        // and padKey keeps refusing commands for it.
        if (state.pending[m] && (c.mask & CommandBlock::kResult) && c.result <= 0) {
            state.pending[m] = false;
            // The pending mark is cleared even while the page is closed; only the error dialog
            // needs an open page and a text.
            const std::string text = c.result < 0 && pageOpen ? commandErrorText(c.result, true) : std::string{};
            if (!text.empty()) {
                dialogC.close();
                dialogC.show(text.c_str(), QvtkDialog::kError);
                state.dialogCFlag = 1;
            }
        }
        const int16_t reported = int16_t(c.state);
        const int16_t before = tileState[k];
        // The picture is renewed when a memory falls idle after a state that may have changed its
        // content. Going from playing to idle keeps the old one. The test needs the earlier state,
        // so tileState is overwritten after it.
        if (reported == kIdle && (before == kState4 || before == kRecording || before == kAbortable ||
                                  before == kNotReported || before == kFormatChanged))
            thumbnailFlag[k] = kThumbnailNeeded;
        tileState[k] = reported;
    }
    for (int c = 0; c < kVideoClips; ++c) {
        const VideoMemoryTime& t = r.time[c];  // clip c is memory c
        clips[c] = {t.totalTime, t.currentTime, r.clipLength[c], r.range[c].inPoint, r.range[c].outPoint, t.key};
    }
    padLamp();
}

// With bit 0 clear the format is only remembered. With it set, a different format marks all tiles
// as changed: they show the busy icon, and their next idle report requests a new thumbnail.
void VMemStatus::formatCheck(const QvifSystem& r) {
    if (!(r.mask & 1u)) {
        lastFormat = r.format;
        return;
    }
    if (r.format == lastFormat) return;
    for (int16_t& s : tileState) s = kFormatChanged;
    lastFormat = r.format;
}

void VMemStatus::requestThumbnail(int tile) {
    outstanding = kTiles[tile].id;
    QvifThumbnail r;
    r.mask = QvifThumbnail::kAllBits;
    r.tileId = kTiles[tile].id;
    r.width = QvifThumbnail::kWidth;
    r.height = QvifThumbnail::kHeight;
    qvif::setRecordText(r.file.dir, kThumbnailFolder);
    // loadThumbnailTexture builds the same folder and name from the tile's id, so the two must
    // change together.
    std::snprintf(r.file.name, sizeof r.file.name, "thumb%d.bmp", int{r.tileId});
    r.status.mask = CommandBlock::kCommand;
    r.status.command = QvifThumbnail::kWrite;
    send(r);
    flush();
}

// A reply that comes with no request outstanding belongs to no tile.
void VMemStatus::onThumbnail(const QvifThumbnail& r) {
    if (!(r.status.mask & CommandBlock::kResult) || outstanding == kNoRequest) return;
    if (r.status.result != 0) {
        // The tile's flag is still kThumbnailNeeded, so a later tileStep asks again.
        outstanding = kNoRequest;
        std::fprintf(stderr, "thumbnail ERROR : %d\n", int{r.status.result});
        return;
    }
    for (int k = 0; k < kVideoMemories; ++k)
        if (kTiles[k].id == outstanding) thumbnailFlag[k] = kThumbnailWritten;
    outstanding = kNoRequest;
}

// Sends at most one request per call, for the first tile in need, and none until the last one is
// answered.
void VMemStatus::tileStep() {
    if (outstanding != kNoRequest) return;
    for (int k = 0; k < kVideoMemories; ++k) {
        if (thumbnailFlag[k] != kThumbnailNeeded) continue;
        // Blocks the caller for 80 ms before a clip is requested; stills are requested at once.
        if (isClip(kTiles[k].memory)) nanosleep(&kClipThumbnailPause, nullptr);
        return requestThumbnail(k);
    }
}

void VMemStatus::loadThumbnailTexture(int tile) {
    char path[32];
    std::snprintf(path, sizeof path, "%s/thumb%d.bmp", kThumbnailFolder, int{kTiles[tile].id});
    // Set before the file is opened, so an unreadable file is not tried at each paint; the tile
    // then keeps its earlier texture.
    thumbnailFlag[tile] = kThumbnailDone;
    std::FILE* f = openPicture(path);
    if (!f) return;
    std::memset(buffer, 0, sizeof buffer);
    std::memset(file, 0, sizeof file);
    const size_t got = std::fread(file, 1, sizeof file, f);
    std::fclose(f);
    (void)got;  // a short file leaves the rest of the picture black
    for (size_t row = 0; row < size_t(kPictureHeight); ++row) {
        for (size_t col = 0; col < size_t(kPictureWidth); ++col) {
            // Row 2, column 10 starts at byte 2 * 428 + 30 = 886. A BMP stores blue first, so the
            // outer two bytes are swapped to give red, green, blue.
            const uint8_t* in = file + row * kThumbnailFileRow + 3 * col;
            uint8_t* out = buffer[row] + 3 * col;
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    QvtkPaint& p = QvtkPaint::instance();
    p.bindTexture(kFirstTileTexture + tile);
    p.texImage2D(kTextureWidth, kTextureHeight, 0, buffer);
}


void VMemStatus::drawClip(QvtkPaint& p, int k, const ClipTimes& c) {
    const Tile& t = kTiles[k];
    const double x = t.x, y = t.y;
    boxGrey(p);
    p.drawRectangle(x - 2, y, 146, 149);
    p.color(0, 0, 0);
    p.drawRectangle(x, y + 47, 142, 1);
    p.drawRectangle(x, y + 27, 142, 1);
    const int16_t s = tileState[k];
    // While the clip is being written its times give no useful position, so the whole bar turns
    // red.
    if (s == kRecording || s == kState4 || s == kAbortable) {
        p.color(0.8, 0, 0);
        p.drawRectangle(x, y + 2, 142, 5);
    } else {
        p.color(0, 0, 0);
        p.drawRectangle(x, y + 2, 142, 5);
        if (c.total != 0) {
            // Units per frame, with the first frame at the left edge and the last at the right: a
            // length of 285 gives 142 / 284 = 0.5. A length of 0 or 1 gives 0, which avoids a
            // division by zero.
            const double scale = c.length - 1 > 0 ? 142.0 / (c.length - 1) : 0;
            const int a = c.in < 1 ? 0 : c.in - 1;
            const int b = c.out < 1 ? 0 : c.out - 1;
            const int cur = c.current - 1;
            // The current frame counts from the in point. With scale 0.5, in 21 and current 101, a
            // is 20, cur is 100 and the position is x + 60.
            const double at = x + scale * (a + cur);
            p.color(0, 0.8, 0);
            // Forward, the bar shows the part already played: in the example above from x + 10 to
            // x + 60. In reverse it shows the part after the position: with a total of 201 from x
            // + 60 to x + 110.
            if (state.reverse[k - 2])
                p.drawRectangle(at, y + 2, scale * (c.total - 1 - cur), 5);
            else
                p.drawRectangle(x + scale * a, y + 2, scale * cur, 5);
            dialog_paint::highlight(p);
            p.drawRectangle(at - 1, y + 2, 2, 5);
            if (c.in != 0) p.drawRectangle(x + scale * a - 1, y + 2, 2, 5);
            if (c.out != 0) p.drawRectangle(x + scale * b - 1, y + 2, 2, 5);
        }
    }
    char text[32];
    p.color(1, 1, 1);
    // Tiles 2 and 3 are clips 1 and 2.
    std::snprintf(text, sizeof text, "CLIP%d", k - 1);
    p.drawString(x + 3, y + 47, 60, 18, text);
    formatTime(text, c.length, rate);
    p.drawString(x + 82, y + 47, 60, 18, text);
    if (c.key) drawKeyMarker(p, x + 124, y + 47);
    p.drawString(x + 3, y + 27, 80, 18, "TOTAL TIME");
    formatTime(text, c.total, rate);
    p.drawString(x + 82, y + 27, 60, 18, text);
    p.drawString(x + 3, y + 7, 80, 18, "CURRENT");
    formatTime(text, c.current, rate);
    p.drawString(x + 82, y + 7, 60, 18, text);
}

void VMemStatus::drawTile(QvtkPaint& p, int k) {
    const Tile& t = kTiles[k];
    const bool still = k < 2;
    // Drawn first and 2 units larger on each side than the panel, so that only a frame of it stays
    // visible.
    if (k == select) {
        dialog_paint::highlight(p);
        p.drawRectangle(t.x - 4, t.y - 2, 150, still ? 108 : 153);
    }
    if (still) {
        boxGrey(p);
        p.drawRectangle(t.x - 2, t.y, 146, 104);
        p.color(1, 1, 1);
        p.drawString(t.x + 3, t.y, 60, 18, k == 0 ? "STILL1" : "STILL2");
        drawKeyMarker(p, t.x + 124, t.y);
    } else {
        drawClip(p, k, clips[k - 2]);
    }
    // Loaded before the picture is drawn, so a new thumbnail shows in this same paint.
    if (thumbnailFlag[k] == kThumbnailWritten) loadThumbnailTexture(k);
    drawTexture(p, kFirstTileTexture + k, t.pictureX, t.pictureY);
    const int16_t s = tileState[k];
    // Any other state restarts the countdown. After the last busy paint the icon stays for 29
    // quiet paints and is gone at the 30th, so short busy states remain visible.
    const bool quiet = s == kIdle || s == kPlaying || s == kState3 || s == kState5;
    if (!quiet) iconCountdown[k] = kTileIconCountdown;
    if (quiet && iconCountdown[k] <= 0) return;
    if (quiet) --iconCountdown[k];
    busy.draw(p, t.pictureX, t.pictureY, t.iconX, t.iconY);
}

void VMemStatus::paint() {
    QvtkPaint& p = dialog_paint::pixels(*this);
    // Loaded at the first paint, before any tile is drawn, because loading overwrites the buffer
    // that the thumbnails also use.
    if (!busyIconLoaded()) loadBusyIconTexture(buffer);
    p.fontAspect(0.8);
    for (int k = 0; k < kVideoMemories; ++k) drawTile(p, k);
    p.fontAspect(1);
    boxGrey(p);
    p.drawRectangle(10, 470, 780, 2);
    p.drawRectangle(10, 30, 780, 2);
    // Negative sizes extend the other way: this edge runs from 470 to 30, and the next one from
    // 790 to 788.
    p.drawRectangle(10, 470, 2, -440);
    p.drawRectangle(790, 470, -2, -440);
    auto key = [&](double x, const char* caption) {
        boxGrey(p);
        p.drawRectangle(x - 2, 0, 138, 24);
        textGrey(p);
        p.drawString(x, 0, 138, 22, caption);
    };
    key(10, "F1:SELECT");
    key(650, "F5:EXIT");
    // The caption appears under the same condition that onEvent tests before it acts on F3.
    if (anyTileIn(kAbortable)) key(330, "F3:ABORT");
}

// isClip is tested before the reverse flag is read, because the flag is used for clips only.
// Closing the page or selecting a still turns the lamp off.
void VMemStatus::padLamp() const {
    const int m = state.selectedMemory;
    const bool lit = pageOpen && isClip(m) && state.reverse[m] == 1;
    QvtkMemory::instance().numpadLedCtl(kReverseKey, lit ? kLampOn : 0);
}

// Collects whatever the key means into one request and sends it only if some mask was set, so a
// key that is not allowed now sends nothing.
void VMemStatus::padKey(uint16_t key) {
    QvifVideoMemory r = videoMemoryRequest();
    const int m = state.selectedMemory;
    const int16_t s = state.memoryState[m];
    const bool clip = isClip(m);
    if (key == kReverseKey && clip && s == kIdle) {
        VideoClipSettings c;
        c.mask = VideoClipSettings::kReverse;
        // Only the request carries the new direction; the shared flag is not changed here.
        c.reverse = state.reverse[m] ? 0 : 1;
        setClipSettings(r, unsigned(m), c);
    }
    for (const SelectKey& k : kSelectKeys) {
        if (k.key != key) continue;
        r.mask |= QvifVideoMemory::kSelect;
        r.select = k.select;
    }
    for (const CommandKey& k : kCommandKeys) {
        // One command at a time for each memory: the mark set below blocks further ones until
        // update sees the result.
        if (k.key != key || state.pending[m]) continue;
        bool allowed = k.rule == kAlways || (k.rule == kIdleOrState3 && (s == kIdle || s == kState3)) ||
                       (k.rule == kIdleClip && s == kIdle && clip);
        // Recording needs the lock state to be 0 and no memory to be recording already. A lock
        // state of 1 also brings up the notice.
        if (k.rule == kRecordRule) {
            if (state.recordLockState == 1) showLockNotice(dialogC, state.dialogCFlag);
            allowed = state.recordLockState == 0 && !anyMemoryIn({kRecording});
        }
        if (!allowed) continue;
        setMemoryCommand(r, unsigned(m), commandOf(k.command));
        state.pending[m] = true;
    }
    // A request may carry only clip settings or only a command, so the nested masks count as well
    // as the outer one.
    bool any = r.mask != 0;
    for (const VideoClipSettings& c : r.clip) any |= c.mask != 0;
    for (const CommandBlock& c : r.command) any |= c.mask != 0;
    if (any) {
        send(r);
        flush();
    }
    padLamp();
}

void VMemStatus::onEvent(const QvifEvent& e) {
    if (e.kind == QvifEvent::kPageOpened) {
        pageOpen = true;
        padLamp();
    }
    if (e.kind == QvifEvent::kPageClosed) pageOpen = false;
    // While the dialog is shown the event goes to the page alone, and the keys below have no
    // effect. The page's opening and closing are recorded before this, so they are not missed.
    if (dialogC.isShown()) return statusPage.dispatchEvent(e);
    const uint8_t key = e.source();
    if (e.kind == QvifEvent::kFunctionKey && key == kSourceF3 && anyTileIn(kAbortable)) {
        QvifRestore abort = kRestoreAbort;
        QvtkRestore::instance().request(abort);
        flush();
    }
    if (e.kind == QvifEvent::kFunctionKey && key == QvifEvent::kSourceF5) QvifConnection::instance().closePage();
    if (e.kind == QvifEvent::kEncoder && e.source() == 0) {
        // The turn is clamped at both ends: from position 2 a turn of 3 gives 5, which becomes 3.
        // It does not wrap around.
        const int to = std::clamp(selectOfMemoryIndex(state.selectedMemory) + e.value, 0, kVideoMemories - 1);
        sendVideoMemory(0, &QvifVideoMemory::select, uint8_t(to));
        flush();
    }
    const bool handled = e.kind == QvifEvent::kFunctionKey || (e.kind == QvifEvent::kEncoder && e.source() == 0);
    if (!handled && e.kind == QvifEvent::kPadKey) padKey(uint16_t(e.code));
    // padKey refreshes the lamp itself, so this covers the remaining events.
    if (!handled && e.kind != QvifEvent::kPadKey) padLamp();
    statusPage.dispatchEvent(e);
}

}  // namespace

QvtkOwnerDraw& statusDrawing() { return vmemStatus; }
void resetStatusPage() { vmemStatus.reset(); }
void showStatus(const QvifVideoMemory& r) { vmemStatus.update(r); }
void statusFormatCheck(const QvifSystem& r) { vmemStatus.formatCheck(r); }
void onStatusThumbnail(const QvifThumbnail& r) { vmemStatus.onThumbnail(r); }
void statusTileStep() { vmemStatus.tileStep(); }
void onStatusEvent(const QvifEvent& e) { vmemStatus.onEvent(e); }

}  // namespace vmem
