// The page "Video Memory": the settings and commands of the two stills and
// the two clips, their play modes, the transition sync and the memory Save.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "AppHelpers.h"
#include "QvtkDialog.h"
#include "QvtkListBoxEx.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SharedRecords.h"
#include "VmemInternal.h"
#include "qvif_config.h"
#include "qvif_format.h"
#include "qvif_video_memory.h"

namespace vmem {
namespace {

// Shows the video memory record in nine submenus and turns a changed widget into a request for the
// fields concerned. showVideoMemory first lets showResults store the memory states and report
// failed commands, then updates the selection, and only then calls the menus' show, which enable
// widgets from that state. In the other direction valueChanged receives a widget's position and
// sends the request, or refuses it when the memory's state forbids the command. A Save is tracked
// apart from the other commands, by a set of awaited memories and a time-out.
constexpr int16_t kHighQualityLimit = 300;
// Both limits are in frames: at a rate of 30, 300 frames are 10 s and 600 are 20 s.
constexpr int16_t kStandardQualityLimit = 600;
constexpr uint8_t kHighQuality = 1;
constexpr int kFramesUnit = 1;

// The Memory "Save" waits for its results as long as the card's operations do.
constexpr int kSaveSeconds = 1320;
constexpr char kSaveTimedOut[] = "Time Out Error.";

constexpr const char* kMemories[] = {"Still1", "Still2", "Clip1", "Clip2", ""};
constexpr const char* kMemoriesAndAll[] = {"Still1", "Still2", "Clip1", "Clip2", "All", ""};
constexpr const char* kSources[] = {"AUX1", "AUX2", "AUX3", "AUX4", ""};
constexpr int kSourceValues[] = {1, 2, 3, 4};
constexpr const char* kQualities[] = {"High", "Standard", ""};
// Position and value differ here: "High" is the first entry but has the value 1, the kHighQuality
// compared below, so the quality is read with chosen.
constexpr int kQualityValues[] = {1, 0};
constexpr const char* kModes[] = {"Lead", "Last", "Loop", ""};
constexpr const char* kVariables[] = {"x1", "x2", "x4", "x8", "x1/2", "x1/4", "x1/8", ""};
constexpr const char* kFreezes[] = {"Frame", "Field", ""};
constexpr const char* kTransSyncs[] = {"Off", "AUTO", "KEY ON", "PinP1 ON", "PinP2 ON", "DSK ON", "FTB ON", ""};
constexpr const char* kMemoryModes[] = {"Auto", "Manual", ""};

class MenuVMem : public QvtkSubmenu {
public:
    // These are the places the widgets take in the set call. valueChanged gets them back as pos,
    // so the two orders must stay alike.
    enum { kSelect, kRec, kPlay, kStop };
    MenuVMem() : QvtkSubmenu("Video\nMemory1") { set(&select, &rec, &play, &stop); }
    void valueChanged(int pos) override;
    void show(const QvifVideoMemory& r);

private:
    QvtkListBoxEx select{"Select", kMemories};
    QvtkPushButton rec{"Rec"};
    QvtkPushButton play{"Play"};
    QvtkPushButton stop{"Stop"};
};

void MenuVMem::valueChanged(int pos) {
    switch (pos) {
        case kSelect: return sendVideoMemory(0, &QvifVideoMemory::select, stateOf(select));
        case kRec:
            // The lock starts at 1, so Rec shows a notice until Rec Lock is turned off. The next
            // test refuses without a word if any memory, selected or not, is reported as
            // recording.
            if (state.recordLockState == 1) return showLockNotice(dialogA, state.dialogAFlag);
            if (anyMemoryIn({kRecording}) || selectedBusy()) return;
            return sendCommand(kVmemRecord);
        case kPlay:
            if (selectedBusy()) return;
            return sendCommand(kVmemPlay);
        case kStop:
            // A recording or playing memory can be stopped even while its command is pending, and
            // an idle one takes Stop as well. In the remaining states a pending command holds it
            // back.
            if (!selectedIn({kIdle, kRecording, kPlaying}) && state.pending[state.selectedMemory]) return;
            return sendCommand(kVmemStop);
        default: return askAgain<QvifVideoMemory>();
    }
}

void MenuVMem::show(const QvifVideoMemory& r) {
    select.setValue(r.select);
    const bool still = isStill(state.selectedMemory);
    // Read from the shared state, not from the record, so showResults must have run for this
    // record first. Play and Stop are for clips alone; Rec is open to stills too.
    const bool ready = selectedIn({kIdle, kState3, kAbortable});
    rec.setEnabled(!anyMemoryIn({kRecording}) && ready);
    play.setEnabled(!still && ready);
    stop.setEnabled(!still);
}

class MenuVMem2 : public QvtkSubmenu {
public:
    MenuVMem2() : QvtkSubmenu("Video\nMemory2") { set(&lead, &last); }
    void valueChanged(int pos) override;
    void show();

private:
    QvtkPushButton lead{"LEAD"};
    QvtkPushButton last{"LAST"};
};

void MenuVMem2::valueChanged(int pos) {
    if (pos != 0 && pos != 1) return askAgain<QvifVideoMemory>();
    if (selectedBusy()) return;
    sendCommand(pos == 0 ? kVmemLead : kVmemLast);
}

void MenuVMem2::show() { setAllEnabled(*this, !isStill(state.selectedMemory) && selectedIn({kIdle, kState3, kAbortable})); }

class MenuVMem3 : public QvtkSubmenu {
public:
    enum { kTotal, kCurrent, kKey, kRecLock };
    MenuVMem3() : QvtkSubmenu("Video\nMemory3") {
        set(&total, &current, &key, &recLock);
        recLock.setInitialValue(1);
    }
    void valueChanged(int pos) override;
    void show(const QvifVideoMemory& r);

private:
    QvtkLabel total{"Total Time", "00s00f"};
    QvtkLabel current{"Current Time", "00s00f"};
    QvtkLabel key{"Key", "Off"};
    QvtkCheckBox recLock{"Rec Lock"};
};

void MenuVMem3::valueChanged(int pos) {
    // The lock is kept in the app and is not sent from here. Asking for the record again leads to
    // a new show, which draws the box from the state.
    if (pos == kRecLock) state.recordLockState = int16_t(recLock.intValue());
    askAgain<QvifVideoMemory>();
}

void MenuVMem3::show(const QvifVideoMemory& r) {
    const VideoMemoryTime& t = r.time[state.selectedMemory];
    const int rate = systemFrameRate();
    char text[32];
    formatTime(text, t.totalTime, rate);
    total.setValue(text);
    formatTime(text, t.currentTime, rate);
    current.setValue(text);
    const bool still = isStill(state.selectedMemory);
    // The condition reads (still || t.key): a still shows "On" whatever the record says, and its
    // label is greyed.
    key.setValue(still || t.key ? "On" : "Off");
    key.setEnabled(!still);
    recLock.setValue(state.recordLockState);
    total.setEnabled(!still);
    current.setEnabled(!still);
    recLock.setEnabled(true);
}

class MenuRec1 : public QvtkSubmenu {
public:
    MenuRec1() : QvtkSubmenu("Rec1") {
        set(&preview, &source, &keyEnable, &review);
        put(source, 1, Fill::Initial);
        keyEnable.setInitialValue(1);
        review.setInitialValue(1);
    }
    void valueChanged(int pos) override;
    void show(const QvifVideoMemory& r);

private:
    QvtkCheckBox preview{"Preview"};
    QvtkListBoxEx source{"V Source", kSources, kSourceValues};
    QvtkCheckBox keyEnable{"Key Enable"};
    QvtkCheckBox review{"Review"};
};

void MenuRec1::valueChanged(int pos) {
    // The first argument is the field's bit in the request's mask, here the position plus 1, since
    // bit 0 belongs to the Select list of the first submenu.
    switch (pos) {
        case 0: return sendVideoMemory(1, &QvifVideoMemory::preview, stateOf(preview));
        case 1: return sendVideoMemory(2, &QvifVideoMemory::videoSource, chosen(source));
        case 2: return sendVideoMemory(3, &QvifVideoMemory::keyEnable, stateOf(keyEnable));
        case 3: return sendVideoMemory(4, &QvifVideoMemory::review, stateOf(review));
        default: return askAgain<QvifVideoMemory>();
    }
}

void MenuRec1::show(const QvifVideoMemory& r) {
    constexpr uint8_t kKeylessQuality = 2;
    preview.setValue(r.preview);
    put(source, r.videoSource, Fill::Report);
    keyEnable.setValue(r.keyEnable);
    review.setValue(r.review);
    // Greyed for a still, and for a clip when the record reports quality 2, a value the Quality
    // list does not offer.
    keyEnable.setEnabled(!isStill(state.selectedMemory) && r.quality != kKeylessQuality);
}

class MenuRec2 : public QvtkSubmenu {
public:
    MenuRec2() : QvtkSubmenu("Rec2") {
        set(&loop, &quality, &seconds, &frames);
        put(quality, 0, Fill::Initial);
    }
    void valueChanged(int pos) override;
    void show(const QvifVideoMemory& r);
    void reset() {
        rate = qvif::formatFrameRate(qvif::kFormat1080i5994);
        maximum = kStandardQualityLimit;
    }

private:
    // The fields were filled at this rate, so the same rate must turn them back into frames: at
    // 30, 12 s and 10 frames are 12 * 30 + 10 = 370. With frames as the unit, show sets the
    // seconds to 0 and the frames field holds the whole limit.
    int limitEntered() const { return seconds.intValue() * rate + frames.intValue(); }

