// The page "SD Card" and the File List on a card folder made by the test:
// the requests, the default file name, save, load, delete and initialise
// carried out by the engine inside the folder, every result and the
// time-outs, and names that would leave the folder.
#include "VmemFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "CardFolder.h"
#include "QvtkDialog.h"
#include "qvif_system.h"

namespace {

using namespace vmem_test;

// Positions of the submenus on the page, as menu() and submenus().at() take them.
enum SdMenu { kFile1, kFile2, kCardInformation };
// Positions of the items in the first submenu.
enum File1 { kMode, kSaveType, kFileName, kSave };

constexpr char kCompleted[] = "Completed";
constexpr char kTimedOut[] = "Time Out Error\n(ErrNo=-01900)";
constexpr uint16_t kSdKind = QvifSdCard::wireKind;

// Uses lstat so that a symbolic link counts as itself. With stat a link would be judged by its
// target, and the link test could not tell whether the link was still on the card.
bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

class SdCard : public Vmem {
protected:
    // State 2 is a ready card, which most operations need. Tests of another state set it again
    // themselves.
    void SetUp() override {
        Vmem::SetUp();
        ASSERT_TRUE(harness.console("set QvifSdCard.cardState 2"));
    }
    QvtkPage& sdCard() { return open(kSdCardMenuId); }
    QvtkSubmenu& file1(QvtkPage& page) { return menu(page, kFile1); }
    // Mode turned to the item and confirmed with F4.
    void chooseMode(QvtkPage& page, int steps) {
        // Steps count from the item shown, which is "Load" on a ready card: 1 is Save, 2 is Init,
        // 3 is Delete. Confirming Init brings up its question, and confirming Delete leads to the
        // File List.
        sentBy([&] {
            ASSERT_TRUE(probe::change(page, file1(page), kMode, steps));
            probe::answerConfirmation(page, true);
        });
    }
    // The value is the item's position in the list, which is not always the type number sent to
    // the engine.
    void chooseSaveType(QvtkPage& page, int value) {
        sentBy([&] { setAndTell(file1(page), kSaveType, value); });
    }
    void enterName(QvtkPage& page, const char* name) { setAndTell(file1(page), kFileName, name); }
    std::string shownName(QvtkPage& page) { return *probe::text(file1(page), kFileName); }
    // The File List shown, its list loaded by the loader thread.
    QvtkDrawing loadedList() {
        // The loader thread fills the list later, so this waits for a header with a count other
        // than zero. The folder therefore has to hold at least one file.
        return listShownWhen([](const std::string& header) { return header != "TOTAL:   0FILES"; });
    }

