// The event timeline drawing in EDIT mode, Normal and Wide: the MEM-PVW bar
// above and the PGM bar below, with the event markers, the cursor, and the
// times of both.
#include <algorithm>
#include <cstdio>

#include "DialogPaint.h"
#include "MemoryInternal.h"
#include "QvtkPaint.h"
#include "QvtkServices.h"
#include "SharedRecords.h"
#include "memory_records.h"
#include "qvif_format.h"

namespace memory {

// Takes the event timeline out of a report and draws it as two bars. fill() decides which side is
// active, updates only that side's event number and time, and reloads the entries. paint() derives
// a scale from the durations and places cursor, progress and markers with it. The Normal and Wide
// timelines are separate objects, so each needs its own fill().
Timeline& normalTimeline() {
    static Timeline timeline(Timeline::kNormal);
    return timeline;
}

Timeline& wideTimeline() {
    static Timeline timeline(Timeline::kWide);
    return timeline;
}

void Timeline::fill(const QvifEventMemory& r, int padState) {
    fps = qvif::formatFrameRate(systemRecord().format);
    if (r.editMode != 1) {
        pgmEventNo = memPvwEventNo = 0;
        pgmTime = memPvwTime = 0;
        return;
    }
    // While a recall is under way or has ended, the pad state decides the active side. Otherwise
    // the record's memPvwMode does. An ended MEM PVW recall already counts as PGM.
    if (isOneOf(padState, {kPadPgmRecall, kPadPgmRecallLast, kPadPgmRecallEnded, kPadMemPvwRecallEnded,
                           kPadPgmOnMemPvwRecall, kPadPgmOnMemPvwRecallLast}))
        onPgm = true;
    else if (padState == kPadMemPvwRecall || padState == kPadMemPvwRecallLast)
        onPgm = false;
    else
        onPgm = r.memPvwMode != 0;
    totalDuration = r.totalDuration;
    eventDuration = r.eventDuration;
    barFromCursor = r.barFromCursor;
    // currentEvent counts from zero and the display from one.
    const auto eventNo = static_cast<int16_t>(r.currentEvent + 1);
    if (onPgm) {
        pgmEventNo = eventNo;
        pgmTime = r.currentTime;
    } else {
        // The event duration is shown only for PGM, so it reads zero while MEM-PVW is active.
        eventDuration = 0;
        memPvwEventNo = eventNo;
        memPvwTime = r.currentTime;
    }
    // After a failed read the entries are cleared, which makes the count below zero and leaves the
    // bars without markers.
    if (QvtkMemory::instance().getEventTimeLine(entries) < 0)
        for (TimelineEntry& e : entries) e = TimelineEntry{};
    eventCount = 0;
    while (eventCount < kTimelineEntries && entries[eventCount].used != 0) ++eventCount;
}

namespace {

// A time of f frames as minutes, seconds and frames, inside `format`.
void printTime(char (&out)[64], const char* format, uint32_t f, int32_t fps) {
    // A frame rate of zero or less is replaced by 1 to avoid dividing by zero. At 30 frames per
    // second, f = 2000 gives 66 seconds and 20 frames, printed as 01m06s20f. The format has to
    // take exactly three ints.
    const auto rate = static_cast<uint32_t>(fps > 0 ? fps : 1);
    const uint32_t seconds = f / rate;
    std::snprintf(out, sizeof out, format, int(seconds / 60), int(seconds % 60), int(f % rate));
}

// Widths for one style, and the number of markers it draws at most. The bar starts at kBarX, and
// the box and slot are drawn around it.
struct TimelineGeometry {
    double bar, box, slot, right;
    int markers;
};
constexpr TimelineGeometry kWideGeometry{760, 783, 763, 791, 64};
constexpr TimelineGeometry kNormalGeometry{360, 383, 363, 391, 32};
constexpr double kBarX = 21;
constexpr int kNormalWindow = 32;

// The pause mark at (x, y): a grey frame with a green triangle inside.
void drawPauseMark(QvtkPaint& p, double x, double y) {
    dialog_paint::grey(p, 0.8);
    p.drawRectangle(x - 2, y, 4, -1);
    p.drawRectangle(x - 3, y - 1, 6, -1);
    p.drawRectangle(x - 4, y - 2, 8, -4);
    p.drawRectangle(x - 3, y - 6, 6, -1);
    p.drawRectangle(x - 2, y - 7, 4, -1);
    p.color(0, 0.8, 0);
    p.drawRectangle(x - 2, y - 1, 1, -1);
    p.drawRectangle(x - 2, y - 2, 3, -1);
    p.drawRectangle(x - 2, y - 3, 5, -2);
    p.drawRectangle(x - 2, y - 5, 3, -1);
    p.drawRectangle(x - 2, y - 6, 1, -1);
}

void drawClipMark(QvtkPaint& p, double x, double y) {
    constexpr double kOffsets[] = {-2, -1, 0, -1, -2, -3, -4, -3, -2};
    p.color(0, 0.8, 0);
    for (int k = 0; k < 9; ++k) p.drawRectangle(x + kOffsets[k], y - k, 4, -1);
}

// One event marker on a bar whose marker row ends at `top` (49 PGM, 151 MEM-PVW).
void drawMarker(QvtkPaint& p, double x, double top, uint8_t marker) {
    if (marker == TimelineEntry::kMarker) {
        p.drawRectangle(x - 2, top, 2, -8);
        p.drawRectangle(x + 2, top, 2, -8);
        return;
    }
    // Four layers, each two high, widen from 2 to 8 on the way down and form a stepped triangle.
    for (int k = 0; k < 4; ++k) p.drawRectangle(x - k, top - 2 * k, 2 + 2 * k, -2);
}

// The two boxes are the same drawing 102 apart, as 208 and 106 show. Bars, marks and markers keep
// that distance too, so a shift in one half has to be repeated in the other.
void drawBox(QvtkPaint& p, const TimelineGeometry& g, double top, double slotTop) {
    p.drawRectangle(8, top, g.box, -2);
    p.drawRectangle(8, top, 2, -99);
    p.drawRectangle(8, top - 99, g.box, 2);
    p.drawRectangle(g.right, top, -2, -99);
    p.drawRectangle(18, slotTop, g.slot, -1);
    p.drawRectangle(18, slotTop, 2, -9);
    p.drawRectangle(18, slotTop - 9, g.slot, 1);
    p.drawRectangle(g.box, slotTop, -2, -9);
}

}  // namespace

void Timeline::paint() {
    const TimelineGeometry& g = style == kWide ? kWideGeometry : kNormalGeometry;
    double t = onPgm ? pgmTime : memPvwTime;
    const int n = onPgm ? pgmEventNo : memPvwEventNo;
    int first = 0;
    // Frames per drawing unit: a total of 3600 on the Normal bar of 360 gives 10.
    double scale = totalDuration / g.bar;
    // Normal shows 32 events at most: the first 32, or the last 32 once the current event lies
    // beyond them. With 40 events and event 35 current, first is 8. The scale then covers only the
    // events in view.
    if (style != kWide && eventCount > kNormalWindow) {
        if (n > kNormalWindow) first = eventCount - kNormalWindow;
        double sum = 0;
        for (int k = first; k < first + kNormalWindow; ++k) sum += entries[k].duration;
        scale = sum / g.bar;
        // Makes t relative to the window by taking off the time before it: with a total of 4000
        // and 3200 in view, t = 3900 becomes 3100.
        if (n > kNormalWindow) t -= double(totalDuration) - sum;
    }
    QvtkPaint& p = dialog_paint::pixels(*this);
    drawBox(p, g, 208, 162);
    drawBox(p, g, 106, 60);
    if (totalDuration != 0) {
        p.color(0, 0.8, 0);
        p.drawRectangle(kBarX, 58, g.bar, -6);
        p.drawRectangle(kBarX, 160, g.bar, -6);
    }
    dialog_paint::grey(p, 0.8);
    p.drawString(18, 179, 120, 22, "MEM-PVW");
    p.drawString(18, 77, 100, 22, "PGM");
    p.fontAspect(0.9);
    // Keeps cursor and markers within the bar when a time lies before its start or past its end.
    auto onBar = [&](double offset) { return std::clamp(offset, 0.0, g.bar); };
    // With no duration the scale is zero, so the division is skipped and neither cursor nor
    // progress is drawn.
    if (scale != 0) {
        p.color(0.8, 0, 0);
        const double y = onPgm ? 58 : 160;
        const double progress = onBar(t / scale);
        const double x = kBarX + progress;
        // Red covers either the part up to the cursor or the part after it, over the green bar
        // drawn before.
        if (barFromCursor == 0)
            p.drawRectangle(kBarX, y, progress, -6);
        else
            p.drawRectangle(x, y, g.bar - progress, -6);
        dialog_paint::highlight(p);
        p.drawRectangle(x, onPgm ? 66 : 168, 2, -29);
    }
    dialog_paint::grey(p, 0.8);
    char text[64];
    const bool none = eventCount == 0;
    std::snprintf(text, sizeof text, "EVENT:%02d/%02d", none ? 0 : memPvwEventNo, int(eventCount));
    p.drawString(18, 115, 220, 15, text);
    printTime(text, "CURRENT TIME:%02dm%02ds%02df", memPvwTime, fps);
    p.drawString(199, 115, 220, 15, text);
    std::snprintf(text, sizeof text, "EVENT:%02d/%02d", none ? 0 : pgmEventNo, int(eventCount));
    p.drawString(18, 23, 220, 15, text);
    printTime(text, "CURRENT TIME:%02dm%02ds%02df", pgmTime, fps);
    p.drawString(199, 23, 220, 15, text);
    printTime(text, "EVENT DURATION:%02dm%02ds%02df", eventDuration, fps);
    p.drawString(18, 10, 220, 15, text);
    printTime(text, "TOTAL DURATION:%02dm%02ds%02df", totalDuration, fps);
    p.drawString(199, 10, 220, 15, text);
    double x = kBarX;
    double start = 0;
    for (int k = first; k < int(kTimelineEntries) && k < first + g.markers; ++k) {
        const TimelineEntry& e = entries[k];
        if (e.used == 0) break;
        if (e.pause != 0) {
            drawPauseMark(p, x, 182);
            drawPauseMark(p, x, 80);
        }
        if (e.clip != 0) {
            drawClipMark(p, x, 172);
            drawClipMark(p, x, 70);
        }
        // start counts from the first event in view, as t does after the shift above. The exact
        // comparison works because whole frame counts are held exactly in a double.
        const bool atCursor = start == t;
        // Only the active side's marker is highlighted, though both bars show the same events.
        auto markerColour = [&](bool active) {
            if (atCursor && active)
                dialog_paint::highlight(p);
            else
                p.color(0, 0.8, 0);
        };
        markerColour(onPgm);
        drawMarker(p, x, 49, e.kind);
        markerColour(!onPgm);
        drawMarker(p, x, 151, e.kind);
        // The next marker sits at the end of this event: at scale 10, a duration of 900 moves it
        // 90 along. With scale zero all markers stay at the left end.
        if (scale != 0) x = kBarX + onBar(x - kBarX + e.duration / scale);
        start += e.duration;
    }
}

}  // namespace memory