    QvtkCheckBox loop{"Loop"};
    QvtkListBoxEx quality{"Quality", kQualities, kQualityValues};
    QvtkNumberField seconds{"Limit(s)", 0, 20};
    QvtkNumberField frames{"Limit(f)", 0, kStandardQualityLimit};
    int rate = qvif::formatFrameRate(qvif::kFormat1080i5994);
    int maximum = kStandardQualityLimit;
};

void MenuRec2::valueChanged(int pos) {
    constexpr int kLimitBit = 7;
    switch (pos) {
        case 0: return sendVideoMemory(5, &QvifVideoMemory::loop, stateOf(loop));
        case 1: {
            QvifVideoMemory r = videoMemoryRequest();
            r.mask = QvifVideoMemory::kQuality;
            r.quality = chosen(quality);
            // High allows half as many frames. With 370 entered the request carries the quality
            // and a limit of 300 together, so the old limit does not outlast the change; with 200
            // entered it carries the quality alone.
            if (r.quality == kHighQuality && limitEntered() > kHighQualityLimit) {
                r.mask |= QvifVideoMemory::kRecordLimit;
                r.recordLimit = kHighQualityLimit;
            }
            return send(r);
        }
        case 2:
        case 3: {
            const int limit = chosen(quality) == kHighQuality ? kHighQualityLimit : kStandardQualityLimit;
            // The two fields are bounded separately and can exceed the maximum together: at 30 in
            // Standard, 20 s and 29 frames make 629, which is sent as 600.
            return sendVideoMemory(kLimitBit, &QvifVideoMemory::recordLimit, int16_t(std::min(limitEntered(), limit)));
        }
        default: return askAgain<QvifVideoMemory>();
    }
}

void MenuRec2::show(const QvifVideoMemory& r) {
    rate = systemFrameRate();
    maximum = r.quality == kHighQuality ? kHighQualityLimit : kStandardQualityLimit;
    const int limit = r.recordLimit;
    if (configRecord().timeUnit == kFramesUnit) {
        seconds.setRange(0, 1, 0);
        seconds.setInitialValue(0);
        seconds.setValue(0);
        frames.setRange(0, maximum, 0);
        frames.setInitialValue(maximum);
        frames.setValue(limit);
    } else {
        // At a rate of 25, a High limit of 260 frames appears as 10 s and 10 frames, with 300 / 25
        // = 12 as the highest second and 24 as the highest frame.
        seconds.setRange(0, maximum / rate, 0);
        seconds.setInitialValue(maximum / rate);
        seconds.setValue(limit / rate);
        frames.setRange(0, rate - 1, 0);
        frames.setInitialValue(maximum % rate);
        frames.setValue(limit % rate);
    }
    loop.setValue(r.loop);
    put(quality, r.quality, Fill::Report);
}

class MenuClip : public QvtkSubmenu {
public:
    explicit MenuClip(int clipNumber) : QvtkSubmenu(clipNumber == 0 ? "Clip1\nPlay Mode" : "Clip2\nPlay Mode"), clip(clipNumber) {
        set(&mode, &reverse, &variable, &freeze);
        mode.setInitialValue(1);
    }
    void valueChanged(int pos) override;
    void show(const QvifVideoMemory& r);

private:
    int clip;
    QvtkListBoxEx mode{"Mode", kModes};
    QvtkCheckBox reverse{"Reverse"};
    QvtkListBoxEx variable{"Variable", kVariables};
    QvtkListBoxEx freeze{"Freeze", kFreezes};
};

void MenuClip::valueChanged(int pos) {
    // Tested before pos serves as an index into widgets, whose order has to match the set call in
    // the constructor.
    if (pos < 0 || pos >= kPositions) return askAgain<QvifVideoMemory>();
    QvtkWidget* const widgets[] = {&mode, &reverse, &variable, &freeze};
    VideoClipSettings s;
    s.mask = bit(pos);
    const uint8_t value = stateOf(*widgets[pos]);
    // All four fields get the value, but the mask names the changed one alone, which spares a case
    // for each position.
    s.mode = s.reverse = s.variable = s.freeze = value;
    QvifVideoMemory r = videoMemoryRequest();
    setClipSettings(r, unsigned(clip), s);
    send(r);
}

void MenuClip::show(const QvifVideoMemory& r) {
    const VideoClipSettings& c = r.clip[clip];
    mode.setValue(c.mode);
    reverse.setValue(c.reverse);
    variable.setValue(c.variable);
    freeze.setValue(c.freeze);
    state.reverse[clip] = c.reverse;
    const bool playing = state.memoryState[clip] == kPlaying;  // clip c is memory c
    setAllEnabled(*this, true);
    reverse.setEnabled(!playing);
    variable.setEnabled(!playing);
}

class MenuTrans : public QvtkSubmenu {
public:
    MenuTrans() : QvtkSubmenu("Trans Sync") { set(&clip1, &clip2); }
    void valueChanged(int pos) override;
    void show(const QvifVideoMemory& r) {
        clip1.setValue(r.transSync[0]);
        clip2.setValue(r.transSync[1]);
    }

private:
    QvtkListBoxEx clip1{"Clip1", kTransSyncs};
    QvtkListBoxEx clip2{"Clip2", kTransSyncs};
};

void MenuTrans::valueChanged(int pos) {
    if (pos != 0 && pos != 1) return askAgain<QvifVideoMemory>();
    QvifVideoMemory r = videoMemoryRequest();
    // The two clips have neighbouring bits: position 0 uses kTransSync itself, position 1 the bit
    // after it.
    r.mask = QvifVideoMemory::kTransSync << pos;
    r.transSync[pos] = stateOf(pos == 0 ? clip1 : clip2);
    send(r);
}

class MenuMemory : public QvtkSubmenu {
public:
    // Position 2 stays empty, so save is placed by its number in a call of its own.
    enum { kMode, kSelect, kSave = 3 };
    MenuMemory() : QvtkSubmenu("Memory") {
        set(&mode, &select);
        set(kSave, save);
        select.setInitialValue(kSelectAll);
    }
    void valueChanged(int pos) override;
    void show(const QvifVideoMemory& r);
    void reset() { memory = kSelectAll; }

private:
    static bool canSave(int m) { return state.memoryState[m] == kIdle || state.memoryState[m] == kPlaying; }
    void sendSave() const;

