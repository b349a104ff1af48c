// The video memory app: the page "Video Memory" (settings and commands of
// the two stills and two clips), the page "SD Card", the File List page and
// the "VmemKey" status page.
//
// Commands to a memory are marked pending until the engine's result for
// that memory arrives; while one is pending and the memory is busy, further
// commands to it are refused without a word.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "DialogPaint.h"
#include "LoadSdFileThread.h"
#include "QvifConnection.h"
#include "QvtkDialog.h"
#include "QvtkListBoxEx.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkPaint.h"
#include "QvtkServices.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SharedRecords.h"
#include "VersionReport.h"
#include "function_list.h"
#include "qvif_alarm_event.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_key.h"
#include "qvif_restore.h"
#include "qvif_sd_card.h"
#include "qvif_system.h"
#include "qvif_thumbnail.h"
#include "qvif_time.h"
#include "qvif_video_memory.h"
#include "qvif_xpt_assign.h"
#include "sd_vocabulary.h"
#include "table_entry.h"

class VMEM : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onVideoMemory(const QvifVideoMemory& record);
    static void onSdCard(const QvifSdCard& record);
    static void onEvent(const QvifEvent& event);
    static void onThumbnail(const QvifThumbnail& record);
    static void onTimer(const QvifTimerEvent& tick);
    static void onDialogA(int answer);
    static void onDialogB(int answer);
    static void onDialogC(int answer);
};

namespace {

using namespace apphelp;

constexpr int kVersionEntry = 8;
constexpr uint8_t kVersion[4] = {2, 1, 1, 0};
constexpr int kVideoMemoryMenuId = 12;
constexpr int kSdCardMenuId = 13;
constexpr int kFileListMenuId = 45;
constexpr int kStatusMenuId = 22;
constexpr int kVideoMemoryPage = 0;
constexpr int kSdCardPage = 1;
constexpr int kFileListPage = 2;
constexpr int kStatusPage = 3;
constexpr int kTimerMs = 50;
constexpr int kCallsPerSecond = 21;

constexpr int16_t kHighQualityLimit = 300;
constexpr int16_t kStandardQualityLimit = 600;
constexpr uint8_t kHighQuality = 1;
constexpr int kFramesUnit = 1;

constexpr char kRecordLocked[] = "Recording operation is Locked.";
// The Memory "Save" waits for its results as long as the card's operations do.
constexpr int kSaveSeconds = 1320;
constexpr char kSaveTimedOut[] = "Time Out Error.";

// Memory states the menus tell apart (a block's `state`, read signed).
enum MemoryState : int16_t { kIdle = 0, kRecording = 1, kPlaying = 2 };

// ---- the app's run-time state ----

struct VmemState {
    int16_t memoryState[kVideoMemories] = {};  // memory order
    bool pending[kVideoMemories] = {};          // memory order
    int selectedMemory = kMemoryStill1;
    int16_t recordLockState = 1;
    uint8_t reverse[kVideoClips] = {};
    int16_t dialogAFlag = 0;
    int16_t dialogCFlag = 0;
    bool videoMemoryPageOpen = false;
    int oneSecondCounter = 0;
    uint32_t saveAwaited = 0;  // memories whose Save result is still to come, bits in memory order
    int saveCountdown = 0;     // one-second steps, 0 = off
};
VmemState state;

bool isStill(int memory) { return memory == kMemoryStill1 || memory == kMemoryStill2; }
bool anyMemoryIn(std::initializer_list<int16_t> states) {
    for (int16_t s : state.memoryState)
        for (int16_t wanted : states)
            if (s == wanted) return true;
    return false;
}
bool selectedIn(std::initializer_list<int16_t> states) {
    const int16_t s = state.memoryState[state.selectedMemory];
    for (int16_t wanted : states)
        if (s == wanted) return true;
    return false;
}
// Busy with a command of its own: the memory takes no other.
bool selectedBusy() { return state.memoryState[state.selectedMemory] != kIdle && state.pending[state.selectedMemory]; }

// Frames per second of the system video format.
int frameRate(int format) {
    switch (format) {
        case 0: case 6: return 30;
        case 1: case 7: return 25;
        case 2: case 3: return 24;
        case 5: return 50;
        default: return 60;
    }
}
int systemFrameRate() { return frameRate(systemRecord().format); }

void formatTime(char (&out)[32], int frames, int rate) {
    std::snprintf(out, sizeof out, "%02ds%02df", frames / rate, frames % rate);
}

QvtkDialog dialogA("Message Dialog", 1);
QvtkDialog dialogB("Message Dialog", 1);
QvtkDialog dialogC("Message Dialog", 1);
QvtkPage fileListPage{"FileList"};
QvtkPage statusPage{"VmemKey"};

QvifVideoMemory videoMemoryRequest() {
    QvifVideoMemory r;
    resetVideoMemoryRequest(r);
    return r;
}

template <class T>
void sendVideoMemory(int fieldBit, T QvifVideoMemory::* field, std::type_identity_t<T> value) {
    sendField(&QvifVideoMemory::mask, fieldBit, field, value);
}

CommandBlock commandOf(uint16_t command) {
    CommandBlock c;
    c.mask = CommandBlock::kCommand;
    c.command = command;
    return c;
}

// A command to the selected memory, marked pending.
void sendCommand(uint16_t command) {
    QvifVideoMemory r = videoMemoryRequest();
    setMemoryCommand(r, unsigned(state.selectedMemory), commandOf(command));
    state.pending[state.selectedMemory] = true;
    send(r);
}

void showLockNotice(QvtkDialog& dialog, int16_t& flag) {
    dialog.show(kRecordLocked, QvtkDialog::kNotice);
    flag = 1;
}

// ---- the Video Memory page ----

constexpr const char* kMemories[] = {"Still1", "Still2", "Clip1", "Clip2", ""};
constexpr const char* kMemoriesAndAll[] = {"Still1", "Still2", "Clip1", "Clip2", "All", ""};
constexpr const char* kSources[] = {"AUX1", "AUX2", "AUX3", "AUX4", ""};
constexpr int kSourceValues[] = {1, 2, 3, 4};
constexpr const char* kQualities[] = {"High", "Standard", ""};
constexpr int kQualityValues[] = {1, 0};
constexpr const char* kModes[] = {"Lead", "Last", "Loop", ""};
constexpr const char* kVariables[] = {"x1", "x2", "x4", "x8", "x1/2", "x1/4", "x1/8", ""};
constexpr const char* kFreezes[] = {"Frame", "Field", ""};
constexpr const char* kTransSyncs[] = {"Off", "AUTO", "KEY ON", "PinP1 ON", "PinP2 ON", "DSK ON", "FTB ON", ""};
constexpr const char* kMemoryModes[] = {"Auto", "Manual", ""};

class MenuVMem : public QvtkSubmenu {
public:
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
            if (state.recordLockState == 1) return showLockNotice(dialogA, state.dialogAFlag);
            if (anyMemoryIn({kRecording}) || selectedBusy()) return;
            return sendCommand(kVmemRecord);
        case kPlay:
            if (selectedBusy()) return;
            return sendCommand(kVmemPlay);
        case kStop:
            if (!selectedIn({kIdle, kRecording, kPlaying}) && state.pending[state.selectedMemory]) return;
            return sendCommand(kVmemStop);
        default: return askAgain<QvifVideoMemory>();
    }
}

