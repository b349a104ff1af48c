// The File List on a card folder made by the test: the list the loader
// builds, its two views, paging, load and delete with their results, and
// the card taken out.
#include "VmemFixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>

#include "CardFolder.h"
#include "QvtkDialog.h"

namespace {

using namespace vmem_test;

enum File1 { kMode = 0 };
constexpr char kCompleted[] = "Completed";

// The card folder is a member, so it is made and set as the card when the fixture is constructed,
// before SetUp runs. Files put on the card in a test body must be there before openFor(), which
// opens the list.
class FileList : public Vmem {
protected:
    // The base SetUp must come first, since the console line needs the harness running. State 2 is
    // the card state under which these tests expect the list to open; state 0 closes it.
    void SetUp() override {
        Vmem::SetUp();
        ASSERT_TRUE(harness.console("set QvifSdCard.cardState 2"));
    }
    // "Mode" Load (steps 0) or Delete (steps 3) on the SD Card page.
    void openFor(int steps) {
        QvtkPage& sd = open(kSdCardMenuId);
        sentBy([&] { setAndTell(*sd.submenus().at(0), kMode, steps); });
    }
    // Timer calls until the drawing shows a list (or the loader gives up).
    QvtkDrawing shownList(int files) {
        // The count is right-aligned to three characters: 3 gives "TOTAL:   3FILES" and 20 gives
        // "TOTAL:  20FILES".
        const std::string want = "TOTAL: " + std::string(files < 10 ? "  " : files < 100 ? " " : "") +
                                 std::to_string(files) + "FILES";
        // Only the start of the header is compared, so the range behind it, such as "1-  3", may
        // be anything. If no such header comes, the last drawing is returned and the caller's own
        // checks must fail on it.
        return listShownWhen([&](const std::string& header) { return header.starts_with(want); });
    }
    // A failed ASSERT here leaves only the lambda, so the test body goes on after it; the same
    // holds for turn().
    void key(int f) {
        sentBy([&] { ASSERT_TRUE(harness.functionKey(f)); });
    }
    // In these tests encoder 1 changes the file type, 2 moves the cursor and 3 switches the view.
    void turn(int encoder, int steps) {
        sentBy([&] { ASSERT_TRUE(harness.encoder(encoder, steps)); });
    }
    QvtkPage& page() { return *QvtkPage::shown(); }

    CardFolder card;
};

TEST_F(FileList, LoadOpensTheListOfStillsSortedByName) {
    // The mixed case matters: in plain byte order "QV002" and "QV003" would come before "qv001",
    // so the rows expected below also show that the sort ignores case.
    for (const char* name : {"QV003.bmp", "qv001.bmp", "QV002.png"}) card.bmp(name, 16, 9, 10, 20, 30);
    openFor(0);
    ASSERT_TRUE(harness.openPage());
    EXPECT_EQ(harness.openPage()->menuId, kFileListMenuId);
    const QvtkDrawing d = shownList(3);
    EXPECT_GE(findString(d, "TOTAL:   3FILES   1-  3", 10, 456), 0);
    EXPECT_GE(findString(d, "qv001.bmp", 12, 408), 0);
    EXPECT_GE(findString(d, "QV002.png", 12, 384), 0);
    EXPECT_GE(findString(d, "QV003.bmp", 12, 360), 0);
    EXPECT_GE(findString(d, "16 * 9", 210, 408), 0);
    EXPECT_GE(findString(d, "Still", 360, 408), 0);
    EXPECT_GE(findRectangle(d, 10, 432, 780, -24), 0);  // the cursor on the first file
    EXPECT_GE(findString(d, "F4:OK(LOAD)", 490, 24), 0);
    EXPECT_GE(findString(d, "Still1", 10, 0), 0);
}

TEST_F(FileList, AnEmptyListShowsNoFilesNoCursorAndF4DoesNothing) {
    openFor(0);
    for (int i = 0; i < 50; ++i) timerCalls(1);
    const QvtkDrawing d = shownDrawing();
    EXPECT_GE(findString(d, "TOTAL:   0FILES", 10, 456), 0);
    // The find helpers give a negative result when nothing matches, so this says that no cursor is
    // drawn.
    EXPECT_LT(findRectangle(d, 10, 432, 780, -24), 0);
    EXPECT_TRUE(sentBy([&] { ASSERT_TRUE(harness.functionKey(4)); }).empty());
    EXPECT_EQ(probe::shownDialog(page()), nullptr);
}

TEST_F(FileList, TwentyFilesScrollTheListWindow) {
    // Numbers from 101 to 120 all have three digits, so sorting by name equals sorting by number.
    for (int k = 1; k <= 20; ++k) card.bmp(std::string("F").append(std::to_string(100 + k)).append(".bmp"), 4, 4, 1, 1, 1);
    openFor(0);
    shownList(20);
    // From the first file, 19 steps reach the twentieth. The window holds 15 rows of 24, so it
    // starts at file 6, and the last row's text is at 408 - 336 = 72.
    turn(2, 19);
    const QvtkDrawing d = shownDrawing();
    EXPECT_GE(findString(d, "TOTAL:  20FILES   6- 20", 10, 456), 0);
    EXPECT_GE(findString(d, "F120.bmp", 12, 408 - 24 * 14), 0);
    EXPECT_GE(findRectangle(d, 10, 432 - 24 * 14, 780, -24), 0);
}

TEST_F(FileList, DeleteAsksThenTheEngineDeletesAndTheListComesAgain) {
    card.bmp("GONE.bmp", 4, 4, 1, 1, 1);
    card.bmp("STAY.bmp", 4, 4, 1, 1, 1);
    openFor(3);
    shownList(2);
    key(4);
    EXPECT_EQ(probe::dialogText(page()), "Delete File\nOK?");
    // The request goes out only with this answer; F4 alone just opened the question.
    sentBy([&] { probe::answerDialog(page(), QvtkDialog::kOk); });
    const auto requests = harness.requestsOf<QvifSdCard>();
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].operation, QvifSdCard::kDelete);
    EXPECT_EQ(requests[0].fileType, 0);
    EXPECT_STREQ(requests[0].file.name, "GONE.bmp");
    EXPECT_EQ(probe::dialogText(page()), kCompleted);
    EXPECT_FALSE(std::filesystem::exists(card.path(0, "GONE.bmp")));
    // The result dialog has to be answered before the wait for the shorter list.
    sentBy([&] { probe::answerDialog(page(), QvtkDialog::kOk); });
    const QvtkDrawing d = shownList(1);
    EXPECT_GE(findString(d, "STAY.bmp", 12, 408), 0);
}