    QvtkListBoxEx mode{"Mode", kMemoryModes};
    QvtkListBoxEx select{"Select", kMemoriesAndAll};
    QvtkPushButton save{"Save"};
    int memory = kSelectAll;  // memory order, or kSelectAll
};

void MenuMemory::sendSave() const {
    QvifVideoMemory r = videoMemoryRequest();
    // All or nothing: if one memory is neither idle nor playing, the whole Save is dropped before
    // a command or the time-out is set. With four memories saveAwaited becomes (1 << 4) - 1 = 15,
    // one bit for each.
    if (select.intValue() == kSelectAll) {
        for (int m = 0; m < kVideoMemories; ++m)
            if (!canSave(m)) return;
        for (int m = 0; m < kVideoMemories; ++m) setMemoryCommand(r, unsigned(m), commandOf(kVmemSave));
        state.saveAwaited = (1u << kVideoMemories) - 1;
    } else {
        // The index comes from the last record shown, not from the list box, so it is checked
        // before it is used.
        if (memory < 0 || memory >= kVideoMemories || !canSave(memory)) return;
        setMemoryCommand(r, unsigned(memory), commandOf(kVmemSave));
        state.saveAwaited = bit(memory);
    }
    // Reached only when a Save really goes out. It sets no pending mark; showResults clears the
    // awaited bits and stops this wait.
    state.saveWait.start(kSaveSeconds);
    send(r);
}

void MenuMemory::valueChanged(int pos) {
    switch (pos) {
        case kMode: return sendVideoMemory(10, &QvifVideoMemory::memoryMode, stateOf(mode));
        case kSelect: return sendVideoMemory(11, &QvifVideoMemory::memorySelect, stateOf(select));
        case kSave: return sendSave();
        default: return askAgain<QvifVideoMemory>();
    }
}

void MenuMemory::show(const QvifVideoMemory& r) {
    mode.setValue(r.memoryMode);
    select.setValue(r.memorySelect);
    memory = r.memorySelect == kSelectAll ? int(kSelectAll) : memoryIndexOfSelect(r.memorySelect);
    bool locked = false;
    bool selectLocked = false;
    if (r.memoryMode == 1) {
        locked = anyMemoryIn({kRecording, kState3, kState4, kState5});
    } else {
        locked = anyMemoryIn({kRecording, kState3, kState4});
        selectLocked = anyMemoryIn({kIdle});
    }
    mode.setEnabled(!locked);
    select.setEnabled(!locked && !selectLocked);
    save.setEnabled(!locked && !selectLocked);
}

struct VideoMemoryPage {
    // The body runs when all members have been built, so add gets finished submenus, in the order
    // listed.
    VideoMemoryPage() {
        for (QvtkSubmenu* m : std::initializer_list<QvtkSubmenu*>{&vmem, &vmem2, &vmem3, &rec1, &rec2, &clips[0],
                                                                   &clips[1], &trans, &memory})
            page.add(*m);
    }

