// The File List dialog: the card's files of one type, chosen with the
// encoders, loaded or deleted with F4. Its drawing is FileListDraw.cpp.
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "LoadSdFileThread.h"
#include "QvifConnection.h"
#include "QvtkDialog.h"
#include "QvtkPage.h"
#include "QvtkServices.h"
#include "SharedRecords.h"
#include "VmemInternal.h"
#include "qvif_events.h"
#include "qvif_sd_card.h"
#include "qvif_text.h"
#include "sd_vocabulary.h"

namespace vmem {

// The loader goes before the statics it works on.
ListRequestRing ring;
LoadSdFileThread loader;
FileListDialog fileList;

bool openFileList(int mode) { return fileList.openFileList(mode); }

namespace {

constexpr char kConfirmDelete[] = "Delete File\nOK?";
constexpr char kDeleting[] = "Deleting data\nDo not turn off power until complete.";
constexpr char kLoading[] = "Loading Data\nIt may take several minutes.\nDo not turn off power until complete.";
constexpr char kIncompatible[] = "Imcompatible Frame Rate\nClip Frame Rate must match System.";
constexpr int kLoadableTypes = 10;  // save-type values 0-9
constexpr int kPluginSlots = 10;
constexpr uint8_t kSourceF4 = 3;
constexpr uint8_t kFileEncoder = 1;
constexpr uint8_t kTypeEncoder = 0;
constexpr uint8_t kViewEncoder = 2;

// "Completed" ends a delete or a load; the delete question stays up
// whatever the card reports.
constexpr CardResultRule kResultRule{{FileListDialog::kDeletingFile, FileListDialog::kLoadingFile},
                                     {FileListDialog::kAskingDelete, FileListDialog::kAskingDelete},
                                     SdResultPage::FileList};

}  // namespace

void FileListDialog::reset() {
    files.cleanupThumbnailImage();
    std::memset(buffer, 0, sizeof buffer);
    busy = BusyIcon{};
    busyIconLoaded() = false;
    share = FileListShare{};
    share.list = &files;
    std::fill(std::begin(share.refresh), std::end(share.refresh), true);
    open = listRequested = shown = false;
    mode = kLoadMode;
    typeValue = typeCode = sortKey = 0;
    listKind = kStillsOrClips;
    pluginIndex = cursor = topRow = 0;
    pending = kNone;
    wait.stop();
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
    qvif::setRecordText(r.file.dir, qvif::recordText(file.dir));
    qvif::setRecordText(r.file.name, qvif::recordText(file.name));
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
    showProgress(kLoading, wait);
    pending = kLoadingFile;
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

// The result of a load or delete is taken even when the card went and the
// dialog with it, so that its progress message does not stay.
void FileListDialog::onSdCard(const QvifSdCard& r) {
    share.cardState = r.cardState;
    showCardResult(r, pending, kResultRule, wait);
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
        showProgress(kDeleting, wait);
        pending = kDeletingFile;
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

void FileListDialog::countDown() { countDownOperation(wait); }

}  // namespace vmem
