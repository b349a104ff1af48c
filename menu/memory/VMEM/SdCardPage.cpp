// The page "SD Card": the card's operations (load, save, initialise,
// delete), the list settings and the card's free space.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AppHelpers.h"
#include "QvtkDialog.h"
#include "QvtkListBoxEx.h"
#include "QvtkPage.h"
#include "QvtkServices.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "VmemInternal.h"
#include "qvif_events.h"
#include "qvif_sd_card.h"
#include "qvif_text.h"
#include "sd_vocabulary.h"

namespace vmem {
namespace {

constexpr char kConfirmInitialise[] = "Initialize SD Card\nOK?";
constexpr char kInitialising[] = "Initializing SD Card\nDo not turn off power until complete.";
constexpr char kSaving[] = "Saving Data.\nIt may take several minutes.\nDo not turn off power until complete.";
constexpr char kNameExists[] = "File name already exists.\nUse other name.";
// There is no dot here, because startSave adds the extension itself.
constexpr char kNameCharacters[] = "!#$%&'()-@^_`{}";
constexpr size_t kNameLength = 8;
constexpr int kDefaultNames = 100;
// Held until the first report, so that update takes that report for a change.
constexpr int kNoReportYet = -1;

// A caption list has one empty entry more than its table of values; otherwise the two run in
// parallel, and both must change together.
constexpr const char* kNoCardModes[] = {"No Card", ""};
constexpr int kNoCardValues[] = {QvifSdCard::kNoOperation};
constexpr const char* kInitModes[] = {"Init", ""};
constexpr int kInitValues[] = {QvifSdCard::kInitialise};
constexpr const char* kReadyModes[] = {"Load", "Save", "Init", "Delete", ""};
constexpr int kReadyValues[] = {QvifSdCard::kLoad, QvifSdCard::kSave, QvifSdCard::kInitialise, QvifSdCard::kDelete};
constexpr const char* kSaveTypes[] = {"Still1", "Still2", "Clip1", "Clip2", "Shot", "Event", "Set Up", "All", "Log", ""};
// The values jump from 7 for "All" to 10 for "Log", so a position in the list is not a value.
constexpr int kSaveTypeValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 10};
constexpr const char* kSorts[] = {"Newest", "Oldest", "Name", ""};
constexpr const char* kFormats[] = {"bmp", "tga", "png", "jpg", "tif", "gif", ""};
// Position 2, "png", stands for value 5; the order shown and the order of the values differ.
constexpr int kFormatValues[] = {0, 2, 5, 1, 3, 4};

// The first "QV%03d" that no name of the type's folder starts with (case
// ignored); "QV001" for an empty or missing folder, "" when all are taken.
void newFileName(int typeCode, char (&out)[SdFileInfo::kNameSize]) {
    out[0] = '\0';
    // A type code outside the table must not index PATH_TABLE; it is treated like a missing
    // folder.
    DIR* dir = typeCode >= 0 && typeCode < kSdFileTypes ? opendir(QvtkSdFileList::PATH_TABLE[typeCode]) : nullptr;
    if (!dir) {
        qvif::setRecordText(out, "QV001");
        return;
    }
    // Saves of these two types are directories, the others are files. Some file systems do not
    // report an entry's type, so DT_UNKNOWN also counts as a file.
    const bool directories = typeCode == kFileAll || typeCode == kFileLog;
    std::vector<std::string> kept;
    while (const dirent* e = readdir(dir)) {
        // At most 100 matching entries are compared. startSave checks the exact name again before
        // it sends anything.
        if (int(kept.size()) >= kDefaultNames) break;
        const bool counts = directories ? e->d_type == DT_DIR : (e->d_type == DT_REG || e->d_type == DT_UNKNOWN);
        if (!counts || !QvtkSdFileList::isSearchTargetFile(e->d_name, typeCode)) continue;
        kept.emplace_back(e->d_name, strnlen(e->d_name, SdFileInfo::kNameSize - 1));
    }
    closedir(dir);
    // With "QV001.png" and "qv002" in the folder the result is "QV003". Numbers up to 100 keep the
    // name at five characters, the length compared below. If the loop runs out, out stays empty
    // and startSave refuses to save.
    for (int k = 1; k <= kDefaultNames; ++k) {
        char name[SdFileInfo::kNameSize];
        std::snprintf(name, sizeof name, "QV%03d", k);
        const bool taken = std::any_of(kept.begin(), kept.end(), [&](const std::string& s) {
            return s.size() >= 5 && strncasecmp(s.c_str(), name, 5) == 0;
        });
        if (taken) continue;
        qvif::setRecordText(out, name);
        return;
    }
}

// isalnum is undefined for negative values, hence the cast. strchr would also find the terminating
// zero, so that is excluded first.
bool isNameCharacter(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || (c != '\0' && std::strchr(kNameCharacters, c));
}

// Turns the user's choices into card requests and the card's reports into widget states. The
// pending step links the three sides: valueChanged or onDialog sets it when a dialog opens, update
// passes it to showCardResult, and onDialog decides by it what an answer means.
class MenuFile1 : public QvtkSubmenu {
public:
    // These are positions in the order of the set call in the constructor; valueChanged receives
    // them, so the two must agree.
    enum { kMode, kSaveType, kFileName, kSave };
    // A running step stays pending after it has completed, so kSavingOrNotice covers the save and
    // then its "Completed" notice.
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
    // Only the remembered state is cleared; the widgets keep what they show until the next update.
    void reset() {
        operationValue = QvifSdCard::kNoOperation;
        lastCardState = kNoReportYet;
        lastSaveType = kNoReportYet;
        stillFormat = kNoReportYet;
        fileName[0] = '\0';
        pending = kNone;
        wait.stop();
    }

