// The File List drawing: the list view of the files, or the index view of
// their thumbnails, and the function key captions.
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "DialogPaint.h"
#include "LoadSdFileThread.h"
#include "QvtkPaint.h"
#include "QvtkServices.h"
#include "VmemInternal.h"
#include "qvif_format.h"
#include "qvif_text.h"
#include "sd_vocabulary.h"
#include "table_entry.h"

namespace vmem {
namespace {

constexpr int kFirstCellTexture = 14;

constexpr const char* kFrameRates[] = {"1080/59i", "1080/50i", "1080/24PsF", "1080/23PsF",
                                       "720/59p",  "720/50p",  "480/59i",    "576/50i"};
static_assert(std::size(kFrameRates) == qvif::kVideoFormatCount);

// What a row or a cell shows of a file, within the fields' bounds.
struct FileTexts {
    FileTexts(const SdFileRecord& f, int listType) {
        qvif::setRecordText(name, qvif::recordText(f.file.name));
        const bool media = listType == kFileStill || listType == kFileClip;
        key = media && f.key != 0;
        if (media) std::snprintf(count, sizeof count, "%d", int{f.frames});
        if (listType == kFileStill) std::snprintf(size, sizeof size, "%d * %d", int{f.width}, int{f.height});
        if (listType == kFileClip && qvif::isKnownFormat(f.frameRate))
            qvif::setRecordText(size, qvtable::entry(kFrameRates, f.frameRate));
        std::snprintf(date, sizeof date, "%02d-%02d-%04d %02d:%02d", int(f.time.month + 1), int(f.time.day),
                      int(f.time.year + 1900), int(f.time.hour), int(f.time.minute));
    }
    char name[SdFileInfo::kNameSize] = {};
    char count[16] = {};
    char size[32] = {};
    char date[64] = {};
    bool key = false;
};

void drawTotal(QvtkPaint& p, int total, int first, int shown) {
    char text[64];
    if (total == 0)
        std::snprintf(text, sizeof text, "TOTAL: %3dFILES", 0);
    else
        std::snprintf(text, sizeof text, "TOTAL: %3dFILES %3d-%3d", total, first + 1, std::min(total, first + shown));
    textGrey(p);
    p.drawString(10, 456, 700, 22, text);
}

}  // namespace

void FileListDialog::drawRow(QvtkPaint& p, const SdFileRecord& f, double y) {
    const int type = files.getType();
    const FileTexts t(f, type);
    p.drawString(12, y, 198, 22, t.name);
    p.drawString(210, y, 150, 22, t.size);
    p.drawString(360, y, 100, 22, fileTypeName(type));
    p.drawString(460, y, 90, 22, t.count);
    if (t.key) drawKeyMarker(p, 550, y);
    p.drawString(610, y, 190, 22, t.date);
}

void FileListDialog::drawList(QvtkPaint& p) {
    const int total = share.total;
    drawTotal(p, total, topRow, kListRows);
    dialog_paint::grey(p, 0.4);
    p.drawRectangle(8, 456, 784, -24);
    p.drawRectangle(8, 456, 2, -386);
    p.drawRectangle(8, 70, 784, 2);
    p.drawRectangle(792, 456, -2, -386);
    boxGrey(p);
    for (double y : {408, 360, 312, 264, 216, 168, 120}) p.drawRectangle(10, y, 780, -24);
    textGrey(p);
    const bool clips = files.getType() == kFileClip;
    p.drawString(12, 432, 198, 22, "FILE NAME");
    p.drawString(210, 432, 150, 22, clips ? "FRAME RATE" : "SIZE");
    p.drawString(360, 432, 100, 22, "TYPE");
    p.drawString(460, 432, 90, 22, "FRAME");
    p.drawString(550, 432, 60, 22, "KEY");
    p.drawString(610, 432, 190, 22, "DATE");
    for (int r = 0; r < std::min(kListRows, total - topRow); ++r)
        if (const SdFileRecord* f = files.getFileInfo(topRow + r)) drawRow(p, *f, 408 - 24 * r);
    if (total <= 0) return;
    dialog_paint::highlight(p);
    p.drawRectangle(10, 432 - 24 * (cursor - topRow), 780, -24);
    p.color(0, 0, 0);
    if (const SdFileRecord* f = files.getFileInfo(cursor)) drawRow(p, *f, 408 - 24 * (cursor - topRow));
}

void FileListDialog::drawCell(QvtkPaint& p, int file, int k) {
    const SdFileRecord* f = files.getFileInfo(file);
    if (!f) return;
    const bool upper = k < 4;
    const double x = 47 + 188 * (upper ? k : k - 4);
    const double picture = upper ? 370 : 180;
    const double bars[4] = {upper ? 350. : 160., upper ? 330. : 140., upper ? 310. : 120., upper ? 290. : 100.};
    textGrey(p);
    p.drawRectangle(x - 2, upper ? 288 : 98, 146, 164);
    dialog_paint::grey(p, 0.6);
    for (double y : bars) p.drawRectangle(x + 1, y, 140, 18);
    const FileTexts t(*f, files.getType());
    textGrey(p);
    p.drawString(x + 1, bars[0], 140, 16, t.name);
    p.drawString(x + 1, bars[1], 140, 16, t.count);
    p.drawString(x + 1, bars[2], 140, 16, t.size);
    p.drawString(x + 1, bars[3] + 1, 140, 16, t.date);
    if (t.key) drawKeyMarker(p, x + 121, bars[1]);
    const uint8_t* thumbnail = files.getThumbnailInfo(f->thumbnail);
    if (file == loader.workingIndex) {
        busy.draw(p, x, picture, x + 51, picture + 20);
        share.refresh[k] = true;
        return;
    }
    if (!thumbnail || thumbnail[0] == 0) {
        p.color(0, 0, 0);
        p.drawRectangle(x, picture, kPictureWidth, kPictureHeight);
        return;
    }
    if (share.refresh[k]) {
        for (int row = 0; row < kPictureHeight; ++row)
            std::memcpy(buffer[row], thumbnail + 1 + size_t(row) * SdThumbnail::kRowBytes, SdThumbnail::kRowBytes);
        p.bindTexture(kFirstCellTexture + k);
        p.texImage2D(kTextureWidth, kTextureHeight, 0, buffer);
        share.refresh[k] = false;
    }
    drawTexture(p, kFirstCellTexture + k, x, picture);
}

void FileListDialog::drawIndex(QvtkPaint& p) {
    const int total = share.total;
    const int perPage = LoadSdFileThread::kPageFiles;
    drawTotal(p, total, share.page, perPage);
    if (total > 0) {
        const int k = std::clamp(cursor - share.page, 0, perPage - 1);
        dialog_paint::highlight(p);
        p.drawRectangle(47 + 188 * (k < 4 ? k : k - 4) - 4, k < 4 ? 286 : 96, 150, 168);
    }
    for (int file = share.page; file < std::min(total, share.page + perPage); ++file) drawCell(p, file, file - share.page);
}

void FileListDialog::paint() {
    QvtkPaint& p = dialog_paint::pixels(*this);
    if (!busyIconLoaded()) loadBusyIconTexture(buffer);
    pthread_mutex_lock(&loader.listMutex());
    if (indexView())
        drawIndex(p);
    else
        drawList(p);
    pthread_mutex_unlock(&loader.listMutex());
    char plugin[16];
    std::snprintf(plugin, sizeof plugin, "%d", pluginIndex + 1);
    constexpr const char* kViewKeys[] = {"F3:LIST VIEW", "F3:", "F3:INDEX"};
    const char* viewLine2 = listKind == kStillsOrClips ? listViewName(share.view) : listKind == kPlugins ? plugin : "";
    drawFunctionKey(p, 0, "F1:SELECT", mode == kDeleteMode ? fileTypeName(typeCode) : saveTypeName(typeValue));
    drawFunctionKey(p, 1, "F2:SELECT FILE", "");
    drawFunctionKey(p, 2, kViewKeys[std::clamp(listKind, 0, 2)], viewLine2);
    drawFunctionKey(p, 3, mode == kDeleteMode ? "F4:OK(DELETE)" : "F4:OK(LOAD)", "");
    drawFunctionKey(p, 4, "F5:CANCEL", "");
}

}  // namespace vmem