TEST_F(FileList, ACompletedLoadDoesNotLoadTheListAgain) {
    card.bmp("PIC.bmp", 4, 4, 1, 1, 1);
    openFor(0);
    shownList(1);
    // Unlike Delete, a load asks nothing first: F4 leads straight to the result.
    key(4);
    EXPECT_EQ(probe::dialogText(page()), kCompleted);
    const auto sent = sentBy([&] { probe::answerDialog(page(), QvtkDialog::kOk); });
    EXPECT_TRUE(harness.requestsOf<QvifSdCard>().empty());
}

TEST_F(FileList, AClipOfAnotherFrameRateIsNotLoaded) {
    card.file(1, "CLIP.clp");
    ASSERT_TRUE(harness.console("set QvifSystem.format 1"));
    openFor(0);
    turn(1, 2);  // Clip1
    shownList(1);
    EXPECT_TRUE(sentBy([&] { ASSERT_TRUE(harness.functionKey(4)); }).empty());
    EXPECT_EQ(probe::dialogText(page()), "Imcompatible Frame Rate\nClip Frame Rate must match System.");
}

TEST_F(FileList, TakingTheCardOutClosesTheListButAPendingLoadStillEnds) {
    card.bmp("PIC.bmp", 4, 4, 1, 1, 1);
    openFor(0);
    shownList(1);
    // This keeps the load pending, as the progress dialog shows, until the "answer" line below
    // ends it with an error of the test's choice.
    ASSERT_TRUE(harness.console("cmdresult QvifSdCard 0 100000"));
    key(4);
    EXPECT_EQ(probe::dialogStyle(page()), QvtkDialog::kProgress);
    ASSERT_TRUE(harness.console("set QvifSdCard.cardState 0"));
    ASSERT_TRUE(harness.openPage());
    EXPECT_EQ(harness.openPage()->menuId, kSdCardMenuId);
    ASSERT_TRUE(harness.console("answer QvifSdCard -1400"));
    // page() is looked up anew here: the list has closed, so the error has to appear on the page
    // shown now. The number is printed with its sign and five digits.
    EXPECT_EQ(probe::dialogText(page()), "Loading Error on SD Card\n(ErrNo=-01400)");
}

TEST_F(FileList, F5ClosesTheListAndGoesBackToTheSdCardPage) {
    openFor(0);
    key(5);
    ASSERT_TRUE(harness.openPage());
    EXPECT_EQ(harness.openPage()->menuId, kSdCardMenuId);
}

