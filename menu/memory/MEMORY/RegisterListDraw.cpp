// The register list drawing (MemList): ten registers of one page with
// their names, event counts and select flags, the current register framed.
#include <cstdio>

#include "DialogPaint.h"
#include "MemoryInternal.h"
#include "QvtkPaint.h"
#include "QvtkServices.h"
#include "memory_records.h"

namespace memory {

// Keeps a copy of the memory status rows and draws one page of them. refill() takes the page and
// fetches the rows, and paint() works out which row is current and passes both to drawPage(). The
// shot and event lists are single objects created on first use, and mode decides which rows, page
// and command state each one uses.
MemList& shotList() {
    static MemList list(Memory::Shot);
    return list;
}

MemList& eventList() {
    static MemList list(Memory::Event);
    return list;
}

// The rows of all pages are fetched, not just the ten shown, because drawPage() indexes them by
// page * 10 + j. If the fetch fails every row is blanked, so that no outdated names remain on
// screen.
void MemList::refill(int page) {
    const bool shot = mode == Memory::Shot;
    MemoryStatusRow (&rows)[kMemoryStatusRows] = shot ? shotRows : eventRows;
    (shot ? shotPage : eventPage) = checkedPadPage(page);
    const QvtkMemory& memory = QvtkMemory::instance();
    const int got = shot ? memory.getShotMemStatus(rows) : memory.getEventMemStatus(rows);
    if (got < 0)
        for (MemoryStatusRow& r : rows) r = MemoryStatusRow{};
}

void MemList::paint() {
    const bool shot = mode == Memory::Shot;
    const int page = checkedPadPage(shot ? shotPage : eventPage);
    const int current = shot ? state().shot.currentRegister : state().event.currentRegister;
    // The frame appears only on the page that holds the current register: register 37 gives row 7
    // on page 3 and -1, no frame, on the others.
    const int row = current != kNoRegister && current / 10 == page ? current % 10 : -1;
    drawPage(page, row, shot ? shotRows : eventRows);
}

// Heights are measured upwards, and a negative height draws down from y. The heading fills 240 to
// 200 and the rows follow below it, 20 each. The stripes, the frame and the text all depend on
// these numbers, so they have to change together.
void MemList::drawPage(int page, int row, const MemoryStatusRow* rows) {
    constexpr double kWidth = 800, kHeight = 240, kRow = 20;
    constexpr double kStripes[] = {200, 160, 120, 80, 40};
    constexpr double kColumns[] = {50, 180, 240, 380, 520, 660};
    constexpr double kSubColumns[] = {310, 450, 590, 730};
    constexpr double kSelectX[] = {275, 415, 555, 695};
    constexpr double kXptX[] = {345, 485, 625, 765};
    constexpr double kNoX = 25, kNoW = 50, kNameX = 115, kNameW = 130, kEventX = 210, kEventW = 60;
    constexpr double kHeadY = 220, kSubHeadY = 200, kFirstRowY = 180, kSubHeadW = 70, kFlagW = 60;
    constexpr const char* kGroups[] = {"BKGD", "Key", "PinP1", "PinP2"};
    QvtkPaint& p = dialog_paint::pixels(*this);
    dialog_paint::grey(p, 0.4);
    p.drawRectangle(0, kHeight, kWidth, -40);
    p.drawRectangle(0, 0, kWidth, 2);
    dialog_paint::grey(p, 0.2);
    for (double y : kStripes) p.drawRectangle(0, y, kWidth, -kRow);
    if (row != -1) {
        // Row 3 gives top 140, so its frame runs from 140 to 120, just where the text of j = 3 is
        // placed.
        const double top = 200 - kRow * row;
        dialog_paint::highlight(p);
        p.drawRectangle(0, top, kWidth, 2);
        p.drawRectangle(0, top - kRow, kWidth, 2);
        p.drawRectangle(0, top, 3, -kRow);
        p.drawRectangle(kWidth, top, -2, -kRow);
    }
    dialog_paint::grey(p, 0.3);
    for (double x : kColumns) p.drawRectangle(x, kHeight, 1, -kHeight);
    for (double x : kSubColumns) p.drawRectangle(x, kHeadY, 1, -kHeadY);
    p.drawRectangle(240, kHeadY, 560, 1);
    p.color(1, 1, 1);
    p.fontAligned(dialog_paint::kCentred);
    p.drawString(kNoX, kHeadY, kNoW, kRow, "No.");
    p.drawString(kNameX, kHeadY, kNameW, kRow, "Name");
    p.drawString(kEventX, kHeadY, kEventW, kRow, "EVENT");
    for (int g = 0; g < 4; ++g) p.drawString(kSubColumns[g], kHeadY, 140, kRow, kGroups[g]);
    for (int g = 0; g < 4; ++g) {
        p.drawString(kSelectX[g], kSubHeadY, kSubHeadW, kRow, "SEL");
        p.drawString(kXptX[g], kSubHeadY, kSubHeadW, kRow, "XPT");
    }
    for (int j = 0; j < 10; ++j) {
        const double y = kFirstRowY - kRow * j;
        char text[24];
        // Page and place both count from one here: page 2 with j 4 reads "3-5" and is register
        // index 24.
        std::snprintf(text, sizeof text, "%d-%d", page + 1, j + 1);
        p.drawString(kNoX, y, kNoW, kRow, text);
        const MemoryStatusRow& r = rows[page * 10 + j];
        // An empty register shows its number and nothing else.
        if (r.used != MemoryStatusRow::kUsed) continue;
        char name[MemoryStatusRow::kNameSize];
        qvif::setRecordText(name, qvif::recordText(r.name));
        p.drawString(kNameX, y, kNameW, kRow, name);
        std::snprintf(text, sizeof text, "%d", r.events);
        p.drawString(kEventX, y, kEventW, kRow, text);
        for (int g = 0; g < 4; ++g) {
            p.drawString(kSelectX[g], y, kFlagW, kRow, r.select[g] == 0 ? "Off" : "On");
            p.drawString(kXptX[g], y, kFlagW, kRow, r.xpt[g] == 0 ? "DSBL" : "ENBL");
        }
    }
    // Puts the alignment back to left, so the centring set above does not carry over to later text
    // drawn with this painter.
    p.fontAligned(dialog_paint::kLeft);
}

}  // namespace memory
