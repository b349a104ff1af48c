// The "Event Memory" page: the marks and durations of the current event,
// the timeline view and play mode, and the menus it shares with the shot
// page, over the event register list or, in EDIT mode, the timeline.
#include "MemoryInternal.h"
#include "QvtkPage.h"
#include "SharedRecords.h"
#include "VersionReport.h"
#include "memory_records.h"
#include "qvif_format.h"

namespace {

using namespace memory;

constexpr int kVersionEntry = 9;

class MenuE_Regi : public RegisterMenu<QvifEventMemory> {};
class MenuEMempvw : public MemPvwMenu<QvifEventMemory> {};

constexpr const char* kClips[] = {"Clip1", "Clip2", "Off", ""};
// Matches kClips by position. "Off" stands last in the list but means 0, so position and value
// differ and both tables must be changed together.
constexpr int kClipValues[] = {1, 2, 0};
constexpr const char* kTimelineViews[] = {"Normal", "Wide", ""};
constexpr const char* kPlayModes[] = {"Once", "Loop", ""};
constexpr const char* kTransPaths[] = {"Linear", "Spline", "Step", ""};
constexpr const char* kEventHuePaths[] = {"Short", "Long", "CW", "CCW", "Step", ""};

const NumberedItems<19>& gpiItems() {
    // Gives "GPI-O1" to "GPI-O19" for 1 to 19, then "Off" for 0.
    static const NumberedItems<19> items("GPI-O", "Off");
    return items;
}

class MenuMark : public QvtkSubmenu {
public:
    MenuMark() : QvtkSubmenu("Mark") {
        set(&pause, &clip, &gpiOut);
        put(clip, 0, Fill::Initial);
        put(gpiOut, 0, Fill::Initial);
    }
    void valueChanged(int pos) override {
        using R = QvifEventMemory;
        switch (pos) {
            case 0: return sendMasked(R::kPause, &R::pause, stateOf(pause));
            case 1: return sendMasked(R::kClip, &R::clip, chosen(clip));
            case 2: return sendMasked(R::kGpiOut, &R::gpiOut, chosen(gpiOut));
            default: return askAgain<R>();
        }
    }
    void show(const QvifEventMemory& r) {
        pause.setValue(r.pause);
        clip.selectValue(r.clip);
        gpiOut.selectValue(r.gpiOut);
    }

    QvtkCheckBox pause{"PAUSE"};
    QvtkListBoxEx clip{"CLIP", kClips, kClipValues};
    QvtkListBoxEx gpiOut{"GPI-Out", gpiItems().items, gpiItems().values};
};

// Upper frame limit until the first report; update then sets it from the actual frame rate.
constexpr int kDefaultFrames = 29;

// Which duration a duration menu sets.
enum class Duration { Event, Total };

// "Event\nDuration" and "Total\nDuration": minutes, seconds and frames at
// the rate of the video format.
class MenuDuration : public QvtkSubmenu {
public:
    MenuDuration(const char* caption, Duration duration) : QvtkSubmenu(caption), which(duration) {
        set(&minuteField, &secondField, &frameField, &setButton);
        secondField.setInitialValue(1);
    }
    void valueChanged(int pos) override;
    void update(const QvifEventMemory& r);
    void reset() {
        minute = 0;
        second = 1;
        frame = 0;
        // 0 marks the rate as unknown, which sends the next Set to the system record's format.
        fps = 0;
    }

