// Renaming a register the way the operator does it: the "Name" field opens
// the soft keyboard, the name is typed on it with the encoders and F2, and
// F4 hands it back to the field, which sends the rename.
#include <string_view>

#include "MemoryFixture.h"

namespace {

using namespace memory_test;

// The keyboard's keys without shift: rows 0 to 3, columns from 0 (row 3
// starts at column 1).
constexpr std::string_view kKeyRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'\\", " zxcvbnm,./"};

class SoftKeyboardRename : public MemoryApp {
protected:
    // From the page's first menu to the Register menu's "Name", then F3.
    void startNameEntry(int registerMenu) {
        for (int i = 0; i < registerMenu; ++i) ASSERT_TRUE(harness.functionKey(2));
        ASSERT_TRUE(harness.encoder(1, kName));
        ASSERT_TRUE(harness.functionKey(3));
        ASSERT_TRUE(harness.openPage());
        ASSERT_EQ(harness.openPage()->name, "SOFTKEY");
        row = 0;
        column = 0;
    }
    // One step per encoder event, as the keyboard takes them.
    void moveTo(int toRow, int toColumn) {
        for (; column != toColumn; column += toColumn > column ? 1 : -1)
            ASSERT_TRUE(harness.encoder(3, toColumn > column ? 1 : -1));
        for (; row != toRow; row += toRow > row ? 1 : -1) ASSERT_TRUE(harness.encoder(2, toRow > row ? 1 : -1));
    }
    // Deletes n characters at the cursor with DEL (row 0, reached by
    // wrapping left from column 0).
    void deleteCharacters(int n) {
        ASSERT_EQ(row, 0);
        ASSERT_EQ(column, 0);
        ASSERT_TRUE(harness.encoder(3, -1));
        for (int i = 0; i < n; ++i) ASSERT_TRUE(harness.functionKey(2));
        ASSERT_TRUE(harness.encoder(3, 1));
    }
    void type(std::string_view text) {
        for (char ch : text) {
            int r = 0;
            while (r < 4 && kKeyRows[r].find(ch) == std::string_view::npos) ++r;
            ASSERT_LT(r, 4) << "no key for " << ch;
            ASSERT_NO_FATAL_FAILURE(moveTo(r, int(kKeyRows[r].find(ch))));
            ASSERT_TRUE(harness.functionKey(2));
        }
    }
    // F4 on the keyboard: the one request of the record that the field's
    // menu sent.
    template <class Record>
    void expectOkSends(const Record& want) {
        const auto sent = sentBy([&] { ASSERT_TRUE(harness.functionKey(4)); });
        std::vector<qv::SentRecord> ofRecord;
        for (const qv::SentRecord& s : sent)
            if (s.is<Record>()) ofRecord.push_back(s);
        ASSERT_EQ(ofRecord.size(), 1u);
        EXPECT_EQ(ofRecord[0].bytes, bytesOf(want));
    }

    int row = 0;
    int column = 0;
};

TEST_F(SoftKeyboardRename, TheShotNameTypedOnTheKeyboardRenamesTheRegister) {
    console("memory store shot 1 SHOT001");
    shot();
    ASSERT_NO_FATAL_FAILURE(startNameEntry(kRegister));
    deleteCharacters(7);
    type("take5");
    expectOkSends(renameCommand<QvifShotMemory>(1, 1, "take5", kShotRename));
    // Back on the page, the engine renamed the register and the list shows it.
    ASSERT_EQ(harness.openPage()->menuId, kShotMenuId);
    QvtkPage& page = *QvtkPage::shown();
    EXPECT_EQ(shown(page, kRegister, kName), "take5");
    EXPECT_EQ(countStrings(shownDrawing(), "take5"), 1);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

TEST_F(SoftKeyboardRename, TheEventNameTakesWhatIsTypedInFrontOfTheOldOne) {
    console("memory store event 1 EMEM001");
    event();
    constexpr int kEventRegisterMenu = 8;
    ASSERT_NO_FATAL_FAILURE(startNameEntry(kEventRegisterMenu));
    type("9");
    expectOkSends(renameCommand<QvifEventMemory>(1, 1, "9EMEM001", kEventRename));
    EXPECT_EQ(shown(*QvtkPage::shown(), kEventRegisterMenu, kName), "9EMEM001");
}

TEST_F(SoftKeyboardRename, CancelLeavesTheNameAndSendsNothing) {
    console("memory store shot 1 SHOT001");
    shot();
    ASSERT_NO_FATAL_FAILURE(startNameEntry(kRegister));
    type("x");
    const auto sent = sentBy([&] { ASSERT_TRUE(harness.functionKey(5)); });
    EXPECT_TRUE(harness.requestsOf<QvifShotMemory>().empty()) << sent.size() << " requests";
    EXPECT_EQ(shown(*QvtkPage::shown(), kRegister, kName), "SHOT001");
}

TEST_F(SoftKeyboardRename, ANameStopsAtSixteenCharacters) {
    console("memory store shot 1 SHOT001");
    shot();
    ASSERT_NO_FATAL_FAILURE(startNameEntry(kRegister));
    type("1234567890");  // the tenth does not fit
    expectOkSends(renameCommand<QvifShotMemory>(1, 1, "123456789SHOT001", kShotRename));
}

}  // namespace
