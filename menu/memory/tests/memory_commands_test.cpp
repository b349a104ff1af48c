// The commands of the register menus: what they send, one command at a time
// per memory kind, every error text and the time-out.
#include "MemoryFixture.h"

namespace {

using namespace memory_test;

constexpr char kTimeOut[] = "Time Out Error";

// Builds the record that a shot rename is expected to send. Page and number count from 1 in the
// record but from 0 in the menu fields, so a field value of 2 stands for page 3.
QvifShotMemory renameRequest(uint8_t page, uint8_t no, const char* name) {
    return renameCommand<QvifShotMemory>(page, no, name, kShotRename);
}

TEST_F(MemoryApp, RenameSendsTheListedRegisterWithTheName) {
    QvtkPage& page = shot();
    // The lists say page 3, number 8; the engine still holds page 1, number 1.
    menuOf(page, kRegister).get(kPage)->setValue(2);
    menuOf(page, kRegister).get(kNo)->setValue(7);
    const auto sent = rename(page, kRegister, "Opening Titles!!");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytesOf(renameRequest(3, 8, "Opening Titles!!")));
}

// Neither list is moved, so the request names page 1, number 1. An empty name is still a full
// rename command and is not dropped.
TEST_F(MemoryApp, RenameWithAnEmptyFieldSendsAnEmptyName) {
    QvtkPage& page = shot();
    const auto sent = rename(page, kRegister, "");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytesOf(renameRequest(1, 1, "")));
}

TEST_F(MemoryApp, CopyToLeavesOnlyWhenConfirmed) {
    QvtkPage& page = shot();
    QvtkSubmenu& regi = menuOf(page, kRegister);
    menuOf(page, kRegister).get(kNo)->setValue(4);
    // The change alone must send nothing, because the copy waits for the answer to the
    // confirmation. A failed ASSERT_TRUE leaves only the lambda, so the checks below it still run.
    auto sent = sentBy([&] { ASSERT_TRUE(probe::change(page, regi, kCopyTo, 41)); });
    EXPECT_TRUE(sent.empty());
    sent = sentBy([&] { probe::answerConfirmation(page, true); });
    QvifShotMemory want = registerCommand<QvifShotMemory>(QvifShotMemory::kCopyTo, 1, 5, kShotCopy);
    // Both ends of the copy lie one above their field values: 4 in the number field gives register
    // number 5, and choice 41 gives target 42.
    want.copyTo = 42;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
}

// ---- results and their texts ----

const ResultCase kShotResults[] = {
    {"Done", 0, ""},
    {"Busy", -1, "Please wait for previous process\nto complete.\n(ErrNo=-00001)"},
    {"NothingShown", -2, ""},
    {"Copy", -1000, "Shot Memory Copy Error\n(ErrNo=-01000)"},
    {"Rename", -1100, "Shot Memory Renaming Error\n(ErrNo=-01100)"},
    {"Store", -1200, "Shot Memory Storing Error\n(ErrNo=-01200)"},
    {"Delete", -1300, "Shot Memory Deleting Error\n(ErrNo=-01300)"},
    {"Undo", -1400, "Cannot Undo\n(ErrNo=-01400)"},
    {"Recall", -1500, "Shot Memory Recall Error\n(ErrNo=-01500)"},
    {"Conflict", -1600, "System Conflict Error\nPlease stand by until complete.\n(ErrNo=-01600)"},
    {"EventConflictFallsBack", -2500, "Error Code(-02500:14)"},
    {"EventCopyFallsBack", -2000, "Error Code(-02000:14)"},
    {"Unknown", -7, "Error Code(-00007:14)"},
};

class ShotResults : public MemoryApp, public testing::WithParamInterface<ResultCase> {};

TEST_P(ShotResults, RenameShowsItsResult) {
    QvtkPage& page = shot();
    console("cmdresult QvifShotMemory " + std::to_string(GetParam().result));
    rename(page, kRegister, "A");
    EXPECT_EQ(dialogText(page), GetParam().text);
    // Rows with an empty text expect no message, so they have no dialog style to compare.
    if (*GetParam().text) {
        EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kError);
    }
    // Answered: no time-out follows.
    harness.tick(ticksForSteps(11));
    EXPECT_EQ(dialogText(page), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Table, ShotResults, testing::ValuesIn(kShotResults), CaseName());

TEST_F(MemoryApp, NothingShownClosesTheMessageThatWasShown) {
    QvtkPage& page = shot();
    console("cmdresult QvifShotMemory -1300");
    rename(page, kRegister, "A");
    // Without a message on the screen at this point, the closing check at the end would prove
    // nothing.
    ASSERT_NE(dialogText(page), "");
    console("cmdresult QvifShotMemory -2");
    rename(page, kRegister, "B");
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

TEST_F(MemoryApp, ACommandWithoutAReplyTimesOutAfterTenSteps) {
    QvtkPage& page = shot();
    // The second number delays the reply by that many ticks, which keeps it away for the whole
    // test.
    console("cmdresult QvifShotMemory 0 100000");
    QvtkSubmenu& regi = menuOf(page, kRegister);
    sentBy([&] { ASSERT_TRUE(probe::change(page, regi, kCopyTo, 1)); });
    sentBy([&] { probe::answerConfirmation(page, true); });
    // Three ticks short of ten steps nothing may be shown yet. The next three ticks reach exactly
    // ten steps, so the limit is checked from both sides.
    harness.tick(ticksForSteps(10) - 3);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
    harness.tick(3);
    EXPECT_EQ(dialogText(page), kTimeOut);
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kError);
}

TEST_F(MemoryApp, AReplyAfterTheTimeOutShowsNoError) {
    QvtkPage& page = shot();
    // In time, -1000 would show the copy error. The reply is due at step 12: after 11 steps the
    // time-out text stands, and after 13 the late reply has come in without replacing it.
    console("cmdresult QvifShotMemory -1000 " + std::to_string(ticksForSteps(12)));
    rename(page, kRegister, "A");
    harness.tick(ticksForSteps(11));
    ASSERT_EQ(dialogText(page), kTimeOut);
    harness.tick(ticksForSteps(2));
    EXPECT_EQ(dialogText(page), kTimeOut);
}

TEST_F(MemoryApp, ASuccessClosesTheMessageOfAnEarlierError) {
    QvtkPage& page = shot();
    console("cmdresult QvifShotMemory -1100");
    rename(page, kRegister, "A");
    ASSERT_NE(probe::shownDialog(page), nullptr);
    // A result of 0 has no text of its own, yet its reply must still take down the message left by
    // the failed rename.
    console("cmdresult QvifShotMemory 0");
    rename(page, kRegister, "B");
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

}  // namespace
