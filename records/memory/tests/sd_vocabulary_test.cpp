// The SD file vocabulary and the result texts, against the tables of the
// video memory and SD card pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sd_vocabulary.h"

namespace {

// The expected codes are plain numbers rather than the enum's names, so renumbering an enumerator
// makes a row fail instead of moving along with it.
struct SaveTypeCase {
    int saveType;
    const char* name;
    int fileType;
};
void PrintTo(const SaveTypeCase& c, std::ostream* os) { *os << c.name; }

class SaveTypes : public ::testing::TestWithParam<SaveTypeCase> {};

// EXPECT_STREQ compares characters, not pointers. It would also tell a null pointer from "", so
// the rows outside the table pin down that an empty string is returned.
TEST_P(SaveTypes, HaveTheirNameAndFileType) {
    EXPECT_STREQ(saveTypeName(GetParam().saveType), GetParam().name);
    EXPECT_EQ(fileTypeOfSaveType(GetParam().saveType), GetParam().fileType);
}

// 11 is the first value past the table and -1 the first below it; the smallest int and 255 cover
// values far outside.
INSTANTIATE_TEST_SUITE_P(Table, SaveTypes,
                         ::testing::Values(SaveTypeCase{0, "Still1", 0}, SaveTypeCase{1, "Still2", 0},
                                           SaveTypeCase{2, "Clip1", 1}, SaveTypeCase{3, "Clip2", 1},
                                           SaveTypeCase{4, "Shot", 2}, SaveTypeCase{5, "Event", 3},
                                           SaveTypeCase{6, "Set Up", 4}, SaveTypeCase{7, "All", 5},
                                           SaveTypeCase{8, "Plug-in", 6}, SaveTypeCase{9, "Upgrade", 7},
                                           SaveTypeCase{10, "Log", 8}, SaveTypeCase{11, "", -1},
                                           SaveTypeCase{-1, "", -1}, SaveTypeCase{255, "", -1},
                                           SaveTypeCase{-2147483647 - 1, "", -1}));

struct FileTypeCase {
    int fileType;
    const char* name;
    // The lowest save type with this code, or -1 for a code outside the table. Stills expect 0 and
    // clips 2, although 1 and 3 map to the same codes.
    int firstSaveType;
    const char* extension;  // with still format 0
};
void PrintTo(const FileTypeCase& c, std::ostream* os) { *os << c.name; }

class FileTypes : public ::testing::TestWithParam<FileTypeCase> {};

TEST_P(FileTypes, HaveTheirNameExtensionAndFirstSaveType) {
    EXPECT_STREQ(fileTypeName(GetParam().fileType), GetParam().name);
    EXPECT_EQ(firstSaveTypeOfFileType(GetParam().fileType), GetParam().firstSaveType);
    // The still format is fixed to bmp, so it affects the still row alone; the other formats are
    // covered by the Extensions cases.
    EXPECT_STREQ(fileExtension(GetParam().fileType, kStillBmp), GetParam().extension);
}

// All, Upgrade and Log have a name but an empty extension, so an empty extension by itself does
// not mean an unknown code. In the rows outside the table the name is empty as well.
INSTANTIATE_TEST_SUITE_P(Table, FileTypes,
                         ::testing::Values(FileTypeCase{0, "Still", 0, "bmp"}, FileTypeCase{1, "Clip", 2, "clp"},
                                           FileTypeCase{2, "Shot", 4, "s73"}, FileTypeCase{3, "Event", 5, "e73"},
                                           FileTypeCase{4, "Set Up", 6, "u73"}, FileTypeCase{5, "All", 7, ""},
                                           FileTypeCase{6, "Plug-in", 8, "plg"},
                                           FileTypeCase{7, "Upgrade", 9, ""}, FileTypeCase{8, "Log", 10, ""},
                                           FileTypeCase{9, "", -1, ""}, FileTypeCase{-1, "", -1, ""},
                                           FileTypeCase{1000, "", -1, ""}));

// Pairs a file type with a still format, because the extension depends on both for stills and on
// the type alone otherwise.
struct ExtensionCase {
    int fileType;
    int stillFormat;
    const char* extension;
};
void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << "type " << c.fileType << " format " << c.stillFormat; }