void MenuVMem::show(const QvifVideoMemory& r) {
    select.setValue(r.select);
    const bool still = isStill(state.selectedMemory);
    const bool ready = selectedIn({kIdle, 3, 6});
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

void MenuVMem2::show() { setAllEnabled(*this, !isStill(state.selectedMemory) && selectedIn({kIdle, 3, 6})); }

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
        rate = frameRate(0);
        maximum = kStandardQualityLimit;
    }

private:
    int limitEntered() const { return seconds.intValue() * rate + frames.intValue(); }

    QvtkCheckBox loop{"Loop"};
    QvtkListBoxEx quality{"Quality", kQualities, kQualityValues};
    QvtkNumberField seconds{"Limit(s)", 0, 20};
    QvtkNumberField frames{"Limit(f)", 0, kStandardQualityLimit};
    int rate = frameRate(0);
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
            if (r.quality == kHighQuality && limitEntered() > kHighQualityLimit) {
                r.mask |= QvifVideoMemory::kRecordLimit;
                r.recordLimit = kHighQualityLimit;
            }
            return send(r);
        }
        case 2:
        case 3: {
            const int limit = chosen(quality) == kHighQuality ? kHighQualityLimit : kStandardQualityLimit;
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
    if (pos < 0 || pos >= kPositions) return askAgain<QvifVideoMemory>();
    QvtkWidget* const widgets[] = {&mode, &reverse, &variable, &freeze};
    VideoClipSettings s;
    s.mask = bit(pos);
    const uint8_t value = stateOf(*widgets[pos]);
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
    r.mask = QvifVideoMemory::kTransSync << pos;
    r.transSync[pos] = stateOf(pos == 0 ? clip1 : clip2);
    send(r);
}

class MenuMemory : public QvtkSubmenu {
public:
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
    if (select.intValue() == kSelectAll) {
        for (int m = 0; m < kVideoMemories; ++m)
            if (!canSave(m)) return;
        for (int m = 0; m < kVideoMemories; ++m) setMemoryCommand(r, unsigned(m), commandOf(kVmemSave));
        state.saveAwaited = (1u << kVideoMemories) - 1;
    } else {
        if (memory < 0 || memory >= kVideoMemories || !canSave(memory)) return;
        setMemoryCommand(r, unsigned(memory), commandOf(kVmemSave));
        state.saveAwaited = bit(memory);
    }
    state.saveCountdown = kSaveSeconds;
    send(r);
}

void saveCountDown() {
    if (state.saveCountdown == 0 || --state.saveCountdown != 0) return;
    state.saveAwaited = 0;
    dialogA.show(kSaveTimedOut, QvtkDialog::kError);
    state.dialogAFlag = 1;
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
        locked = anyMemoryIn({kRecording, 3, 4, 5});
    } else {
        locked = anyMemoryIn({kRecording, 3, 4});
        selectLocked = anyMemoryIn({kIdle});
    }
    mode.setEnabled(!locked);
    select.setEnabled(!locked && !selectLocked);
    save.setEnabled(!locked && !selectLocked);
}

struct VideoMemoryPage {
    VideoMemoryPage() {
        for (QvtkSubmenu* m : std::initializer_list<QvtkSubmenu*>{&vmem, &vmem2, &vmem3, &rec1, &rec2, &clips[0],
                                                                   &clips[1], &trans, &memory})
            page.add(*m);
    }
    void show(const QvifVideoMemory& r);
    void showResults(const QvifVideoMemory& r);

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

// A failed command's text. The two busy texts are shown only while the page
// is open; a code without any text has the app's fallback.
std::string commandErrorText(int16_t result, bool pageOpen) {
    constexpr int16_t kBackupError = -4030;
    if (videoMemoryErrorText(result)) {
        if (!pageOpen && result != kBackupError) return {};
        return videoMemoryErrorMessage(result);
    }
    char text[32];
    std::snprintf(text, sizeof text, "Error Code(%06d:%02d)", int{result}, kVmemAppNumber);
    return text;
}

void VideoMemoryPage::showResults(const QvifVideoMemory& r) {
    for (int m = 0; m < kVideoMemories; ++m) {
        const CommandBlock& c = r.command[m];
        state.memoryState[m] = int16_t(c.state);
        if (!(c.mask & CommandBlock::kResult)) continue;
        if (c.result != 1) state.saveAwaited &= ~bit(m);  // as for pending: 1 is progress, not the end
        if (state.saveAwaited == 0) state.saveCountdown = 0;
        // Done and progress leave a notice or an earlier failure on screen.
        if (!videoMemoryResultFailed(c.result)) continue;
        dialogA.close();
        const std::string text = commandErrorText(c.result, state.videoMemoryPageOpen);
        if (text.empty()) continue;
        dialogA.show(text.c_str(), QvtkDialog::kError);
        state.dialogAFlag = 1;
    }
}

void VideoMemoryPage::show(const QvifVideoMemory& r) {
    showResults(r);
    const int selected = memoryIndexOfSelect(r.select);
    if (selected >= 0) state.selectedMemory = selected;
    vmem.show(r);
    vmem2.show();
    vmem3.show(r);
    rec1.show(r);
    rec2.show(r);
    for (MenuClip& c : clips) c.show(r);
    trans.show(r);
    memory.show(r);
}

// ---- the SD Card page ----

constexpr int kOperationSeconds = 1320;
constexpr char kTimedOut[] = "Time Out Error\n(ErrNo=-01900)";
constexpr char kCompleted[] = "Completed";
constexpr char kConfirmInitialise[] = "Initialize SD Card\nOK?";
constexpr char kInitialising[] = "Initializing SD Card\nDo not turn off power until complete.";
constexpr char kSaving[] = "Saving Data.\nIt may take several minutes.\nDo not turn off power until complete.";
constexpr char kNameExists[] = "File name already exists.\nUse other name.";
constexpr char kNameCharacters[] = "!#$%&'()-@^_`{}";
constexpr size_t kNameLength = 8;
constexpr size_t kFolderLength = SdFileInfo::kDirSize - 1;
constexpr int kDefaultNames = 100;

constexpr const char* kNoCardModes[] = {"No Card", ""};
constexpr int kNoCardValues[] = {QvifSdCard::kNoOperation};
constexpr const char* kInitModes[] = {"Init", ""};
constexpr int kInitValues[] = {QvifSdCard::kInitialise};
constexpr const char* kReadyModes[] = {"Load", "Save", "Init", "Delete", ""};
constexpr int kReadyValues[] = {QvifSdCard::kLoad, QvifSdCard::kSave, QvifSdCard::kInitialise, QvifSdCard::kDelete};
constexpr const char* kSaveTypes[] = {"Still1", "Still2", "Clip1", "Clip2", "Shot", "Event", "Set Up", "All", "Log", ""};
constexpr int kSaveTypeValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 10};
constexpr const char* kSorts[] = {"Newest", "Oldest", "Name", ""};
constexpr const char* kFormats[] = {"bmp", "tga", "png", "jpg", "tif", "gif", ""};
constexpr int kFormatValues[] = {0, 2, 5, 1, 3, 4};