    QvtkPage page{"Video Memory"};
    MenuVMem vmem;
    MenuVMem2 vmem2;
    MenuVMem3 vmem3;
    MenuRec1 rec1;
    MenuRec2 rec2;
    MenuClip clips[kVideoClips]{MenuClip(0), MenuClip(1)};
    MenuTrans trans;
    MenuMemory memory;
};

VideoMemoryPage thePage;

// The results of the memories' commands: the end of a Save, a failure's text.
void showResults(const QvifVideoMemory& r) {
    for (int m = 0; m < kVideoMemories; ++m) {
        const CommandBlock& c = r.command[m];
        // Stored with or without a result, because the menus enable their widgets by it.
        state.memoryState[m] = int16_t(c.state);
        if (!(c.mask & CommandBlock::kResult)) continue;
        if (c.result != 1) state.saveAwaited &= ~bit(m);  // as for pending: 1 is progress, not the end
        // After a Save of all four, results in memory order take the set from 15 to 14, 12, 8 and
        // 0, and the last one ends the time-out.
        if (state.saveAwaited == 0) state.saveWait.stop();
        // Done and progress leave a notice or an earlier failure on screen.
        if (!videoMemoryResultFailed(c.result)) continue;
        // The older message goes even if the new failure has no text to show. When several
        // memories fail in one record, the last one with a text stays on screen.
        dialogA.close();
        const std::string text = commandErrorText(c.result, state.videoMemoryPageOpen);
        if (text.empty()) continue;
        dialogA.show(text.c_str(), QvtkDialog::kError);
        state.dialogAFlag = 1;
    }
}

}  // namespace

// A failed command's text. The two busy texts are shown only while the page
// is open; a code without any text has the app's fallback.
std::string commandErrorText(int16_t result, bool pageOpen) {
    constexpr int16_t kBackupError = -4030;
    if (videoMemoryErrorText(result)) {
        // A code with a text of its own is silent while the page is closed, except -4030. A code
        // without one gets the fallback in either case: -12 begins "Error Code(-00012:".
        if (!pageOpen && result != kBackupError) return {};
        return videoMemoryErrorMessage(result);
    }
    char text[32];
    std::snprintf(text, sizeof text, "Error Code(%06d:%02d)", int{result}, kVmemAppNumber);
    return text;
}

void saveCountDown() {
    // Called on every 21st timer tick, so the 1320 steps take about 1320 * 1.05 = 1386 s. The
    // awaited bits are dropped along with the wait, and the message appears whether or not the
    // page is open.
    if (!state.saveWait.expired()) return;
    state.saveAwaited = 0;
    dialogA.show(kSaveTimedOut, QvtkDialog::kError);
    state.dialogAFlag = 1;
}

void showVideoMemory(const QvifVideoMemory& r) {
    showResults(r);
    const int selected = memoryIndexOfSelect(r.select);
    // A selection that names no memory leaves the previous one in place, so selectedMemory stays
    // usable as an index for the menus.
    if (selected >= 0) state.selectedMemory = selected;
    thePage.vmem.show(r);
    thePage.vmem2.show();
    thePage.vmem3.show(r);
    thePage.rec1.show(r);
    thePage.rec2.show(r);
    for (MenuClip& c : thePage.clips) c.show(r);
    thePage.trans.show(r);
    thePage.memory.show(r);
}

QvtkPage& videoMemoryPage() { return thePage.page; }

// Called from init, this restores the values two menus remember between records; the widgets
// themselves are filled by the next show.
void resetVideoMemoryPage() {
    thePage.rec2.reset();
    thePage.memory.reset();
}

}  // namespace vmem