    // Every test gets a new fixture and with it a new folder. As a member it exists before SetUp
    // runs.
    CardFolder card;
};

// ---- the page ----

struct ModeCase {
    const char* name;
    int cardState;
    std::vector<std::string> items;
    std::string shown;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// The card state decides which modes are offered, and the first of them is shown.
const ModeCase kModes[] = {
    {"NoCard", 0, {"No Card"}, "No Card"},
    {"Uninitialised", 1, {"Init"}, "Init"},
    {"Ready", 2, {"Load", "Save", "Init", "Delete"}, "Load"},
};

class SdModes : public SdCard, public testing::WithParamInterface<ModeCase> {};

TEST_P(SdModes, ModeItemsFollowTheCardState) {
    QvtkPage& page = sdCard();
    // The state changes while the page is already open, so the items must be rebuilt from the
    // report and not just on opening.
    ASSERT_TRUE(harness.console("set QvifSdCard.cardState " + std::to_string(GetParam().cardState)));
    EXPECT_EQ(itemsOf(file1(page), kMode), GetParam().items);
    EXPECT_EQ(probe::text(file1(page), kMode), GetParam().shown);
    // These items are disabled for a ready card too, because Mode then shows "Load", and they
    // serve saving.
    for (int pos : {kSaveType, kFileName, kSave}) EXPECT_FALSE(probe::enabled(file1(page), pos));
    EXPECT_TRUE(probe::enabled(file1(page), kMode));
}

INSTANTIATE_TEST_SUITE_P(Table, SdModes, testing::ValuesIn(kModes), CaseName());

class SdCardBeforeAnyReport : public BeforeAnyReport {};

TEST_F(SdCardBeforeAnyReport, ModeHasNoItemsAndSaveIsDisabled) {
    // The page is opened by an event delivered by hand, so that it has to draw itself with no card
    // record received.
    QvifEvent opened;
    opened.kind = QvifEvent::kPageOpened;
    opened.pageId = pageIdOf(harness, kSdCardMenuId).value_or(0xff);
    deliverAlone(opened);
    ASSERT_NE(QvtkPage::shown(), nullptr);
    QvtkPage& page = *QvtkPage::shown();
    // Without a card state the page cannot choose a list of modes, so it shows none, while the
    // other settings already have their defaults.
    EXPECT_TRUE(itemsOf(*page.submenus().at(kFile1), kMode).empty());
    for (int pos : {kSaveType, kFileName, kSave}) EXPECT_FALSE(probe::enabled(*page.submenus().at(kFile1), pos));
    EXPECT_EQ(probe::text(*page.submenus().at(kFile1), kSaveType), "All");
    EXPECT_EQ(probe::text(*page.submenus().at(kFile2), 0), "Name");
    EXPECT_EQ(probe::text(*page.submenus().at(kFile2), 1), "png");
}

// The record the page sends for one change. Command 0 marks a setting change, 1 starts an
// operation.
QvifSdCard sdField(uint32_t mask, uint16_t command = 0) {
    QvifSdCard r;
    r.mask = mask;
    r.status.mask = CommandBlock::kCommand;
    r.status.command = command;
    return r;
}

// Item positions and wire values differ: item 8 of "Save Type" is sent as type 10, and item 1 of
// "Format" as 2. Rows with nullptr expect that nothing is sent.
const RequestCase kSdRequests[] = {
    {"SaveTypeShot", kFile1, kSaveType, Action::SetAndCall, 4,
     [] { auto r = sdField(QvifSdCard::kFileType); r.fileType = 4; return bytesOf(r); }, kSdKind},
    {"SaveTypeLog", kFile1, kSaveType, Action::SetAndCall, 8,
     [] { auto r = sdField(QvifSdCard::kFileType); r.fileType = 10; return bytesOf(r); }, kSdKind},
    {"FileNameSendsNothing", kFile1, kFileName, Action::Call, 0, nullptr, kSdKind},
    {"SortNewest", kFile2, 0, Action::Turn, -2, [] { auto r = sdField(QvifSdCard::kSort); r.sort = 0; return bytesOf(r); }, kSdKind},
    {"FormatTga", kFile2, 1, Action::SetAndCall, 1,
     [] { auto r = sdField(QvifSdCard::kStillFormat); r.stillFormat = 2; return bytesOf(r); }, kSdKind},
    {"CardInformationSendsNothing", kCardInformation, 0, Action::Call, 0, nullptr, kSdKind},
};

class SdRequests : public SdCard, public testing::WithParamInterface<RequestCase> {};

TEST_P(SdRequests, OneRequestPerChange) {
    expectRequestOf(sdCard(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, SdRequests, testing::ValuesIn(kSdRequests), CaseName());

TEST_F(SdCard, AModeChangeAsksForTheRecordWithASettingChange) {
    QvtkPage& page = sdCard();
    const auto sent = sentBy([&] {
        ASSERT_TRUE(probe::change(page, file1(page), kMode, 1));
        probe::answerConfirmation(page, true);
    });
    ASSERT_EQ(sent.size(), 1u);
    // The mask is empty: the chosen mode stays on the page and reaches the engine as an operation
    // only when one is started.
    EXPECT_EQ(sent[0].bytes, bytesOf(sdField(0)));
    // Save was disabled under "Load"; turning one step to "Save" enables it.
    EXPECT_TRUE(probe::enabled(file1(page), kSave));
    // The engine answers a setting change without a result.
    EXPECT_EQ(harness.stored<QvifSdCard>().status.result, 1);
}

TEST_F(SdCard, AReportedTypeTheListLacksShowsStill1AndSendsIt) {
    QvtkPage& page = sdCard();
    QvifSdCard r = harness.stored<QvifSdCard>();
    r.mask = QvifSdCard::kAllBits;
    // No item of "Save Type" stands for type 9, so the page has nothing to show for it.
    r.fileType = 9;
    const auto sent = sentBy([&] { harness.deliverOnly(r); });
    EXPECT_EQ(probe::text(file1(page), kSaveType), "Still1");
    ASSERT_EQ(sent.size(), 1u);
    // The correction sets the engine back to type 0, which matches "Still1" on the page. Its
    // status block stays at the defaults, unlike that of a change made by the operator.
    QvifSdCard want;
    want.mask = QvifSdCard::kFileType;
    want.fileType = 0;
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
}

TEST_F(SdCard, TheFreeSpaceLabelShowsFreeAndCapacity) {
    QvtkPage& page = sdCard();
    ASSERT_TRUE(harness.console("set QvifSdCard.freeSpace 1234"));
    ASSERT_TRUE(harness.console("set QvifSdCard.capacity 7600"));
    EXPECT_EQ(probe::text(menu(page, kCardInformation), 0), "1234/7600");
}

// ---- the file name ----

struct NameCase {
    const char* name;
    const char* entered;
    // True when the entry is accepted; otherwise the former name stays.
    bool kept;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// Point, slash and blank are refused. "%s%n" is accepted and must come back unchanged, so the name
// may not be used as a format string.
const NameCase kNames[] = {
    {"Letters", "Clip9", true},           {"Specials", "A!B#$%&'", true},
    {"More", "()-@^_`{", true},           {"Point", "AB.C", false},
    {"Slash", "a/b", false},              {"Blank", "A B", false},
    {"Percent", "%s%n", true},
};

class FileNames : public SdCard, public testing::WithParamInterface<NameCase> {};

TEST_P(FileNames, OnlyLettersDigitsAndTheAllowedSigns) {
    QvtkPage& page = sdCard();
    // A valid name goes in first, so a refused entry shows up as "KEEP" still standing.
    enterName(page, "KEEP");
    enterName(page, GetParam().entered);
    EXPECT_EQ(shownName(page), GetParam().kept ? GetParam().entered : "KEEP");
}

INSTANTIATE_TEST_SUITE_P(Table, FileNames, testing::ValuesIn(kNames), CaseName());

TEST_F(SdCard, TheDefaultNameIsTheFirstFreeQvNumberOfTheTypesFolder) {
    card.file(1, "qv001.clp");
    card.file(1, "QV002.clp");
    card.file(1, "QV004.txt");  // not a clip: it does not count
    QvtkPage& page = sdCard();
    // Type 2 saves clips. Numbers 1 and 2 are taken, the first by a lower-case name, so case does
    // not matter and 3 is the first free one.
    chooseSaveType(page, 2);
    EXPECT_EQ(shownName(page), "QV003");
    // Type 4 has another folder, which is empty, so counting begins at 1 again.
    chooseSaveType(page, 4);
    EXPECT_EQ(shownName(page), "QV001");
    // Without a card there is no folder to count in, and the name is cleared.
    ASSERT_TRUE(harness.console("set QvifSdCard.cardState 0"));
    EXPECT_EQ(shownName(page), "");
}

// ---- save ----

struct SaveCase {
    const char* name;
    int saveType;       // item of "Save Type"
    int formatItem;     // item of "Format"
    const char* file;   // what the card then holds
    // The card folder the type is saved to, as CardFolder numbers them. Items 0 and 1 share folder
    // 0, and item 3 goes to folder 1.
    int code;
    bool folder;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

// The extension follows "Format" for stills and the type for the others. "All" writes a folder, so
// its name has no extension.
const SaveCase kSaves[] = {
    {"StillGif", 1, 5, "QV001.gif", 0, false},
    {"StillBmp", 0, 0, "QV001.bmp", 0, false},
    {"Clip", 3, 0, "QV001.clp", 1, false},
    {"Event", 5, 0, "QV001.e73", 3, false},
    {"AllIsAFolder", 7, 0, "QV001", 5, true},
};

class Saves : public SdCard, public testing::WithParamInterface<SaveCase> {};

TEST_P(Saves, TheEngineWritesTheNamedFileInTheTypesFolder) {
    const SaveCase& c = GetParam();
    QvtkPage& page = sdCard();
    // The page starts at "png", item 2, and the change is relative: item 5 needs +3, item 0 needs
    // -2.
    sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kFile2), 1, c.formatItem - 2)); });
    // This has to precede the press below, because Save is disabled while Mode shows "Load".
    chooseMode(page, 1);  // Save
    chooseSaveType(page, c.saveType);
    const auto sent = sentBy([&] { ASSERT_TRUE(probe::press(page, file1(page), kSave)); });
    const auto requests = harness.requestsOf<QvifSdCard>();
    // One request, although the mode change has already sent its own: requestsOf looks only at the
    // last sentBy.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mask, QvifSdCard::kOperation | QvifSdCard::kFileType | QvifSdCard::kFile);
    EXPECT_EQ(requests[0].operation, QvifSdCard::kSave);
    // The request carries the full path of the folder, and the name with its extension, which the
    // operator never types.
    EXPECT_STREQ(requests[0].file.dir, card.folder(c.code).c_str());
    EXPECT_STREQ(requests[0].file.name, c.file);
    EXPECT_EQ(requests[0].status.command, QvifSdCard::kStartOperation);
    EXPECT_EQ(probe::dialogText(page), kCompleted);
    const std::string path = card.path(c.code, c.file);
    EXPECT_TRUE(c.folder ? std::filesystem::is_directory(path) : std::filesystem::is_regular_file(path)) << path;
    // Completed: the next free name.
    EXPECT_EQ(shownName(page), "QV002");
    answer(page, QvtkDialog::kOk);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, Saves, testing::ValuesIn(kSaves), CaseName());

TEST_F(SdCard, SavingANameThatExistsShowsTheNoticeAndSendsNothing) {
    card.file(2, "QV001.s73");
    QvtkPage& page = sdCard();
    chooseMode(page, 1);
    chooseSaveType(page, 4);
    // The default would be QV002 here, since QV001 is taken, so the clash has to be entered by
    // hand.
    enterName(page, "QV001");
    // The page finds the file itself and refuses before the engine is asked.
    EXPECT_TRUE(sentBy([&] { ASSERT_TRUE(probe::press(page, file1(page), kSave)); }).empty());
    EXPECT_EQ(probe::dialogText(page), "File name already exists.\nUse other name.");
    // A result of another operation does not turn the notice into "Completed".
    ASSERT_TRUE(harness.console("answer QvifSdCard 0"));
    EXPECT_EQ(probe::dialogText(page), "File name already exists.\nUse other name.");
    answer(page, QvtkDialog::kOk);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

TEST_F(SdCard, SaveRefusesAnEmptyName) {
    QvtkPage& page = sdCard();
    // Takes QV001 to QV100 in the folder of type 6. The search for a free number then finds none
    // and leaves the name empty.
    for (int k = 1; k <= 100; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "QV%03d.u73", k);
        card.file(4, name);
    }
    chooseMode(page, 1);
    chooseSaveType(page, 6);
    EXPECT_EQ(shownName(page), "");
    // The press is accepted but has no effect: no request, and no dialog to explain it.
    EXPECT_TRUE(sentBy([&] { ASSERT_TRUE(probe::press(page, file1(page), kSave)); }).empty());
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

// ---- results ----

struct SdResultCase {
    const char* name;
    int16_t result;
    const char* text;
};

void PrintTo(const SdResultCase& c, std::ostream* os) { *os << c.name; }

// Codes with a text of their own show it, the rest fall back to the general line. -1010 has no
// text on this page and so reads Error Code(-01010:13).
const SdResultCase kSdResults[] = {
    {"Busy", -1, "Please wait for previous process\nto complete.\n(ErrNo=-00001)"},
    {"InvalidRequest", -100, "Invalid Request\n(ErrNo=-00100)"},
    {"InvalidType", -200, "Invalid File Type\n(ErrNo=-00200)"},
    {"IndexInUseIsNotThisPagesText", -1010, "Error Code(-01010:13)"},
    {"SavingError", -1100, "Data Saving Error\n(ErrNo=-01100)"},
    {"WriteProtected", -1110, "SD Card is Write Protected.\n(ErrNo=-01110)"},
    {"CapacityCheck", -1120, "SD Card Capacity Check Error\n(ErrNo=-01120)"},
    {"Insufficient", -1130, "Insufficient Capacity on SD Card\n(ErrNo=-01130)"},
    {"CardSaving", -1500, "Saving Error on SD Card\n(ErrNo=-01500)"},
    {"Conflict", -1600, "System Conflict Error\nPlease Cancel Event or Shot Memory\nand Try Again.\n(ErrNo=-01600)"},
    {"Other", -7, "Error Code(-00007:13)"},
};

class SdResults : public SdCard, public testing::WithParamInterface<SdResultCase> {};

TEST_P(SdResults, ASaveEndsWithTheResultsText) {
    QvtkPage& page = sdCard();
    chooseMode(page, 1);
    chooseSaveType(page, 4);
    // Set before the press, so that the engine answers this save with the failure instead of
    // carrying it out.
    ASSERT_TRUE(harness.console("cmdresult QvifSdCard " + std::to_string(GetParam().result)));
    sentBy([&] { ASSERT_TRUE(probe::press(page, file1(page), kSave)); });
    EXPECT_EQ(probe::dialogText(page), GetParam().text);
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kError);
    // A failed save leaves no file behind under the requested name.
    EXPECT_FALSE(exists(card.path(2, "QV001.s73")));
    // The engine logs the dialog's text on a single line, so line breaks become blanks: "Data
    // Saving Error (ErrNo=-01100)".
    std::string line = GetParam().text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    EXPECT_NE(harness.engineLog().find("qvengine: SD card save of \"QV001.s73\" in \"" + card.folder(2) + "\" failed: " + line +
                                       "\n"),
              std::string::npos)
        << harness.engineLog();
    // The countdown stopped with the result.
    timerCalls(1320 * 21);
    // A full 1320 seconds of timer calls have passed, and the error has not been replaced by the
    // time-out text.
    EXPECT_EQ(probe::dialogText(page), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, SdResults, testing::ValuesIn(kSdResults), CaseName());

TEST_F(SdCard, ASaveWithoutAnswerTimesOutAfter1320Seconds) {
    QvtkPage& page = sdCard();
    chooseMode(page, 1);
    chooseSaveType(page, 4);
    // Holds the answer back for longer than the test runs, so that only the page's own countdown
    // can end the save.
    ASSERT_TRUE(harness.console("cmdresult QvifSdCard 0 1000000000"));
    sentBy([&] { ASSERT_TRUE(probe::press(page, file1(page), kSave)); });
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kProgress);
    // 21 timer calls make one second. 1319 * 21 = 27699 calls leave exactly one second of the
    // countdown.
    timerCalls(1319 * 21);
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kProgress);
    timerCalls(21);
    EXPECT_EQ(probe::dialogText(page), kTimedOut);
    answer(page, QvtkDialog::kOk);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
    // Runs well past a second full countdown, to show that it does not start over after the error
    // was answered.
    timerCalls(2000 * 21);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

// ---- initialise ----

TEST_F(SdCard, InitialiseAsksFirstAndEmptiesTheCard) {
    card.file(0, "OLD.bmp");
    // A folder that does not belong to the card's set must go, and folder 8, which does belong and
    // is removed here, must be made again.
    std::filesystem::create_directory(card.root() + "/SAVED");
    std::filesystem::remove_all(card.folder(8));
    QvtkPage& page = sdCard();
    chooseMode(page, 2);
    EXPECT_EQ(probe::dialogText(page), "Initialize SD Card\nOK?");
    // Cancel must leave both the engine and the files alone.
    EXPECT_TRUE(sentBy([&] { answer(page, QvtkDialog::kCancel); }).empty());
    EXPECT_EQ(probe::shownDialog(page), nullptr);
    EXPECT_TRUE(exists(card.path(0, "OLD.bmp")));
    sentBy([&] {
        // Sets the item directly, without the turn and confirmation of chooseMode. Choosing Init
        // after a cancel has to ask the question anew.
        setAndTell(file1(page), kMode, 2);  // "Init" chosen again
    });
    const auto sent = sentBy([&] { answer(page, QvtkDialog::kOk); });
    ASSERT_EQ(harness.requestsOf<QvifSdCard>().size(), 1u);
    EXPECT_EQ(harness.requestsOf<QvifSdCard>()[0].operation, QvifSdCard::kInitialise);
    EXPECT_EQ(probe::dialogText(page), kCompleted);
    EXPECT_FALSE(exists(card.path(0, "OLD.bmp")));
    EXPECT_FALSE(exists(card.root() + "/SAVED"));
    // The engine created the missing folder, so initialising does more than delete.
    EXPECT_TRUE(std::filesystem::is_directory(card.folder(8)));
}

// A card that must be initialised offers "Init" alone; the operator starts
// it with F3 on "Mode" and answers the question with F4.
TEST_F(SdCard, F3OnTheInitOnlyModeAsksAndInitialisesTheCard) {
    card.file(0, "OLD.bmp");
    // With a single item Mode cannot be turned, so the usual way of choosing and confirming is not
    // open.
    ASSERT_TRUE(harness.console("set QvifSdCard.cardState 1"));
    QvtkPage& page = sdCard();
    // F4 on its own must not start anything; it only counts as the answer once F3 has raised the
    // question.
    EXPECT_TRUE(sentBy([&] { ASSERT_TRUE(harness.functionKey(4)); }).empty());
    EXPECT_EQ(probe::shownDialog(page), nullptr);
    sentBy([&] { ASSERT_TRUE(harness.functionKey(3)); });
    EXPECT_EQ(probe::dialogText(page), "Initialize SD Card\nOK?");
    EXPECT_TRUE(exists(card.path(0, "OLD.bmp")));
    sentBy([&] { ASSERT_TRUE(harness.functionKey(4)); });
    ASSERT_EQ(harness.requestsOf<QvifSdCard>().size(), 1u);
    EXPECT_EQ(harness.requestsOf<QvifSdCard>()[0].operation, QvifSdCard::kInitialise);
    EXPECT_EQ(probe::dialogText(page), kCompleted);
    EXPECT_FALSE(exists(card.path(0, "OLD.bmp")));
    // The card is ready after initialising, and the open page offers all four modes without being
    // opened again.
    EXPECT_EQ(itemsOf(file1(page), kMode), (std::vector<std::string>{"Load", "Save", "Init", "Delete"}));
}

// On a ready card "Mode" keeps its confirmation: F3 asks nothing.
TEST_F(SdCard, F3OnTheModeOfAReadyCardAsksNothing) {
    QvtkPage& page = sdCard();
    // F3 starts something only when "Init" is the sole item, so it must neither ask nor send here.
    EXPECT_TRUE(sentBy([&] { ASSERT_TRUE(harness.functionKey(3)); }).empty());
    EXPECT_EQ(probe::shownDialog(page), nullptr);
    EXPECT_EQ(probe::text(file1(page), kMode), "Load");
}

// ---- what a failure leaves alone ----

// A question waiting for the operator, and the notice of a save that was
// never sent, stay up through an error the card reports meanwhile; the
// answer still does what it asked.
enum class Asked { kInitialise, kNameExists, kDeleteFile };

// One dialog, the error that arrives while it is up, and what the operator's OK leads to.
struct SparedCase {
    const char* name;
    Asked asked;
    int16_t result;
    const char* text;
    int style;
    const char* afterOk;  // null: no dialog
};

void PrintTo(const SparedCase& c, std::ostream* os) { *os << c.name; }

// Each dialog meets two different errors. OK on a question still runs the operation to
// "Completed", while OK on the notice just closes it.
const SparedCase kSpared[] = {
    {"InitialiseQuestionBusy", Asked::kInitialise, -1, "Initialize SD Card\nOK?", QvtkDialog::kQuestion, kCompleted},
    {"InitialiseQuestionSavingError", Asked::kInitialise, -1100, "Initialize SD Card\nOK?", QvtkDialog::kQuestion,
     kCompleted},
    {"NameNoticeBusy", Asked::kNameExists, -1, "File name already exists.\nUse other name.", QvtkDialog::kNotice,
     nullptr},
    {"NameNoticeConflict", Asked::kNameExists, -1600, "File name already exists.\nUse other name.",
     QvtkDialog::kNotice, nullptr},
    {"DeleteQuestionBusy", Asked::kDeleteFile, -1, "Delete File\nOK?", QvtkDialog::kQuestion, kCompleted},
    {"DeleteQuestionDeletingError", Asked::kDeleteFile, -1300, "Delete File\nOK?", QvtkDialog::kQuestion, kCompleted},
};

class SparedDialogs : public SdCard, public testing::WithParamInterface<SparedCase> {
protected:
    // Brings up the dialog in question through the page, as the operator would, and leaves it
    // unanswered.
    void ask(QvtkPage& page, Asked asked) {
        switch (asked) {
            case Asked::kInitialise:
                return chooseMode(page, 2);
            case Asked::kNameExists:
                // The file has to be on the card before the save is pressed, because the page
                // looks for it then.
                card.file(2, "QV001.s73");
                chooseMode(page, 1);
                chooseSaveType(page, 4);
                enterName(page, "QV001");
                sentBy([&] { ASSERT_TRUE(probe::press(page, file1(page), kSave)); });
                return;
            case Asked::kDeleteFile:
                card.bmp("GONE.bmp", 4, 4, 1, 1, 1);
                chooseMode(page, 3);
                // The list arrives from another thread. F4 has to wait for it, or there would be
                // no file selected to ask about.
                loadedList();
                sentBy([&] { ASSERT_TRUE(harness.functionKey(4)); });
                return;
        }
    }
};

TEST_P(SparedDialogs, StayThroughAnErrorAndStillTakeTheAnswer) {
    const SparedCase& c = GetParam();
    QvtkPage& sd = sdCard();
    ASSERT_NO_FATAL_FAILURE(ask(sd, c.asked));
    // For a delete the File List is in front and holds the dialog, so the page opened first cannot
    // be used for the checks.
    QvtkPage& shown = *QvtkPage::shown();
    ASSERT_EQ(probe::dialogText(shown), c.text);
    // An error with no operation of this page running: the dialog up now is not a progress
    // message, so the result must not replace it.
    ASSERT_TRUE(harness.console("answer QvifSdCard " + std::to_string(c.result)));
    EXPECT_EQ(probe::dialogText(shown), c.text);
    EXPECT_EQ(probe::dialogStyle(shown), c.style);
    answer(shown, QvtkDialog::kOk);
    if (c.afterOk) {
        EXPECT_EQ(probe::dialogText(shown), c.afterOk);
    } else {
        EXPECT_EQ(probe::shownDialog(shown), nullptr);
    }
    // "Completed" alone would not prove it, so the file itself is checked.
    if (c.asked == Asked::kDeleteFile) {
        EXPECT_FALSE(exists(card.path(0, "GONE.bmp")));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SparedDialogs, testing::ValuesIn(kSpared), CaseName());

// ---- the engine keeps inside the card ----

struct UnsafeCase {
    const char* name;
    uint8_t operation;
    const char* dir;  // relative to the card; "-" the real one
    const char* file;
};

void PrintTo(const UnsafeCase& c, std::ostream* os) { *os << c.name; }

// Operation 0 loads, 1 saves and 3 deletes. The names try a step up, a leading point, a slash, a
// folder beside the card and a hidden file. SaveOtherFolder has a plain name, but "CLIP" does not
// fit the still type sent with it.
const UnsafeCase kUnsafe[] = {
    {"LoadDotDot", 0, "STILL", "../x.bmp"},
    {"SaveDotDot", 1, "STILL", "..bmp"},
    {"DeleteSlash", 3, "STILL", "a/b.bmp"},
    {"DeleteOutsideFolder", 3, "../outside", "VICTIM.bmp"},
    {"SaveOtherFolder", 1, "CLIP", "QV009.bmp"},
    {"DeleteHidden", 3, "STILL", ".hidden"},
};

class UnsafeNames : public SdCard, public testing::WithParamInterface<UnsafeCase> {};

TEST_P(UnsafeNames, AreRefusedAndTouchNothing) {
    const UnsafeCase& c = GetParam();
    // A real folder next to the card with a real file in it, so a request that got through would
    // have something to destroy.
    const std::string outside = card.root() + "-outside";
    std::filesystem::create_directory(outside);
    std::ofstream(outside + "/VICTIM.bmp") << "keep";
    card.file(0, ".hidden");
    QvifSdCard r = sdField(QvifSdCard::kOperation | QvifSdCard::kFileType | QvifSdCard::kFile, 1);
    r.operation = c.operation;
    r.fileType = 0;
    // The marker "../outside" is turned into a path that goes up from the card and into that
    // folder. It does exist, so the refusal cannot come from a missing path.
    const std::string dir = std::string(c.dir) == "../outside" ? card.root() + "/../" +
                                                                     std::filesystem::path(outside).filename().string()
                                                               : card.root() + "/" + c.dir;
    std::snprintf(r.file.dir, sizeof r.file.dir, "%s", dir.c_str());
    std::snprintf(r.file.name, sizeof r.file.name, "%s", c.file);
    // Goes straight to the engine, past the page and its check of names, because the engine has to
    // refuse by itself.
    ASSERT_TRUE(harness.engine().receive({QvifSdCard::wireKind, bytesOf(r)}));
    harness.settle();
    // The result for an invalid request, given before any file is opened or removed.
    EXPECT_EQ(harness.stored<QvifSdCard>().status.result, -100);
    EXPECT_TRUE(exists(outside + "/VICTIM.bmp"));
    EXPECT_TRUE(exists(card.path(0, ".hidden")));
    // Where "STILL/../x.bmp" would lead if the step up were followed.
    EXPECT_FALSE(exists(card.root() + "/x.bmp"));
    // The folder lies beside the card's and not in it, so the test removes it itself.
    std::filesystem::remove_all(outside);
}

INSTANTIATE_TEST_SUITE_P(Table, UnsafeNames, testing::ValuesIn(kUnsafe), CaseName());

TEST_F(SdCard, ALinkOnTheCardIsNeitherLoadedNorDeletedNorFollowed) {
    const std::string outside = card.root() + "-target";
    std::ofstream(outside) << "keep";
    // The name is an ordinary one in the right folder. Only the kind of the file can make the
    // engine refuse it.
    ASSERT_EQ(symlink(outside.c_str(), card.path(0, "LINK.bmp").c_str()), 0);
    for (uint8_t op : {uint8_t(0), uint8_t(3)}) {
        QvifSdCard r = sdField(QvifSdCard::kOperation | QvifSdCard::kFileType | QvifSdCard::kFile, 1);
        r.operation = op;
        std::snprintf(r.file.dir, sizeof r.file.dir, "%s", card.folder(0).c_str());
        std::snprintf(r.file.name, sizeof r.file.name, "LINK.bmp");
        ASSERT_TRUE(harness.engine().receive({QvifSdCard::wireKind, bytesOf(r)}));
        harness.settle();
        // Not -100 as for a bad name: the request is valid, so the operation itself fails, with
        // -1400 for a load and -1300 for a delete.
        EXPECT_EQ(harness.stored<QvifSdCard>().status.result, op == 0 ? -1400 : -1300);
    }
    const std::string link = "\"LINK.bmp\" in \"" + card.folder(0) + "\" failed: ";
    // The log must name the file and the folder for each operation, with the error on one line.
    EXPECT_NE(harness.engineLog().find("SD card load of " + link + "Loading Error on SD Card (ErrNo=-01400)\n"),
              std::string::npos)
        << harness.engineLog();
    EXPECT_NE(harness.engineLog().find("SD card delete of " + link + "Deleting Error on SD Card (ErrNo=-01300)\n"),
              std::string::npos);
    EXPECT_TRUE(exists(outside));
    // Both ends have to survive: the target above, and the link itself, which exists() sees
    // without following it.
    EXPECT_TRUE(exists(card.path(0, "LINK.bmp")));
    std::filesystem::remove(outside);
}

}  // namespace