void showInDialogB(const char* text, int style) { dialogB.show(text, style); }

bool openFileList(int mode);

// A request of the SD card record with its status command.
QvifSdCard sdCardRequest(uint32_t mask, uint16_t command) {
    QvifSdCard r;
    r.mask = mask;
    r.status.mask = CommandBlock::kCommand;
    r.status.command = command;
    return r;
}

template <size_t N>
void copyText(char (&to)[N], const char* from, size_t bound) {
    const size_t n = strnlen(from, bound < N ? bound : N - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// The first "QV%03d" that no name of the type's folder starts with (case
// ignored); "QV001" for an empty or missing folder, "" when all are taken.
void newFileName(int typeCode, char (&out)[SdFileInfo::kNameSize]) {
    out[0] = '\0';
    DIR* dir = typeCode >= 0 && typeCode < kSdFileTypes ? opendir(QvtkSdFileList::PATH_TABLE[typeCode]) : nullptr;
    if (!dir) {
        copyText(out, "QV001", sizeof out - 1);
        return;
    }
    const bool directories = typeCode == kFileAll || typeCode == kFileLog;
    std::vector<std::string> kept;
    while (const dirent* e = readdir(dir)) {
        if (int(kept.size()) >= kDefaultNames) break;
        const bool counts = directories ? e->d_type == DT_DIR : (e->d_type == DT_REG || e->d_type == DT_UNKNOWN);
        if (!counts || !QvtkSdFileList::isSearchTargetFile(e->d_name, typeCode)) continue;
        kept.emplace_back(e->d_name, strnlen(e->d_name, SdFileInfo::kNameSize - 1));
    }
    closedir(dir);
    for (int k = 1; k <= kDefaultNames; ++k) {
        char name[SdFileInfo::kNameSize];
        std::snprintf(name, sizeof name, "QV%03d", k);
        const bool taken = std::any_of(kept.begin(), kept.end(), [&](const std::string& s) {
            return s.size() >= 5 && strncasecmp(s.c_str(), name, 5) == 0;
        });
        if (taken) continue;
        copyText(out, name, sizeof out - 1);
        return;
    }
}

bool isNameCharacter(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || (c != '\0' && std::strchr(kNameCharacters, c));
}

class MenuFile1 : public QvtkSubmenu {
public:
    enum { kMode, kSaveType, kFileName, kSave };
    enum Pending { kNone = 0, kAskingInitialise = 1, kSavingOrNotice = 2, kInitialisingCard = 3, kNameExistsShown = 4 };

    MenuFile1() : QvtkSubmenu("File1") {
        set(&mode, &saveType, &fileNameField, &save);
        mode.setConfirm(true);
        put(saveType, kSaveAll, Fill::Initial);
        // Nothing to save to before the card has reported.
        saveType.setEnabled(false);
        fileNameField.setEnabled(false);
        save.setEnabled(false);
    }
    void dispatchEvent(const QvifEvent& event) override;
    void valueChanged(int pos) override;
    void update(const QvifSdCard& r);
    void onDialog(int answer);
    void countDown();
    void reset() {
        operationValue = QvifSdCard::kNoOperation;
        lastCardState = -1;
        lastSaveType = -1;
        stillFormat = -1;
        fileName[0] = '\0';
        pending = kNone;
        countdown = 0;
    }

    int pending = kNone;

private:
    void renewFileName(int cardState);
    void startSave();
    void showResult(const QvifSdCard& r);

    QvtkListBoxEx mode{"Mode", kNoItems};
    QvtkListBoxEx saveType{"Save Type", kSaveTypes, kSaveTypeValues};
    QvtkStringField fileNameField{"File Name", 1, int(kNameLength)};
    QvtkPushButton save{"Save"};
    int operationValue = QvifSdCard::kNoOperation;
    int lastCardState = -1;
    int lastSaveType = -1;
    int stillFormat = -1;
    char fileName[SdFileInfo::kNameSize] = {};
    int countdown = 0;
};

void MenuFile1::renewFileName(int cardState) {
    if (cardState == QvifSdCard::kReady)
        newFileName(fileTypeOfSaveType(lastSaveType), fileName);
    else
        fileName[0] = '\0';
}

void MenuFile1::startSave() {
    const int code = fileTypeOfSaveType(lastSaveType);
    if (code < 0 || fileName[0] == '\0') return;
    const char* extension = fileExtension(code, stillFormat);
    char name[SdFileInfo::kNameSize];
    std::snprintf(name, sizeof name, *extension ? "%s.%s" : "%s", fileName, extension);
    SdFileInfo file;
    copyText(file.dir, QvtkSdFileList::PATH_TABLE[code], kFolderLength);
    copyText(file.name, name, sizeof file.name - 1);
    struct stat st {};
    if (lstat((std::string(file.dir) + "/" + file.name).c_str(), &st) == 0) {
        showInDialogB(kNameExists, QvtkDialog::kNotice);
        pending = kNameExistsShown;
        return;
    }
    QvifSdCard r = sdCardRequest(QvifSdCard::kOperation | QvifSdCard::kFileType | QvifSdCard::kFile,
                                 QvifSdCard::kStartOperation);
    r.operation = QvifSdCard::kSave;
    r.fileType = chosen(saveType);
    r.file = file;
    send(r);
    showInDialogB(kSaving, QvtkDialog::kProgress);
    pending = kSavingOrNotice;
    countdown = kOperationSeconds;
}

void MenuFile1::valueChanged(int pos) {
    switch (pos) {
        case kMode: {
            operationValue = mode.intValue() < mode.itemCount() ? mode.selectedValue() : 0;
            if (operationValue == QvifSdCard::kInitialise) {
                showInDialogB(kConfirmInitialise, QvtkDialog::kQuestion);
                pending = kAskingInitialise;
            }
            if (operationValue == QvifSdCard::kDelete || operationValue == QvifSdCard::kLoad) openFileList(operationValue);
            return send(sdCardRequest(0, QvifSdCard::kSettingChange));
        }
        case kSaveType: {
            QvifSdCard r = sdCardRequest(QvifSdCard::kFileType, QvifSdCard::kSettingChange);
            r.fileType = saveType.intValue() < saveType.itemCount() ? chosen(saveType) : 0;
            return send(r);
        }
        case kFileName: {
            const char* text = fileNameField.stringValue();
            const size_t n = std::strlen(text);
            const bool ok = n <= kNameLength && std::all_of(text, text + n, isNameCharacter);
            if (ok) copyText(fileName, text, sizeof fileName - 1);
            fileNameField.setValue(fileName);
            return;
        }
        case kSave: return startSave();
        default: return askAgain<QvifSdCard>();
    }
}

// While the card must be initialised "Mode" holds "Init" alone, which no
// turn can change: F3 on it starts the initialise question instead.
void MenuFile1::dispatchEvent(const QvifEvent& event) {
    constexpr int kPressKey = QvifEvent::kSourceF1 + 2;
    if (event.kind == QvifEvent::kFunctionKey && event.source() == kPressKey && selectedPosition() == kMode &&
        lastCardState == QvifSdCard::kUninitialised)
        return valueChanged(kMode);
    QvtkSubmenu::dispatchEvent(event);
}

void MenuFile1::showResult(const QvifSdCard& r) {
    if (pending == kNone || !(r.status.mask & CommandBlock::kResult)) return;
    const int16_t result = r.status.result;
    if (result == 0 && (pending == kSavingOrNotice || pending == kInitialisingCard)) {
        dialogB.close();
        showInDialogB(kCompleted, QvtkDialog::kNotice);
        countdown = 0;
        renewFileName(r.cardState);
        return;
    }
    if (result < 0 && pending != kAskingInitialise && pending != kNameExistsShown) {
        dialogB.close();
        showInDialogB(sdCardErrorMessage(result, SdResultPage::SdCard).c_str(), QvtkDialog::kError);
        countdown = 0;
        pending = kNone;
    }
}

void MenuFile1::update(const QvifSdCard& r) {
    bool renew = false;
    if (r.cardState != lastCardState) {
        lastCardState = r.cardState;
        operationValue = r.cardState == QvifSdCard::kNoCard          ? QvifSdCard::kNoOperation
                         : r.cardState == QvifSdCard::kUninitialised ? QvifSdCard::kInitialise
                                                                     : QvifSdCard::kLoad;
        renew = true;
    }
    if (r.fileType != lastSaveType) {
        renew |= fileTypeOfSaveType(r.fileType) != fileTypeOfSaveType(lastSaveType);
        lastSaveType = r.fileType;
    }
    if (renew) renewFileName(r.cardState);
    showResult(r);
    stillFormat = r.stillFormat;
    if (r.cardState == QvifSdCard::kNoCard)
        mode.setItems(kNoCardModes, kNoCardValues);
    else if (r.cardState == QvifSdCard::kUninitialised)
        mode.setItems(kInitModes, kInitValues);
    else
        mode.setItems(kReadyModes, kReadyValues);
    mode.setInitialValue(0);
    mode.selectValue(operationValue);
    saveType.selectValue(r.fileType);
    if (r.fileType == kSavePlugin || r.fileType == kSaveUpgrade) {
        QvifSdCard shown;
        shown.mask = QvifSdCard::kFileType;
        shown.fileType = chosen(saveType);
        send(shown);
    }
    fileNameField.setValue(fileName);
    const bool saving = operationValue == QvifSdCard::kSave;
    saveType.setEnabled(saving);
    fileNameField.setEnabled(saving);
    save.setEnabled(saving);
}

void MenuFile1::onDialog(int answer) {
    if (pending == kAskingInitialise) {
        pending = kNone;
        if (answer == QvtkDialog::kCancel) return dialogB.close();
        if (answer != QvtkDialog::kOk) return;
        pending = kInitialisingCard;
        QvifSdCard r = sdCardRequest(QvifSdCard::kOperation, QvifSdCard::kStartOperation);
        r.operation = QvifSdCard::kInitialise;
        send(r);
        showInDialogB(kInitialising, QvtkDialog::kProgress);
        countdown = kOperationSeconds;
        return;
    }
    if (pending != kNone && (answer == QvtkDialog::kOk || answer == QvtkDialog::kCancel)) {
        pending = kNone;
        dialogB.close();
    }
}

void MenuFile1::countDown() {
    if (countdown == 0 || --countdown != 0) return;
    showInDialogB(kTimedOut, QvtkDialog::kError);
}

class MenuFile2 : public QvtkSubmenu {
public:
    MenuFile2() : QvtkSubmenu("File2") {
        set(&sort, &format);
        sort.setInitialValue(QvifSdCard::kByName);
        put(format, kStillPng, Fill::Initial);
    }
    void valueChanged(int pos) override {
        if (pos != 0 && pos != 1) return askAgain<QvifSdCard>();
        QvifSdCard r = sdCardRequest(pos == 0 ? QvifSdCard::kSort : QvifSdCard::kStillFormat, QvifSdCard::kSettingChange);
        if (pos == 0) r.sort = stateOf(sort);
        if (pos == 1) r.stillFormat = chosen(format);
        send(r);
    }
    void show(const QvifSdCard& r) {
        sort.setValue(r.sort);
        put(format, r.stillFormat, Fill::Report);
    }

private:
    QvtkListBoxEx sort{"Sort", kSorts};
    QvtkListBoxEx format{"Format", kFormats, kFormatValues};
};

class MenuCardInformation : public QvtkSubmenu {
public:
    MenuCardInformation() : QvtkSubmenu("Card\nInformation") { set(&freeSpace); }
    void valueChanged(int) override {}
    void show(const QvifSdCard& r) {
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d", int{r.freeSpace}, int{r.capacity});
        freeSpace.setValue(text);
    }

private:
    QvtkLabel freeSpace{"Free Space(MB)", ""};
};

struct SdCardPage {
    SdCardPage() {
        page.add(file1);
        page.add(file2);
        page.add(information);
    }
    QvtkPage page{"SD Card"};
    MenuFile1 file1;
    MenuFile2 file2;
    MenuCardInformation information;
};

// ---- drawing shared by the File List and the status page ----

constexpr int kBusyIconTexture = 13;
constexpr int kFirstCellTexture = 14;
constexpr int kTextureWidth = 256;
constexpr int kTextureHeight = 128;
constexpr int kIconSide = 128;
constexpr int kPictureWidth = 142;
constexpr int kPictureHeight = 80;
constexpr double kPictureS = 0.5546875;
constexpr double kPictureT = 0.625;
constexpr char kBusyIconFile[] = "/home/app/apps/watch.bmp";
constexpr char kOpenError[] = "file open error. ";
constexpr size_t kBmpHeaderRead = 18;

using Picture = uint8_t[kTextureHeight][kTextureWidth * 3];

void textGrey(QvtkPaint& p) { dialog_paint::grey(p, 0.8); }
void boxGrey(QvtkPaint& p) { dialog_paint::grey(p, 0.2); }

uint32_t le32(const uint8_t* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }

// Opens a picture file and seeks to its pixels; null when it cannot be read
// or is shorter than its header.
std::FILE* openPicture(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    uint8_t head[kBmpHeaderRead];
    if (f && std::fread(head, 1, sizeof head, f) == sizeof head && std::fseek(f, long(le32(head + 10)), SEEK_SET) == 0)
        return f;
    if (f) std::fclose(f);
    std::fputs(kOpenError, stdout);
    return nullptr;
}

// One flag for both pages: the icon is loaded on the first paint of either.
bool busyIconLoaded = false;

void loadBusyIconTexture(Picture& buffer) {
    busyIconLoaded = true;
    std::memset(buffer, 0, sizeof buffer);
    if (std::FILE* f = openPicture(kBusyIconFile)) {
        if (std::fread(buffer, 1, size_t(kIconSide) * kIconSide * 3, f) == 0) std::fputs(kOpenError, stdout);
        std::fclose(f);
    }
    QvtkPaint& p = QvtkPaint::instance();
    p.bindTexture(kBusyIconTexture);
    p.texImage2D(kIconSide, kIconSide, 0, buffer);
}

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

// The animation of the busy icon: every 20th call the next of nine frames.
struct BusyIcon {
    int calls = 0;
    int frame = 0;
    void draw(QvtkPaint& p, double x, double y, double iconX, double iconY) {
        if (++calls % 20 == 0) frame = (frame + 1) % 9;
        const int column = frame % 3;
        const int row = frame / 3;
        const double s0 = 0.015625 + 0.328125 * column;
        const double t0 = 0.015625 + 0.328125 * (2 - row);
        p.enableTexture(true);
        p.color(1, 1, 1);
        p.bindTexture(kBusyIconTexture);
        p.drawRectangle(x, y, kPictureWidth, kPictureHeight);
        p.drawRectangle(iconX, iconY, 40, 40, s0, t0, s0 + 0.3125, t0 + 0.3125);
        p.enableTexture(false);
    }
};

void drawTexture(QvtkPaint& p, int texture, double x, double y) {
    p.enableTexture(true);
    p.color(1, 1, 1);
    p.bindTexture(texture);
    p.drawRectangle(x, y, kPictureWidth, kPictureHeight, 0, 0, kPictureS, kPictureT);
    p.enableTexture(false);
}

// ---- the File List dialog ----

constexpr char kConfirmDelete[] = "Delete File\nOK?";
constexpr char kDeleting[] = "Deleting data\nDo not turn off power until complete.";
constexpr char kLoading[] = "Loading Data\nIt may take several minutes.\nDo not turn off power until complete.";
constexpr char kIncompatible[] = "Imcompatible Frame Rate\nClip Frame Rate must match System.";
constexpr int kListRows = 15;
constexpr int kLoadableTypes = 10;  // save-type values 0-9
constexpr int kPluginSlots = 10;
constexpr uint8_t kSourceF4 = 3;
constexpr uint8_t kFileEncoder = 1;
constexpr uint8_t kTypeEncoder = 0;
constexpr uint8_t kViewEncoder = 2;

ListRequestRing ring;
LoadSdFileThread loader;

class FileListDialog : public QvtkOwnerDraw {
public:
    enum Mode { kLoadMode = 0, kDeleteMode = 3 };
    enum Pending { kNone = 0, kAskingDelete = 1, kDeletingFile = 3, kLoadingFile = 4 };
    enum ListKind { kStillsOrClips = 0, kOtherData = 1, kPlugins = 2 };

    FileListDialog() : QvtkOwnerDraw(3) { reset(); }
    bool openFileList(int newMode);
    void reset();
    void onEvent(const QvifEvent& e);
    void onSdCard(const QvifSdCard& r);
    void onDialog(int answer);
    void countDown();
    void paint() override;

    QvtkSdFileList files;
    FileListShare share;
    bool open = false;
    bool listRequested = false;
    bool shown = false;  // the page is on screen (0x3C until 0x3D)
    int mode = kLoadMode;
    int typeValue = 0;
    int typeCode = 0;
    int sortKey = 0;
    int listKind = kStillsOrClips;
    int pluginIndex = 0;
    int cursor = 0;
    int topRow = 0;
    int pending = kNone;
    int countdown = 0;

private:
    int currentTypeCode() const { return mode == kDeleteMode ? typeCode : fileTypeOfSaveType(typeValue); }
    bool indexView() const { return share.view == kThumbnailView; }
    void requestPage() {
        ring.push({kClearRequest, share.list, share.page, -1, -1, 0});
        ring.push({kNewListRequest, share.list, share.page, -1, -1, 1});
        refreshAll();
    }
    void refreshAll() { std::fill(std::begin(share.refresh), std::end(share.refresh), true); }
    void restartList() {
        const int code = currentTypeCode();
        if (code < 0) return;
        ring.restart({kNewListRequest, share.list, 0, code, sortKey, uint8_t(indexView() ? 1 : 0)});
    }
    void close();
    bool fileAtCursor(SdFileRecord& out);
    void pressF4();
    void sendOperation(uint8_t operation, uint8_t fileType, const SdFileInfo& file, bool withIndex);
    void moveCursor(int steps);
    void changeType(int steps);
    void changeView(int steps);
    void showResult(const QvifSdCard& r);
    void drawList(QvtkPaint& p);
    void drawIndex(QvtkPaint& p);
    void drawRow(QvtkPaint& p, const SdFileRecord& f, double y);
    void drawCell(QvtkPaint& p, int file, int k);

    Picture buffer = {};
    BusyIcon busy;
};

FileListDialog fileList;

bool openFileList(int mode) { return fileList.openFileList(mode); }

void FileListDialog::reset() {
    files.cleanupThumbnailImage();
    std::memset(buffer, 0, sizeof buffer);
    busy = BusyIcon{};
    busyIconLoaded = false;
    share = FileListShare{};
    share.list = &files;
    std::fill(std::begin(share.refresh), std::end(share.refresh), true);
    open = listRequested = shown = false;
    mode = kLoadMode;
    typeValue = typeCode = sortKey = 0;
    listKind = kStillsOrClips;
    pluginIndex = cursor = topRow = 0;
    pending = kNone;
    countdown = 0;
}

bool FileListDialog::openFileList(int newMode) {
    if (newMode != kLoadMode && newMode != kDeleteMode) return false;
    mode = newMode;
    typeValue = typeCode = share.view = 0;
    listKind = kStillsOrClips;
    open = true;
    AppConnection::openPage(kFileListPage);
    listRequested = false;
    share.total = 0;
    return true;
}

void FileListDialog::close() {
    share.total = 0;
    ring.push({kClearRequest, share.list, 0, -1, -1, 0});
    open = listRequested = false;
    if (shown) QvifConnection::instance().closePage();
}

bool FileListDialog::fileAtCursor(SdFileRecord& out) {
    pthread_mutex_lock(&loader.listMutex());
    const SdFileRecord* f = files.getFileInfo(cursor);
    if (f) out = *f;
    pthread_mutex_unlock(&loader.listMutex());
    return f != nullptr;
}

void FileListDialog::sendOperation(uint8_t operation, uint8_t fileType, const SdFileInfo& file, bool withIndex) {
    QvifSdCard r = sdCardRequest(QvifSdCard::kOperation | QvifSdCard::kFileType | QvifSdCard::kFile |
                                     (withIndex ? QvifSdCard::kIndex : 0u),
                                 QvifSdCard::kStartOperation);
    r.operation = operation;
    r.fileType = fileType;
    copyText(r.file.dir, file.dir, sizeof file.dir - 1);
    copyText(r.file.name, file.name, sizeof file.name - 1);
    if (withIndex) r.index = uint16_t(pluginIndex);
    send(r);
}

void FileListDialog::pressF4() {
    SdFileRecord f;
    if (share.total == 0 || !fileAtCursor(f)) return;
    if (mode == kDeleteMode) {
        showInDialogB(kConfirmDelete, QvtkDialog::kQuestion);
        pending = kAskingDelete;
        return;
    }
    pthread_mutex_lock(&loader.listMutex());
    const bool clips = files.getType() == kFileClip;
    pthread_mutex_unlock(&loader.listMutex());
    if (clips && f.frameRate != systemRecord().format) return showInDialogB(kIncompatible, QvtkDialog::kError);
    sendOperation(QvifSdCard::kLoad, uint8_t(typeValue), f.file, true);
    showInDialogB(kLoading, QvtkDialog::kProgress);
    pending = kLoadingFile;
    countdown = kOperationSeconds;
}

void FileListDialog::moveCursor(int steps) {
    const int total = share.total;
    if (total <= 0) return;
    cursor = std::clamp(cursor + steps, 0, total - 1);
    topRow = std::clamp(topRow, cursor - (kListRows - 1), cursor);
    int& page = share.page;
    const int perPage = LoadSdFileThread::kPageFiles;
    if (cursor > page + perPage - 1) {
        page = cursor - (page + perPage - 1) < 4 ? page + 4 : cursor / perPage * perPage;
        if (total > perPage && total - 1 - page < 4) page -= 4;
        if (page >= total) page = (total - 1) / perPage * perPage;
    } else if (cursor < page) {
        page = page - cursor < 4 ? page - 4 : cursor / perPage * perPage;
        page = std::max(page, 0);
    }
    if (indexView()) requestPage();
}

void FileListDialog::changeType(int steps) {
    const int oldCode = currentTypeCode();
    if (mode == kDeleteMode) {
        typeCode = std::clamp(typeCode + steps, 0, kSdFileTypes - 1);
        if (indexView()) typeCode = oldCode == kFileStill ? kFileStill : kFileClip;
    } else {
        const int before = typeValue;
        typeValue = std::clamp(typeValue + steps, 0, kLoadableTypes - 1);
        if (indexView()) typeValue = before < 2 ? std::min(typeValue, 1) : std::clamp(typeValue, 2, 3);
    }
    const int code = currentTypeCode();
    if (code == oldCode) return;
    listKind = code == kFileStill || code == kFileClip ? kStillsOrClips : code == kFilePlugin ? kPlugins : kOtherData;
    restartList();
    cursor = topRow = share.total = share.page = 0;
}

void FileListDialog::changeView(int steps) {
    if (listKind == kPlugins) {
        pluginIndex = std::clamp(pluginIndex + steps, 0, kPluginSlots - 1);
        return;
    }
    if (listKind != kStillsOrClips) return;
    const int before = share.view;
    share.view = std::clamp(share.view + steps, 0, 1);
    if (share.view == before) return;
    share.page = 0;
    if (!indexView()) return ring.push({kClearRequest, share.list, 0, -1, -1, 0});
    const int perPage = LoadSdFileThread::kPageFiles;
    share.page = cursor / perPage * perPage;
    if (share.total > perPage && share.total - 1 - share.page < 4) share.page -= 4;
    requestPage();
}

void FileListDialog::onEvent(const QvifEvent& e) {
    if (e.kind == QvifEvent::kPageOpened) shown = true;
    if (e.kind == QvifEvent::kPageClosed) {
        shown = false;
        ring.push({kClearRequest, share.list, share.page, -1, -1, 0});
    }
    const bool keysTaken = e.kind >= QvifEvent::kFunctionKey && e.kind <= QvifEvent::kEncoder;
    const bool dialogBefore = dialogB.isShown();
    if (keysTaken && !dialogBefore) {
        const uint8_t source = e.source();
        if (e.kind == QvifEvent::kFunctionKey && source == kSourceF4) pressF4();
        if (e.kind == QvifEvent::kFunctionKey && source == QvifEvent::kSourceF5 && open) close();
        if (e.kind == QvifEvent::kEncoder && source == kFileEncoder) moveCursor(e.value);
        if (e.kind == QvifEvent::kEncoder && source == kTypeEncoder) changeType(e.value);
        if (e.kind == QvifEvent::kEncoder && source == kViewEncoder) changeView(e.value);
    }
    // The key that asked a question does not also answer it.
    if (!dialogBefore && dialogB.isShown()) return;
    fileListPage.dispatchEvent(e);
}

void FileListDialog::showResult(const QvifSdCard& r) {
    if (pending == kNone || !(r.status.mask & CommandBlock::kResult)) return;
    const int16_t result = r.status.result;
    if (result == 0 && (pending == kDeletingFile || pending == kLoadingFile)) {
        dialogB.close();
        showInDialogB(kCompleted, QvtkDialog::kNotice);
        countdown = 0;
        return;
    }
    if (result < 0 && pending != kAskingDelete) {
        dialogB.close();
        showInDialogB(sdCardErrorMessage(result, SdResultPage::FileList).c_str(), QvtkDialog::kError);
        pending = kNone;
        countdown = 0;
    }
}

// The result of a load or delete is taken even when the card went and the
// dialog with it, so that its progress message does not stay.
void FileListDialog::onSdCard(const QvifSdCard& r) {
    share.cardState = r.cardState;
    showResult(r);
    if (!open) return;
    if (!listRequested) {
        listRequested = true;
        sortKey = r.sort;
        share.page = cursor = topRow = share.total = 0;
        restartList();
    }
    if (r.cardState == QvifSdCard::kNoCard) close();
}

void FileListDialog::onDialog(int answer) {
    if (pending == kAskingDelete) {
        pending = kNone;
        SdFileRecord f;
        if (answer == QvtkDialog::kCancel) return dialogB.close();
        if (answer != QvtkDialog::kOk || !fileAtCursor(f)) return;
        sendOperation(QvifSdCard::kDelete, uint8_t(firstSaveTypeOfFileType(typeCode)), f.file, false);
        showInDialogB(kDeleting, QvtkDialog::kProgress);
        pending = kDeletingFile;
        countdown = kOperationSeconds;
        return;
    }
    if ((pending != kDeletingFile && pending != kLoadingFile) || (answer != QvtkDialog::kOk && answer != QvtkDialog::kCancel))
        return;
    dialogB.close();
    if (pending == kDeletingFile) {
        listRequested = false;
        askAgain<QvifSdCard>();
    }
    pending = kNone;
}

void FileListDialog::countDown() {
    if (countdown == 0 || --countdown != 0) return;
    showInDialogB(kTimedOut, QvtkDialog::kError);
}

// ---- the File List drawing ----

constexpr const char* kFrameRates[] = {"1080/59i", "1080/50i", "1080/24PsF", "1080/23PsF",
                                       "720/59p",  "720/50p",  "480/59i",    "576/50i"};

// What a row or a cell shows of a file, within the fields' bounds.
struct FileTexts {
    FileTexts(const SdFileRecord& f, int listType) {
        copyText(name, f.file.name, sizeof f.file.name - 1);
        const bool media = listType == kFileStill || listType == kFileClip;
        key = media && f.key != 0;
        if (media) std::snprintf(count, sizeof count, "%d", int{f.frames});
        if (listType == kFileStill) std::snprintf(size, sizeof size, "%d * %d", int{f.width}, int{f.height});
        if (listType == kFileClip && f.frameRate >= 0 && f.frameRate < int(std::size(kFrameRates)))
            copyText(size, qvtable::entry(kFrameRates, f.frameRate), sizeof size - 1);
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
    if (!busyIconLoaded) loadBusyIconTexture(buffer);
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


// ---- the status page ----

constexpr char kThumbnailFolder[] = "/tmp";
constexpr int kFirstTileTexture = 9;
constexpr size_t kThumbnailFileBytes = 34320;
constexpr size_t kThumbnailFileRow = 428;
constexpr int kTileIconCountdown = 29;
constexpr uint16_t kReverseKey = 3;
constexpr int kLampOn = 3;
constexpr timespec kClipThumbnailPause{0, 80 * 1000 * 1000};
constexpr uint8_t kSourceF3 = 2;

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

enum ThumbnailFlag { kThumbnailNeeded = 0, kThumbnailWritten = 1, kThumbnailDone = 2 };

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

    int16_t tileState[kVideoMemories];
    int thumbnailFlag[kVideoMemories];
    int iconCountdown[kVideoMemories];
    ClipTimes clips[kVideoClips];
    int rate = 30;
    int outstanding = -1;  // tile id
    uint8_t lastFormat = 0;
    Picture buffer = {};
    uint8_t file[kThumbnailFileBytes] = {};
    BusyIcon busy;
};

void VMemStatus::reset() {
    select = 0;
    pageOpen = false;
    for (int k = 0; k < kVideoMemories; ++k) {
        tileState[k] = -1;
        thumbnailFlag[k] = kThumbnailDone;
        iconCountdown[k] = 0;
    }
    for (ClipTimes& c : clips) c = ClipTimes{};
    rate = 30;
    outstanding = -1;
    lastFormat = 0;
    busy = BusyIcon{};
}

void VMemStatus::update(const QvifVideoMemory& r) {
    rate = systemFrameRate();
    select = r.select;
    for (int k = 0; k < kVideoMemories; ++k) {
        const int m = kTiles[k].memory;
        const CommandBlock& c = r.command[m];
        if (state.pending[m] && (c.mask & CommandBlock::kResult) && c.result <= 0) {
            state.pending[m] = false;
            const std::string text = c.result < 0 && pageOpen ? commandErrorText(c.result, true) : std::string{};
            if (!text.empty()) {
                dialogC.close();
                dialogC.show(text.c_str(), QvtkDialog::kError);
                state.dialogCFlag = 1;
            }
        }
        const int16_t reported = int16_t(c.state);
        const int16_t before = tileState[k];
        if (reported == kIdle && (before == 4 || before == 1 || before == 6 || before == -1 || before == -2))
            thumbnailFlag[k] = kThumbnailNeeded;
        tileState[k] = reported;
    }
    for (int c = 0; c < kVideoClips; ++c) {
        const VideoMemoryTime& t = r.time[c];  // clip c is memory c
        clips[c] = {t.totalTime, t.currentTime, r.clipLength[c], r.range[c].inPoint, r.range[c].outPoint, t.key};
    }
    padLamp();
}

void VMemStatus::formatCheck(const QvifSystem& r) {
    if (!(r.mask & 1u)) {
        lastFormat = r.format;
        return;
    }
    if (r.format == lastFormat) return;
    for (int16_t& s : tileState) s = -2;
    lastFormat = r.format;
}

void VMemStatus::requestThumbnail(int tile) {
    outstanding = kTiles[tile].id;
    QvifThumbnail r;
    r.mask = QvifThumbnail::kAllBits;
    r.tileId = kTiles[tile].id;
    r.width = QvifThumbnail::kWidth;
    r.height = QvifThumbnail::kHeight;
    copyText(r.file.dir, kThumbnailFolder, sizeof r.file.dir - 1);
    std::snprintf(r.file.name, sizeof r.file.name, "thumb%d.bmp", int{r.tileId});
    r.status.mask = CommandBlock::kCommand;
    r.status.command = QvifThumbnail::kWrite;
    send(r);
    flush();
}

// A reply that comes with no request outstanding belongs to no tile.
void VMemStatus::onThumbnail(const QvifThumbnail& r) {
    if (!(r.status.mask & CommandBlock::kResult) || outstanding < 0) return;
    if (r.status.result != 0) {
        outstanding = -1;
        std::fprintf(stderr, "thumbnail ERROR : %d\n", int{r.status.result});
        return;
    }
    for (int k = 0; k < kVideoMemories; ++k)
        if (kTiles[k].id == outstanding) thumbnailFlag[k] = kThumbnailWritten;
    outstanding = -1;
}

void VMemStatus::tileStep() {
    if (outstanding >= 0) return;
    for (int k = 0; k < kVideoMemories; ++k) {
        if (thumbnailFlag[k] != kThumbnailNeeded) continue;
        if (kTiles[k].memory == kMemoryClip1 || kTiles[k].memory == kMemoryClip2) nanosleep(&kClipThumbnailPause, nullptr);
        return requestThumbnail(k);
    }
}

void VMemStatus::loadThumbnailTexture(int tile) {
    char path[32];
    std::snprintf(path, sizeof path, "%s/thumb%d.bmp", kThumbnailFolder, int{kTiles[tile].id});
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
    if (s == 1 || s == 4 || s == 6) {
        p.color(0.8, 0, 0);
        p.drawRectangle(x, y + 2, 142, 5);
    } else {
        p.color(0, 0, 0);
        p.drawRectangle(x, y + 2, 142, 5);
        if (c.total != 0) {
            const double scale = c.length - 1 > 0 ? 142.0 / (c.length - 1) : 0;
            const int a = c.in < 1 ? 0 : c.in - 1;
            const int b = c.out < 1 ? 0 : c.out - 1;
            const int cur = c.current - 1;
            const double at = x + scale * (a + cur);
            p.color(0, 0.8, 0);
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
    if (thumbnailFlag[k] == kThumbnailWritten) loadThumbnailTexture(k);
    drawTexture(p, kFirstTileTexture + k, t.pictureX, t.pictureY);
    const int16_t s = tileState[k];
    const bool quiet = s == 0 || s == 2 || s == 3 || s == 5;
    if (!quiet) iconCountdown[k] = kTileIconCountdown;
    if (quiet && iconCountdown[k] <= 0) return;
    if (quiet) --iconCountdown[k];
    busy.draw(p, t.pictureX, t.pictureY, t.iconX, t.iconY);
}

void VMemStatus::paint() {
    QvtkPaint& p = dialog_paint::pixels(*this);
    if (!busyIconLoaded) loadBusyIconTexture(buffer);
    p.fontAspect(0.8);
    for (int k = 0; k < kVideoMemories; ++k) drawTile(p, k);
    p.fontAspect(1);
    boxGrey(p);
    p.drawRectangle(10, 470, 780, 2);
    p.drawRectangle(10, 30, 780, 2);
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
    if (anyTileIn(6)) key(330, "F3:ABORT");
}

void VMemStatus::padLamp() const {
    const int m = state.selectedMemory;
    const bool lit = pageOpen && (m == kMemoryClip1 || m == kMemoryClip2) && state.reverse[m] == 1;
    QvtkMemory::instance().numpadLedCtl(kReverseKey, lit ? kLampOn : 0);
}

void VMemStatus::padKey(uint16_t key) {
    QvifVideoMemory r = videoMemoryRequest();
    const int m = state.selectedMemory;
    const int16_t s = state.memoryState[m];
    const bool clip = m == kMemoryClip1 || m == kMemoryClip2;
    if (key == kReverseKey && clip && s == kIdle) {
        VideoClipSettings c;
        c.mask = VideoClipSettings::kReverse;
        c.reverse = state.reverse[m] ? 0 : 1;
        setClipSettings(r, unsigned(m), c);
    }
    for (const SelectKey& k : kSelectKeys) {
        if (k.key != key) continue;
        r.mask |= QvifVideoMemory::kSelect;
        r.select = k.select;
    }
    for (const CommandKey& k : kCommandKeys) {
        if (k.key != key || state.pending[m]) continue;
        bool allowed = k.rule == kAlways || (k.rule == kIdleOrState3 && (s == kIdle || s == 3)) ||
                       (k.rule == kIdleClip && s == kIdle && clip);
        if (k.rule == kRecordRule) {
            if (state.recordLockState == 1) showLockNotice(dialogC, state.dialogCFlag);
            allowed = state.recordLockState == 0 && !anyMemoryIn({kRecording});
        }
        if (!allowed) continue;
        setMemoryCommand(r, unsigned(m), commandOf(k.command));
        state.pending[m] = true;
    }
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
    if (dialogC.isShown()) return statusPage.dispatchEvent(e);
    const uint8_t key = e.source();
    if (e.kind == QvifEvent::kFunctionKey && key == kSourceF3 && anyTileIn(6)) {
        QvifRestore abort = kRestoreAbort;
        QvtkRestore::instance().request(abort);
        flush();
    }
    if (e.kind == QvifEvent::kFunctionKey && key == QvifEvent::kSourceF5) QvifConnection::instance().closePage();
    if (e.kind == QvifEvent::kEncoder && e.source() == 0) {
        const int to = std::clamp(selectOfMemoryIndex(state.selectedMemory) + e.value, 0, kVideoMemories - 1);
        sendVideoMemory(0, &QvifVideoMemory::select, uint8_t(to));
        flush();
    }
    const bool handled = e.kind == QvifEvent::kFunctionKey || (e.kind == QvifEvent::kEncoder && e.source() == 0);
    if (!handled && e.kind == QvifEvent::kPadKey) padKey(uint16_t(e.code));
    if (!handled && e.kind != QvifEvent::kPadKey) padLamp();
    statusPage.dispatchEvent(e);
}

// ---- the app ----

VMEM vmem;
QvtkDefaultOwnerDraw statusDraw;
VideoMemoryPage videoMemoryPage;
SdCardPage sdCardPage;
VMemStatus vmemStatus;
VersionReport version;

template <class Record>
void forward(const Record& record) {
    statusDraw.update(record);
}

void sendAlarm() { QvtkAlarm::instance().request(QvifAlarmEvent{}); }

// The loader goes before the statics it works on.
void stopLoader() { loader.stopThread(); }

void startLoader() {
    static bool stopsAtExit = false;
    if (!loader.startThread() || stopsAtExit) return;
    std::atexit(&stopLoader);
    stopsAtExit = true;
}

}  // namespace

int VMEM::init(int, char**) {
    loader.reset();
    ring.reset();
    state = VmemState{};
    videoMemoryPage.rec2.reset();
    videoMemoryPage.memory.reset();
    vmemStatus.reset();
    sdCardPage.file1.reset();
    fileList.reset();
    dialogA.close();
    dialogB.close();
    dialogC.close();
    if (!AppConnection::connect("VMEM APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("VMEM", kVideoMemoryMenuId, kVideoMemoryPage);
    AppConnection::registerPage("SD Card", kSdCardMenuId, kSdCardPage);
    AppConnection::registerPage("File List", kFileListMenuId, kFileListPage);
    AppConnection::registerPage("VmemKey", kStatusMenuId, kStatusPage);
    videoMemoryPage.page.set(statusDraw);
    sdCardPage.page.set(statusDraw);
    fileListPage.set(fileList);
    statusPage.set(vmemStatus);
    videoMemoryPage.page.set(dialogA);
    sdCardPage.page.set(dialogB);
    fileListPage.set(dialogB);
    statusPage.set(dialogC);
    std::copy(std::begin(kVersion), std::end(kVersion), version.version);
    version.send(kVersionEntry);
    startLoader();
    AppConnection::setCallback<QvifKey>(&forward<QvifKey>);
    AppConnection::setCallback<QvifBkgd>(&forward<QvifBkgd>);
    AppConnection::setCallback<QvifTime>(&forward<QvifTime>);
    AppConnection::setCallback<QvifConfig>(&forward<QvifConfig>);
    AppConnection::setCallback<QvifBus>(&forward<QvifBus>);
    AppConnection::setCallback<QvifXptAssign>(&forward<QvifXptAssign>);
    AppConnection::setCallback<QvifUserButtonFunctionList>(&forward<QvifUserButtonFunctionList>);
    AppConnection::setCallback<QvifSystem>(&VMEM::onSystem);
    AppConnection::setCallback<QvifVideoMemory>(&VMEM::onVideoMemory);
    AppConnection::setCallback<QvifSdCard>(&VMEM::onSdCard);
    AppConnection::setCallback<QvifEvent>(&VMEM::onEvent);
    AppConnection::setCallback<QvifThumbnail>(&VMEM::onThumbnail);
    AppConnection::setCallback(&VMEM::onTimer, kTimerMs);
    dialogA.setCallback(&VMEM::onDialogA);
    dialogB.setCallback(&VMEM::onDialogB);
    dialogC.setCallback(&VMEM::onDialogC);
    if (restoreMode == 1) {
        QvifRestore restore = kRestoreAtStart;
        QvtkRestore::instance().request(restore);
        flush();
    }
    return 1;
}

void VMEM::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    askAgain<QvifVideoMemory>();
    askAgain<QvifSdCard>();
    flush();
    vmemStatus.formatCheck(record);
}

void VMEM::onVideoMemory(const QvifVideoMemory& record) {
    videoMemoryPage.show(record);
    vmemStatus.update(record);
}

void VMEM::onSdCard(const QvifSdCard& record) {
    sdCardPage.file1.update(record);
    sdCardPage.file2.show(record);
    sdCardPage.information.show(record);
    fileList.onSdCard(record);
}

void VMEM::onEvent(const QvifEvent& event) {
    switch (event.pageId) {
        case kVideoMemoryPage:
            videoMemoryPage.page.dispatchEvent(event);
            if (event.kind == QvifEvent::kPageOpened) state.videoMemoryPageOpen = true;
            if (event.kind == QvifEvent::kPageClosed) state.videoMemoryPageOpen = false;
            return;
        case kSdCardPage: return sdCardPage.page.dispatchEvent(event);
        case kFileListPage: return fileList.onEvent(event);
        case kStatusPage: return vmemStatus.onEvent(event);
        default: return;
    }
}

void VMEM::onThumbnail(const QvifThumbnail& record) { vmemStatus.onThumbnail(record); }

void VMEM::onTimer(const QvifTimerEvent&) {
    if (++state.oneSecondCounter >= kCallsPerSecond) {
        state.oneSecondCounter = 0;
        saveCountDown();
        sdCardPage.file1.countDown();
        fileList.countDown();
    }
    vmemStatus.tileStep();
    queueStep(ring, loader, fileList.share, systemRecord().format, &sendAlarm);
}

void VMEM::onDialogB(int answer) {
    sdCardPage.file1.onDialog(answer);
    fileList.onDialog(answer);
}

void VMEM::onDialogA(int) {
    if (state.dialogAFlag != 1) return;
    state.dialogAFlag = 0;
    dialogA.close();
}

void VMEM::onDialogC(int) {
    if (state.dialogCFlag != 1) return;
    state.dialogCFlag = 0;
    dialogC.close();
}