    // These three hold the entry between events: the fields write into them, Set reads them, and
    // update shows them again.
    int32_t minute = 0;
    int32_t second = 1;
    int32_t frame = 0;
    Duration which;
    int32_t fps = 0;

private:
    QvtkNumberField minuteField{"minute", 0, 59};
    QvtkNumberField secondField{"second", 0, 59};
    QvtkNumberField frameField{"frame", 0, kDefaultFrames};
    QvtkPushButton setButton{"Set"};
};

void MenuDuration::valueChanged(int pos) {
    using R = QvifEventMemory;
    // In the order the fields were passed to set, so the position serves directly as the index.
    int32_t* remembered[] = {&minute, &second, &frame};
    // Editing a field only remembers its value; no duration is sent until Set at position 3. With
    // 1 minute, 2 seconds, 5 frames and a rate of 30, Set sends 30 * 62 + 5 = 1865 frames.
    if (pos >= 0 && pos < 3) {
        *remembered[pos] = get(pos)->intValue();
        return askAgain<R>();
    }
    if (pos != 3) return askAgain<R>();
    // Before the first event memory report the menu has no rate of its own
    // yet: the system record's format gives it, never a rate of 0.
    const int32_t rate = fps != 0 ? fps : qvif::formatFrameRate(systemRecord().format);
    // In the record's unsigned 32 bits: the parts remembered from a long
    // reported duration add up to it again, beyond what an int holds.
    const uint32_t frames = static_cast<uint32_t>(rate) *
                                (static_cast<uint32_t>(second) + 60u * static_cast<uint32_t>(minute)) +
                            static_cast<uint32_t>(frame);
    R r;
    // An event's duration needs the index of the event it applies to, while the total duration
    // stands alone. Both wait as event commands under the same time-out.
    if (which == Duration::Event) {
        r.mask = R::kEventDuration | R::kEventIndex;
        r.eventDuration = frames;
        r.eventIndex = static_cast<uint8_t>(state().currentEventIndex);
        return sendCommand(r, state().event, kEventSetDuration);
    }
    r.mask = R::kTotalDuration;
    r.totalDuration = frames;
    sendCommand(r, state().event, kEventSetTotalDuration);
}

void MenuDuration::update(const QvifEventMemory& r) {
    fps = qvif::formatFrameRate(systemRecord().format);
    // Frames count from 0, so a rate of 25 allows 0 to 24.
    frameField.setRange(0, fps - 1, 0);
    const bool event = which == Duration::Event;
    const uint32_t bit = event ? QvifEventMemory::kEventDuration : QvifEventMemory::kTotalDuration;
    // While the operator is in this menu, a report leaves the remembered parts alone unless its
    // mask names this very duration. Otherwise a routine report would wipe out a half-finished
    // entry.
    if (!isFocused() || (r.mask & bit) != 0) {
        const uint32_t f = event ? r.eventDuration : r.totalDuration;
        const auto rate = static_cast<uint32_t>(fps);
        // Reverses the sum made by Set: 1865 frames at 30 give 62 whole seconds, so 1 minute and 2
        // seconds, with 5 frames left over.
        minute = static_cast<int32_t>(f / rate / 60);
        second = static_cast<int32_t>(f / rate % 60);
        frame = static_cast<int32_t>(f % rate);
    }
    // Written on every report, also when the parts were kept, so the fields always show what Set
    // would send.
    minuteField.setValue(minute);
    secondField.setValue(second);
    frameField.setValue(frame);
    // Without the state bit the report says nothing about a recall, so the fields stay enabled or
    // disabled as they are.
    if (r.command.mask & CommandBlock::kState) setAllEnabled(*this, !isRecallRunning(r.command.state));
}

using EventFields = ListField<QvifEventMemory>;
constexpr EventFields kTimelineList[] = {
    {"View", kTimelineViews, 1, QvifEventMemory::kTimelineView, &QvifEventMemory::timelineView}};
constexpr EventFields kPlayList[] = {
    {"Play Mode", kPlayModes, 0, QvifEventMemory::kPlayMode, &QvifEventMemory::playMode}};
// Each row holds caption, items, initial value, mask bit and record field. The bit and the field
// must belong together, or a change would announce one field and fill another.
constexpr EventFields kEventPathLists[] = {
    {"Effect", kCutDissolve, 1, QvifEventMemory::kPathEffect, &QvifEventMemory::pathEffect},
    {"PinP Bus", kCutDissolve, 1, QvifEventMemory::kPathPinPBus, &QvifEventMemory::pathPinPBus},
    {"Trans Path", kTransPaths, 0, QvifEventMemory::kTransPath, &QvifEventMemory::transPath},
    {"Hue Path", kEventHuePaths, 2, QvifEventMemory::kHuePath, &QvifEventMemory::huePath},
};

class MenuTime : public ListsMenu<QvifEventMemory, 1> {
public:
    MenuTime() : ListsMenu("Timeline", kTimelineList) {}
};
class MenuRun : public ListsMenu<QvifEventMemory, 1> {
public:
    MenuRun() : ListsMenu("Play", kPlayList) {}
};
class MenuEPath : public ListsMenu<QvifEventMemory, 4> {
public:
    MenuEPath() : ListsMenu("Path", kEventPathLists) {}
};

}  // namespace

