// What the files of the video memory app share: the app's run-time state,
// its three message dialogs, the memory states, the requests every page
// builds, the SD card dialog that the SD Card page and the File List both
// use, the pictures both drawings load, and the File List dialog, which
// its logic and its drawing define in two files.
//
// Nothing outside the app's folder includes this header.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>
#include <type_traits>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "LoadSdFileThread.h"
#include "QvifConnection.h"
#include "QvtkDialog.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkPaint.h"
#include "QvtkServices.h"
#include "SharedRecords.h"
#include "qvif_events.h"
#include "qvif_format.h"
#include "qvif_sd_card.h"
#include "qvif_system.h"
#include "qvif_thumbnail.h"
#include "qvif_video_memory.h"
#include "sd_vocabulary.h"

namespace vmem {

using namespace apphelp;

constexpr int kVideoMemoryPage = 0;
constexpr int kSdCardPage = 1;
constexpr int kFileListPage = 2;
constexpr int kStatusPage = 3;

// Memory states (a memory block's `state`, read signed). The engine reports
// 0 to 6; the menus know 3, 4 and 5 by their numbers alone. The status page
// marks its tiles with two values the engine never sends.
enum MemoryState : int16_t {
    kIdle = 0,
    kRecording = 1,
    kPlaying = 2,
    kState3 = 3,
    kState4 = 4,
    kState5 = 5,
    kAbortable = 6,       // offers "F3:ABORT"
    kNotReported = -1,    // a tile before its memory's first report
    kFormatChanged = -2,  // a tile after a change of the video format
};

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
    Countdown saveWait;        // one-second steps
};
extern VmemState state;

// The Video Memory page's dialog, the SD Card page's and File List's, and
// the status page's.
extern QvtkDialog dialogA;
extern QvtkDialog dialogB;
extern QvtkDialog dialogC;

inline bool isStill(int memory) { return memory == kMemoryStill1 || memory == kMemoryStill2; }
inline bool isClip(int memory) { return memory == kMemoryClip1 || memory == kMemoryClip2; }
bool anyMemoryIn(std::initializer_list<int16_t> states);
bool selectedIn(std::initializer_list<int16_t> states);
// Busy with a command of its own: the memory takes no other.
bool selectedBusy();

int systemFrameRate();
void formatTime(char (&out)[32], int frames, int rate);

// ---- requests ----

QvifVideoMemory videoMemoryRequest();

template <class T>
void sendVideoMemory(int fieldBit, T QvifVideoMemory::* field, std::type_identity_t<T> value) {
    sendField(&QvifVideoMemory::mask, fieldBit, field, value);
}

CommandBlock commandOf(uint16_t command);
// A command to the selected memory, marked pending.
void sendCommand(uint16_t command);
void showLockNotice(QvtkDialog& dialog, int16_t& flag);

// A request of the SD card record with its status command.
QvifSdCard sdCardRequest(uint32_t mask, uint16_t command);

// ---- the Video Memory page (VideoMemoryPage.cpp) ----

QvtkPage& videoMemoryPage();
void resetVideoMemoryPage();
void showVideoMemory(const QvifVideoMemory& r);
void saveCountDown();
// A failed command's text; empty where none is shown.
std::string commandErrorText(int16_t result, bool pageOpen);

// ---- the SD Card page (SdCardPage.cpp) ----

QvtkPage& sdCardPage();
void resetSdCardPage();
void showSdCard(const QvifSdCard& r);
void sdCardCountDown();
void onSdCardDialog(int answer);

// ---- the dialog of the card operations (SdCardDialog.cpp) ----

void showInDialogB(const char* text, int style);
// The progress message of a card operation and the start of its time-out.
void showProgress(const char* text, Countdown& wait);
// One second of an operation's time-out; the time-out message at its end.
void countDownOperation(Countdown& wait);

// What the two users of dialog B call their steps: the operations whose
// success shows "Completed", the questions and notices a failure leaves
// alone, and the page whose error texts are shown. Their `pending` is 0
// while nothing is under way.
struct CardResultRule {
    int running[2];
    int waitingForAnswer[2];
    SdResultPage page;
};
enum class CardOutcome { kNone, kCompleted, kFailed };
// The result of the card's operation in dialog B: "Completed", or the
// error text (which ends `pending`); both stop the time-out.
CardOutcome showCardResult(const QvifSdCard& r, int& pending, const CardResultRule& rule, Countdown& wait);

// ---- pictures of the File List and the status page (PictureDrawing.cpp) ----

constexpr int kTextureWidth = 256;
constexpr int kTextureHeight = 128;
constexpr int kPictureWidth = 142;
constexpr int kPictureHeight = 80;

using Picture = uint8_t[kTextureHeight][kTextureWidth * 3];

void textGrey(QvtkPaint& p);
void boxGrey(QvtkPaint& p);
// Opens a picture file and seeks to its pixels; null when it cannot be read
// or is shorter than its header.
std::FILE* openPicture(const char* path);
// One flag for both pages: the icon is loaded on the first paint of either.
bool& busyIconLoaded();
void loadBusyIconTexture(Picture& buffer);
void drawKeyMarker(QvtkPaint& p, double x, double y);
void drawFunctionKey(QvtkPaint& p, int column, const char* line1, const char* line2);
void drawTexture(QvtkPaint& p, int texture, double x, double y);

// The animation of the busy icon: every 20th call the next of nine frames.
struct BusyIcon {
    int calls = 0;
    int frame = 0;
    void draw(QvtkPaint& p, double x, double y, double iconX, double iconY);
};

// ---- the File List dialog (FileList.cpp, drawn in FileListDraw.cpp) ----

extern ListRequestRing ring;
extern LoadSdFileThread loader;
extern QvtkPage fileListPage;

constexpr int kListRows = 15;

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
    Countdown wait;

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
    void drawList(QvtkPaint& p);
    void drawIndex(QvtkPaint& p);
    void drawRow(QvtkPaint& p, const SdFileRecord& f, double y);
    void drawCell(QvtkPaint& p, int file, int k);

    Picture buffer = {};
    BusyIcon busy;
};

extern FileListDialog fileList;

bool openFileList(int mode);

// ---- the status page (StatusPage.cpp) ----

extern QvtkPage statusPage;

QvtkOwnerDraw& statusDrawing();
void resetStatusPage();
void showStatus(const QvifVideoMemory& r);
void statusFormatCheck(const QvifSystem& r);
void onStatusThumbnail(const QvifThumbnail& r);
void statusTileStep();
void onStatusEvent(const QvifEvent& e);

}  // namespace vmem