class Extensions : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(Extensions, FollowTheStillFormatForStillsOnly) {
    EXPECT_STREQ(fileExtension(GetParam().fileType, GetParam().stillFormat), GetParam().extension);
}

// Type 6 with format 99 still gives "plg", as a type with its own extension never looks at the
// format. Type 0 with format 6, one past the last still format, gives an empty string, and so does
// type 9 even with a valid format.
INSTANTIATE_TEST_SUITE_P(Table, Extensions,
                         ::testing::Values(ExtensionCase{0, 0, "bmp"}, ExtensionCase{0, 1, "jpg"},
                                           ExtensionCase{0, 2, "tga"}, ExtensionCase{0, 3, "tif"},
                                           ExtensionCase{0, 4, "gif"}, ExtensionCase{0, 5, "png"},
                                           ExtensionCase{0, 6, ""}, ExtensionCase{0, -1, ""},
                                           ExtensionCase{6, 0, "plg"}, ExtensionCase{6, 5, "plg"},
                                           ExtensionCase{6, 99, "plg"}, ExtensionCase{1, 6, "clp"},
                                           ExtensionCase{9, 0, ""}, ExtensionCase{-5, 0, ""}));

TEST(ListViews, AreListAndThumbnail) {
    EXPECT_STREQ(listViewName(kListView), "List");
    EXPECT_STREQ(listViewName(kThumbnailView), "Thumbnail");
    // One past the last view and one below the first, the two edges of the range check.
    EXPECT_STREQ(listViewName(2), "");
    EXPECT_STREQ(listViewName(-1), "");
}

struct SdResultCase {
    int result;
    // The format string before the result is filled in; the test does the formatting itself.
    const char* text;
    bool onSdCardPage;
    bool onFileList;
};
void PrintTo(const SdResultCase& c, std::ostream* os) { *os << c.result; }

class SdCardResults : public ::testing::TestWithParam<SdResultCase> {};

// Works out both possible messages, then picks the one each page should show by its flag. The text
// and the message are checked separately, so a page that wrongly knows a text fails on both.
TEST_P(SdCardResults, ShowTheirTextWhereThePageKnowsIt) {
    const SdResultCase& c = GetParam();
    char withResult[256];
    std::snprintf(withResult, sizeof withResult, c.text, c.result);
    char fallback[64];
    // The 13 is written out rather than taken from kVmemAppNumber, so changing the constant is
    // noticed.
    std::snprintf(fallback, sizeof fallback, "Error Code(%06d:13)", c.result);

    EXPECT_EQ(sdCardErrorText(c.result, SdResultPage::SdCard) != nullptr, c.onSdCardPage);
    EXPECT_EQ(sdCardErrorText(c.result, SdResultPage::FileList) != nullptr, c.onFileList);
    // Both arrays decay to char pointers here, and the comparison with the returned std::string
    // goes by content.
    EXPECT_EQ(sdCardErrorMessage(c.result, SdResultPage::SdCard), c.onSdCardPage ? withResult : fallback);
    EXPECT_EQ(sdCardErrorMessage(c.result, SdResultPage::FileList), c.onFileList ? withResult : fallback);
}