    int pending = kNone;

private:
    void renewFileName(int cardState);
    void startSave();

    QvtkListBoxEx mode{"Mode", kNoItems};
    QvtkListBoxEx saveType{"Save Type", kSaveTypes, kSaveTypeValues};
    QvtkStringField fileNameField{"File Name", 1, int(kNameLength)};
    QvtkPushButton save{"Save"};
    int operationValue = QvifSdCard::kNoOperation;
    int lastCardState = kNoReportYet;
    // The type last reported by the card, not the one in the widget; folder and suggested name
    // follow it.
    int lastSaveType = kNoReportYet;
    int stillFormat = kNoReportYet;
    // The last accepted name, without its extension; empty means that nothing can be saved.
    char fileName[SdFileInfo::kNameSize] = {};
    Countdown wait;
};

// "Completed" ends a save or an initialisation; the initialise question and
// the name notice stay up whatever the card reports.
constexpr CardResultRule kResultRule{{MenuFile1::kSavingOrNotice, MenuFile1::kInitialisingCard},
                                     {MenuFile1::kAskingInitialise, MenuFile1::kNameExistsShown},
                                     SdResultPage::SdCard};

// Reads lastSaveType, so update has to store the reported type before it calls this.
void MenuFile1::renewFileName(int cardState) {
    if (cardState == QvifSdCard::kReady)
        newFileName(fileTypeOfSaveType(lastSaveType), fileName);
    else
        fileName[0] = '\0';
}

void MenuFile1::startSave() {
    const int code = fileTypeOfSaveType(lastSaveType);
    // Stops here if the save type has no file type or no name is left.
    if (code < 0 || fileName[0] == '\0') return;
    const char* extension = fileExtension(code, stillFormat);
    char name[SdFileInfo::kNameSize];
    // The name "QV001" with extension "png" becomes "QV001.png". Without an extension the name
    // goes out bare, as the format then ignores the extra argument.
    std::snprintf(name, sizeof name, *extension ? "%s.%s" : "%s", fileName, extension);
    SdFileInfo file;
    qvif::setRecordText(file.dir, QvtkSdFileList::PATH_TABLE[code]);
    qvif::setRecordText(file.name, name);
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone also counts as an existing name.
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
    showProgress(kSaving, wait);
    // Without a pending step showCardResult would ignore the result of this save.
    pending = kSavingOrNotice;
}

void MenuFile1::valueChanged(int pos) {
    switch (pos) {
        case kMode: {
            // A position outside the current list counts as 0 instead of being looked up.
            operationValue = mode.intValue() < mode.itemCount() ? mode.selectedValue() : 0;
            if (operationValue == QvifSdCard::kInitialise) {
                showInDialogB(kConfirmInitialise, QvtkDialog::kQuestion);
                pending = kAskingInitialise;
            }
            if (operationValue == QvifSdCard::kDelete || operationValue == QvifSdCard::kLoad) openFileList(operationValue);
            // The request names no field: the chosen operation stays in operationValue, and the
            // card learns of it only when the operation starts.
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
            // An empty text passes and clears the name, which makes startSave do nothing. "AB.CD"
            // is refused because of the dot.
            const bool ok = n <= kNameLength && std::all_of(text, text + n, isNameCharacter);
            if (ok) qvif::setRecordText(fileName, text);
            // Writes back the accepted name, so a refused entry is replaced by the previous one.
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

// Works in a fixed order: compare the report with the remembered state, renew the file name,
// handle a result, then refill the widgets. The comparisons need the old values, and the widgets
// need the new name and operation.
void MenuFile1::update(const QvifSdCard& r) {
    bool renew = false;
    if (r.cardState != lastCardState) {
        lastCardState = r.cardState;
        // A change of card drops the user's choice. If "Save" was selected, a newly ready card
        // starts at "Load" again, and the save fields below are disabled.
        operationValue = r.cardState == QvifSdCard::kNoCard          ? QvifSdCard::kNoOperation
                         : r.cardState == QvifSdCard::kUninitialised ? QvifSdCard::kInitialise
                                                                     : QvifSdCard::kLoad;
        renew = true;
    }
    if (r.fileType != lastSaveType) {
        // Save types that share a file type also share the folder, so the typed name survives a
        // change between them.
        renew |= fileTypeOfSaveType(r.fileType) != fileTypeOfSaveType(lastSaveType);
        lastSaveType = r.fileType;
    }
    if (renew) renewFileName(r.cardState);
    // The name just saved is now taken, so the next free one is offered, such as QV002 after
    // QV001.
    if (showCardResult(r, pending, kResultRule, wait) == CardOutcome::kCompleted) renewFileName(r.cardState);
    stillFormat = r.stillFormat;
    if (r.cardState == QvifSdCard::kNoCard)
        mode.setItems(kNoCardModes, kNoCardValues);
    else if (r.cardState == QvifSdCard::kUninitialised)
        mode.setItems(kInitModes, kInitValues);
    else
        mode.setItems(kReadyModes, kReadyValues);
    mode.setInitialValue(0);
    // The items follow the card's state, so the selection is put back from operationValue after
    // they are set.
    mode.selectValue(operationValue);
    saveType.selectValue(r.fileType);
    // For these two types the card is sent the type that the list holds, so that both sides agree.
    if (r.fileType == kSavePlugin || r.fileType == kSaveUpgrade) {
        QvifSdCard shown;
        shown.mask = QvifSdCard::kFileType;
        shown.fileType = chosen(saveType);
        send(shown);
    }
    fileNameField.setValue(fileName);
    // Type, name and button matter to a save alone, so they open only while "Save" is selected.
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
        // OK moves from the question to the running step. The dialog is not closed here, because
        // showProgress puts the progress text in it.
        pending = kInitialisingCard;
        QvifSdCard r = sdCardRequest(QvifSdCard::kOperation, QvifSdCard::kStartOperation);
        r.operation = QvifSdCard::kInitialise;
        send(r);
        showProgress(kInitialising, wait);
        return;
    }
    // Covers a running operation, its "Completed" notice and the name notice. Once pending is
    // cleared, showCardResult ignores a result that comes later.
    if (pending != kNone && (answer == QvtkDialog::kOk || answer == QvtkDialog::kCancel)) {
        pending = kNone;
        dialogB.close();
    }
}

void MenuFile1::countDown() { countDownOperation(wait); }

class MenuFile2 : public QvtkSubmenu {
public:
    MenuFile2() : QvtkSubmenu("File2") {
        set(&sort, &format);
        sort.setInitialValue(QvifSdCard::kByName);
        put(format, kStillPng, Fill::Initial);
    }
    void valueChanged(int pos) override {
        // Position 0 is the sort and 1 the format, as in the set call. The mask names only the
        // field that changed, so the other setting is not touched.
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
        // The braces refuse a narrowing conversion, so a field too wide for %d fails to compile.
        // 1200 free of 3800 shows as "1200/3800".
        std::snprintf(text, sizeof text, "%d/%d", int{r.freeSpace}, int{r.capacity});
        freeSpace.setValue(text);
    }

private:
    QvtkLabel freeSpace{"Free Space(MB)", ""};
};

// Members are built in the order of declaration, so the page and its menus exist before the
// constructor body joins them.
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

SdCardPage thePage;

}  // namespace

QvtkPage& sdCardPage() { return thePage.page; }

// Only the first menu remembers anything between reports, so it alone needs a reset.
void resetSdCardPage() { thePage.file1.reset(); }

void showSdCard(const QvifSdCard& r) {
    thePage.file1.update(r);
    thePage.file2.show(r);
    thePage.information.show(r);
}

void sdCardCountDown() { thePage.file1.countDown(); }

void onSdCardDialog(int answer) { thePage.file1.onDialog(answer); }

}  // namespace vmem