namespace memory {

struct EventMemoryPage {
    EventMemoryPage() {
        addAll(page, mark, eventDuration, totalDuration, timeline, run, store, recall, xpt, regi, path, memPvw);
    }

    QvtkPage page{"Event Memory"};
    MenuMark mark;
    MenuDuration eventDuration{"Event\nDuration", Duration::Event};
    MenuDuration totalDuration{"Total\nDuration", Duration::Total};
    MenuTime timeline;
    MenuRun run;
    MenuShot store{"Store\nSelect", kEventStoreSelect};
    MenuShot recall{"Recall\nSelect", kEventRecallSelect};
    MenuShot xpt{"XPT\nDisable", kEventXptDisable};
    MenuE_Regi regi;
    MenuEPath path;
    MenuEMempvw memPvw;
    EventPadState pad;
    VersionReport version;
};

EventMemoryPage& eventPage() {
    // Built on the first call, with the whole page and its menus, and the same object is returned
    // from then on.
    static EventMemoryPage page;
    return page;
}

// The struct is defined in this source file, so code that has only its declaration reaches the pad
// and the page through these two functions.
EventPadState& padOf(EventMemoryPage& page) { return page.pad; }
QvtkPage& pageOf(EventMemoryPage& page) { return page.page; }

void resetPage(EventMemoryPage& page) {
    // A fresh pad state also drops the copied register status, so nothing counts as stored until
    // the next report.
    page.pad = EventPadState{};
    page.eventDuration.reset();
    page.totalDuration.reset();
    eventList().reset();
    normalTimeline().reset();
    wideTimeline().reset();
}

void attachPage(EventMemoryPage& page) {
    page.page.set(eventList());
    page.page.set(eventDialog());
    page.version.send(kVersionEntry);
}

}  // namespace memory

void MEMORY::onEventMemory(const QvifEventMemory& r) {
    using namespace memory;
    EventMemoryPage& e = eventPage();
    e.mark.show(r);
    e.eventDuration.update(r);
    e.totalDuration.update(r);
    e.timeline.show(r);
    e.run.show(r);
    showRegisterMenus(e, r);

    EventPadState& pad = e.pad;
    pad.editMode = r.editMode;
    // Kept outside the page because the event duration menu reads it when Set is pressed.
    state().currentEventIndex = r.currentEvent;
    pad.padPage = checkedPadPage(r.padPage);
    pad.takeStatus(r.status);
    pad.padMemPvwMode = r.memPvwMode;
    pad.padToggle = r.padToggle;
    pad.currentTime = r.currentTime;
    pad.barFromCursor = r.barFromCursor;
    // The event starts are refilled only in EDIT mode, after the pad has taken over the report's
    // values and before lamps and timelines are updated.
    if (pad.editMode == 1) refillEventStarts(pad);
    if (processEventReply(r)) updateEventPadLeds(pad);

    eventList().refill(r.padPage);
    // Both timelines are filled whichever is shown, after the reply has been processed, so a
    // change of view finds current data.
    normalTimeline().fill(r, pad.padState);
    wideTimeline().fill(r, pad.padState);
    // Exactly one drawing is attached per report: the register list outside EDIT mode, otherwise
    // the normal timeline for view 0 and the wide one for any other view.
    if (r.editMode != 1) return e.page.set(eventList());
    e.page.set(r.timelineView == 0 ? normalTimeline() : wideTimeline());
}