// The last three rows have no text on either page. -1001 lies right beside a known result and
// shows that the match is exact, and -123456 has more characters than the width of %06d, which is
// a minimum, so it prints in full.
INSTANTIATE_TEST_SUITE_P(
    Table, SdCardResults,
    ::testing::Values(
        SdResultCase{-1, "Please wait for previous process\nto complete.\n(ErrNo=%06d)", true, true},
        SdResultCase{-100, "Invalid Request\n(ErrNo=%06d)", true, true},
        SdResultCase{-200, "Invalid File Type\n(ErrNo=%06d)", true, true},
        SdResultCase{-1000, "Data Loading Error\n(ErrNo=%06d)", true, true},
        SdResultCase{-1010, "INDEX is in use.\nPlease use another INDEX.\n(ErrNo=%06d)", false, true},
        SdResultCase{-1100, "Data Saving Error\n(ErrNo=%06d)", true, true},
        SdResultCase{-1110, "SD Card is Write Protected.\n(ErrNo=%06d)", true, false},
        SdResultCase{-1120, "SD Card Capacity Check Error\n(ErrNo=%06d)", true, false},
        SdResultCase{-1130, "Insufficient Capacity on SD Card\n(ErrNo=%06d)", true, false},
        SdResultCase{-1200, "Initializing Error on SD Card\n(ErrNo=%06d)", true, true},
        SdResultCase{-1300, "Deleting Error on SD Card\n(ErrNo=%06d)", true, true},
        SdResultCase{-1400, "Loading Error on SD Card\n(ErrNo=%06d)", true, true},
        SdResultCase{-1500, "Saving Error on SD Card\n(ErrNo=%06d)", true, true},
        SdResultCase{-1600, "System Conflict Error\nPlease Cancel Event or Shot Memory\nand Try Again.\n(ErrNo=%06d)",
                     true, true},
        SdResultCase{-1610,
                     "Cannot access SD Card during\nClip or Still Recording/Playback.\nPlease stand by until "
                     "complete.\n(ErrNo=%06d)",
                     true, true},
        SdResultCase{-1900, "Time Out Error\n(ErrNo=%06d)", true, true},
        SdResultCase{-2, "", false, false}, SdResultCase{-1001, "", false, false},
        SdResultCase{-123456, "", false, false}));

// Compares with finished strings, so the zero padding after the sign is checked without help from
// snprintf. -1010 has a text on the file list but not on the SD card page, hence the fallback
// there.
TEST(SdCardResults, FormatTheResultAsTheDialogsShowIt) {
    EXPECT_EQ(sdCardErrorMessage(-1900, SdResultPage::FileList), "Time Out Error\n(ErrNo=-01900)");
    EXPECT_EQ(sdCardErrorMessage(-1010, SdResultPage::SdCard), "Error Code(-01010:13)");
    EXPECT_EQ(sdCardErrorMessage(-7, SdResultPage::FileList), "Error Code(-00007:13)");
}

// The message is the final text; an empty one means that the result has no text, whether it is a
// failure or not.
struct VmemResultCase {
    int16_t result;
    bool failed;
    const char* message;
};
void PrintTo(const VmemResultCase& c, std::ostream* os) { *os << c.result; }

class VideoMemoryResults : public ::testing::TestWithParam<VmemResultCase> {};

TEST_P(VideoMemoryResults, FailWithTheirTextOrWithout) {
    const VmemResultCase& c = GetParam();
    EXPECT_EQ(videoMemoryResultFailed(c.result), c.failed);
    EXPECT_EQ(videoMemoryErrorMessage(c.result), c.message);
    // The lookup must return nullptr exactly when the message is empty, which ties the two
    // functions together.
    EXPECT_EQ(videoMemoryErrorText(c.result) != nullptr, *c.message != '\0');
}

// Failure and text are independent: 2 and -1 fail without having a text. Negative results count as
// failures because they are read as unsigned 16 bits: -1 becomes 65535 and -4010 becomes 61526,
// both above 1.
INSTANTIATE_TEST_SUITE_P(
    Table, VideoMemoryResults,
    ::testing::Values(
        VmemResultCase{0, false, ""}, VmemResultCase{1, false, ""}, VmemResultCase{2, true, ""},
        VmemResultCase{-1, true, ""},
        VmemResultCase{-4010, true,
                       "Cannot Clip Recording or Playback,\nduring access Internal Memory.\nPlease stand by until "
                       "complete.\n(ErrNo=-04010)"},
        VmemResultCase{-4020, true,
                       "Cannot Clip Recording or Playback,\nduring access SD Card.\nPlease stand by until "
                       "complete.\n(ErrNo=-04020)"},
        VmemResultCase{-4030, true, "Auto Backup Error\nPlease backup to internal memory\nin manual mode.\n(ErrNo=-04030)"}));

}  // namespace