// Index view: twelve stills, the cursor from 7 to 11 gives page 4, whose
// cells show files 5 to 12 with their pictures.
TEST_F(FileList, TheIndexViewPagesByFourAndShowsThePictures) {
    // Each still has its own red, 20 times its number, so a picture can be traced to its file; the
    // twelfth gives 240, which still fits a byte.
    for (int k = 1; k <= 12; ++k) card.bmp("S" + std::to_string(100 + k) + ".bmp", 8, 8, uint8_t(20 * k), 0, 0);
    openFor(0);
    shownList(12);
    turn(3, 1);
    turn(2, 7);
    shownList(12);
    EXPECT_GE(findString(shownDrawing(), "TOTAL:  12FILES   1-  8", 10, 456), 0);
    turn(2, 4);
    QvtkDrawing d;
    // The header can change before the loader thread has made the pictures. The loop therefore
    // also waits until the plain 142 x 80 rectangle in the fourth cell is gone, and sleeps to give
    // that thread real time.
    for (int i = 0; i < 500; ++i) {
        timerCalls(1);
        d = shownDrawing();
        if (countStrings(d, "TOTAL:  12FILES   5- 12") == 1 && findRectangle(d, 47 + 188 * 3, 370, 142, 80) < 0) break;
        usleep(1000);
    }
    EXPECT_GE(findString(d, "TOTAL:  12FILES   5- 12", 10, 456), 0);
    EXPECT_GE(findString(d, "S105.bmp", 48, 350), 0);
    EXPECT_GE(findString(d, "S112.bmp", 48 + 188 * 3, 160), 0);
    EXPECT_GE(findRectangle(d, 47 + 188 * 3 - 4, 96, 150, 168), 0);  // file 11 in cell 7
    const QvtkTexture* t = QvtkPaint::instance().texture(14);
    ASSERT_NE(t, nullptr);
    ASSERT_GE(t->pixels.size(), 3u * 256 * 2);
    EXPECT_EQ(t->pixels[20 * 3 * 256], 100);  // above the white bottom row of file 5: red 100
}

// ---- stills cut short on the card ----

// A still cut to `bytes` bytes beside a whole one: the list shows both, but
// the cut one gets no picture, as if it could not be opened.
struct CutStillCase {
    const char* name;
    uintmax_t bytes;
};

void PrintTo(const CutStillCase& c, std::ostream* os) { *os << c.name; }

// 54 header bytes and 8 rows of 24, 246 in all. A row of 24 is already a multiple of four, so it
// has no padding.
constexpr uintmax_t kWholeStill = 54 + 8 * 8 * 3;
const CutStillCase kCutStills[] = {
    {"Empty", 0},
    {"ShorterThanTheFileHeader", 10},
    {"ShorterThanTheInfoHeader", 30},
    {"HeadersOnly", 54},
    {"PixelsCutShort", kWholeStill - 1},
};

// No app and no loader thread run here: the list is called directly, so its mutex is not needed.
class CutStills : public testing::TestWithParam<CutStillCase> {};

TEST_P(CutStills, GetNoPicture) {
    // Must stand before the list is generated, because its constructor sets the folder that is
    // read.
    CardFolder card;
    card.bmp("A.bmp", 8, 8, 200, 0, 0);
    card.bmp("B.bmp", 8, 8, 0, 200, 0);
    ASSERT_EQ(std::filesystem::file_size(card.path(0, "B.bmp")), kWholeStill);
    std::filesystem::resize_file(card.path(0, "B.bmp"), GetParam().bytes);
    QvtkSdFileList list;
    ASSERT_EQ(list.generateFileInfoList(0), 0);
    // Sort 2 is by name, which fixes A at index 0 and B at index 1 for the calls below.
    ASSERT_EQ(list.sortFileInfoList(2), 0);
    ASSERT_EQ(list.getTotal(), 2);
    EXPECT_STREQ(list.getFileInfo(1)->file.name, "B.bmp");
    EXPECT_NE(list.createThumbnailImage(1, 0), 0);
    // The first byte of a thumbnail tells whether it was made; the pixels follow it.
    EXPECT_EQ(list.getThumbnailInfo(list.getFileInfo(1)->thumbnail)[0], 0);
    EXPECT_EQ(list.createThumbnailImage(0, 0), 0);
    EXPECT_EQ(list.getThumbnailInfo(list.getFileInfo(0)->thumbnail)[0], 1);
    // The loader's clean-up after B's failure undoes B alone: A stays made.
    EXPECT_NE(list.createThumbnailImage(1, 0), 0);
    // B was tried once more just above so that the clean-up follows a failure of B and not the
    // success of A.
    list.cleanupThumbnailImage();
    const uint8_t* a = list.getThumbnailInfo(list.getFileInfo(0)->thumbnail);
    const uint8_t* b = list.getThumbnailInfo(list.getFileInfo(1)->thumbnail);
    EXPECT_EQ(a[0], 1);
    // Row 40 of 80 and pixel 71 of 142, well away from the still's white bottom row. Pixels are
    // stored red first.
    const size_t middle = offsetof(SdThumbnail, pixels) + 40 * SdThumbnail::kRowBytes + 71 * 3;
    EXPECT_EQ(a[middle], 200);  // A's red stays
    // Flag and pixels must both be zero, so no half-read picture is left behind.
    EXPECT_TRUE(std::all_of(b, b + QvtkSdFileList::kThumbSize, [](uint8_t v) { return v == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Table, CutStills, testing::ValuesIn(kCutStills), CaseName());

TEST_F(FileList, TheTypeEncoderInTheIndexViewStaysWithStills) {
    openFor(0);
    turn(3, 1);
    // In the list view two steps already reach Clip1; here three steps stop at Still2.
    turn(1, 3);
    EXPECT_GE(findString(shownDrawing(), "Still2", 10, 0), 0);
}

}  // namespace
