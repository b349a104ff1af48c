/*
 * Plays operator steps on the keyboard page and checks the reply record it sends when the text is
 * accepted or cancelled. An open event sets mode, text and maximum length; encoder, function key
 * and keypad events then edit the text; OK or Cancel produces the reply. The single tests cover
 * the bytes of the reply and the limits on length, and the session table covers moving, typing and
 * the modes. Edits are judged by the replied text, so a cursor position is made visible by typing
 * or deleting at it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MenuAppTest.h"
#include "PageIds.h"
#include "qvif_events.h"

namespace {

using namespace menuapp_test;

constexpr int kSoftKeyMenu = 26;

// One operator step on the keyboard page.
struct Step {
    uint8_t kind;
    int16_t code;
    int16_t value;
};
// Source 0 moves the text cursor, 1 the row and 2 the column. A positive value goes right or down.
Step encoder(int source, int value) { return {QvifEvent::kEncoder, int16_t(source), int16_t(value)}; }
// Source n is the key F(n + 1): 1 is F2, 3 is F4 and 4 is F5.
Step fkey(int source) { return {QvifEvent::kFunctionKey, int16_t(source), 0}; }
Step pad(int code) { return {QvifEvent::kPadKey, int16_t(code), 0}; }
// These constants are initialised at start-up in order of definition, so they must stay above the
// session table, which copies them.
const Step kCursorRight = encoder(0, 1);
const Step kCursorLeft = encoder(0, -1);
const Step kDown = encoder(1, 1);
const Step kUp = encoder(1, -1);
const Step kRight = encoder(2, 1);
const Step kLeft = encoder(2, -1);
const Step kPress = fkey(1);
const Step kPressF3 = fkey(2);
const Step kOk = fkey(3);
const Step kCancel = fkey(4);

std::vector<Step> times(int n, Step s) { return std::vector<Step>(size_t(n), s); }
// Takes a by value and extends that copy, so steps can be chained inside the table. A bare braced
// list can't be an operand, which is why the table spells out the vector type.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SoftKey : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startApps(harness)); }

    void open(int mode, const char* text, int maxLength) {
        // The mode travels in the event's value field and the code stays 0.
        QvifEvent e = pageEvent(harness, kSoftKeyMenu, QvifEvent::kKeyboardOpen, 0, int16_t(mode));
        std::memcpy(e.text, text, std::min(std::strlen(text), sizeof e.text));
        e.maxLength = uint16_t(maxLength);
        harness.deliver(e);
    }
    void run(const std::vector<Step>& steps) {
        for (const Step& s : steps) harness.deliver(pageEvent(harness, kSoftKeyMenu, s.kind, s.code, s.value));
    }
    // Filters by wire kind, so records of other kinds sent by the apps don't affect the count of
    // replies.
    std::vector<qv::SentRecord> replies() const {
        std::vector<qv::SentRecord> out;
        for (const qv::SentRecord& r : harness.requests())
            if (r.kind == QvifImeEvent::wireKind) out.push_back(r);
        return out;
    }
    // The text of the one reply that F4 or F5 sent.
    std::string repliedText() const {
        const auto r = replies();
        // With no reply or several, the returned text is something like "0 replies", which fails
        // the comparison and shows why.
        if (r.size() != 1) return std::to_string(r.size()) + " replies";
        return r[0].as<QvifImeEvent>().text;
    }

    qv::Harness harness;
};

TEST_F(SoftKey, ReplyIsTheImeEventWithModeTextAndMaximumAsBytes) {
    open(1, "abc", 8);
    harness.clearRequests();
    const size_t batchesBefore = harness.batches();

    run({kOk});

    const auto r = replies();
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].bytes.size(), 48u);
    // Spells out the record: the mode is at byte 4, the text starts at byte 8 and the maximum is
    // at byte 44. The rest must be zero, including the unused part of the text.
    std::vector<uint8_t> expected(48, 0);
    expected[0] = 0x47;
    expected[4] = 1;
    std::memcpy(&expected[8], "abc", 3);
    expected[0x2c] = 8;
    EXPECT_EQ(r[0].bytes, expected);
    EXPECT_GT(harness.batches(), batchesBefore);  // flushed at once
}

TEST_F(SoftKey, OkWithAnEmptyTextSendsNothing) {
    open(0, "", 8);
    run({kOk});
    EXPECT_TRUE(replies().empty());
}

TEST_F(SoftKey, CancelSendsTheTextAsOpened) {
    open(0, "abc", 8);
    // Two presses of the 1 key give "11abc" and the backspace leaves "1abc". Cancel must reply
    // with the opening text all the same.
    run({kPress, kPress, pad(11)});
    run({kCancel});
    EXPECT_EQ(repliedText(), "abc");
    EXPECT_EQ(replies()[0].as<QvifImeEvent>().mode, 0);
}

TEST_F(SoftKey, OpenTakesAtMostThirtyTwoCharactersOfAnUnterminatedText) {
    QvifEvent e = pageEvent(harness, kSoftKeyMenu, QvifEvent::kKeyboardOpen, 0, 0);
    std::memset(e.text, 'x', sizeof e.text);  // no terminator at all
    // 100 is above the limit and comes back as 32, the same bound that cuts the text.
    e.maxLength = 100;
    harness.deliver(e);
    run({kCancel});
    const auto r = replies();
    ASSERT_EQ(r.size(), 1u);
    const QvifImeEvent reply = r[0].as<QvifImeEvent>();
    // strnlen keeps the check inside the array even if the reply had no terminator.
    EXPECT_EQ(std::string(reply.text, strnlen(reply.text, sizeof reply.text)), std::string(32, 'x'));
    EXPECT_EQ(reply.text[32], '\0');
    EXPECT_EQ(reply.maxLength, 32);
}

TEST_F(SoftKey, AMaximumBelowOneAllowsOneCharacter) {
    open(0, "", 0);
    // The maximum of 0 is raised to 1, so the first press fills the text and the second press and
    // the 5 are refused.
    run({kPress, kPress, pad(5)});
    run({kOk});
    EXPECT_EQ(repliedText(), "1");
    EXPECT_EQ(replies()[0].as<QvifImeEvent>().maxLength, 1);
}

TEST_F(SoftKey, EventsForAnotherPageOfTheAppAreIgnored) {
    open(0, "abc", 8);
    QvifEvent ok = pageEvent(harness, kSoftKeyMenu, QvifEvent::kFunctionKey, 3);
    const int app = fromGlobalId(ok.pageId).appIndex;
    // Keeps the app and changes only the local page. The event is therefore routed to the same
    // app, which has to ignore it by its page.
    ok.pageId = uint8_t(toGlobalId(app, 1));  // reaches the app as its local page 1
    harness.deliver(ok);
    EXPECT_TRUE(replies().empty());
}

// Typing sessions: open with mode, text and maximum, run the steps, then OK.
struct Session {
    const char* name;
    int mode;
    const char* text;
    int maxLength;
    std::vector<Step> steps;
    const char* replied;  // nullptr: OK sends nothing
};
void PrintTo(const Session& s, std::ostream* os) { *os << s.name; }

// SoftKey already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Typing : public SoftKey, public testing::WithParamInterface<Session> {};

TEST_P(Typing, RepliesWithTheEditedText) {
    const Session& s = GetParam();
    open(s.mode, s.text, s.maxLength);
    run(s.steps);
    run({kOk});
    // A null replied can't be compared as text, so the case without a reply is checked by count.
    if (!s.replied) {
        EXPECT_TRUE(replies().empty());
        return;
    }
    EXPECT_EQ(repliedText(), s.replied);
}

// With "abc" and a maximum of 4, three cursor steps reach position 3. Typing 9 gives "abc9" and
// leaves the cursor at 3, since a full text has no place after it. The 8 is refused and the
// backspace removes the c: "ab9". Going up to SPACE from column 5 and straight down returns to
// column 5, which types 6. Reaching SPACE sideways forgets that column and leads down to column 4,
// which types 5.
const Session kSessions[] = {
    {"KeyAtTheCursorWhichStartsAtZero", 0, "bc", 8, {kPress}, "1bc"},
    {"F3TypesLikeF2", 0, "", 8, {kPressF3, kPressF3}, "11"},
    {"ColumnMoveTypesTheKeyUnderIt", 0, "", 8, times(4, kRight) + std::vector<Step>{kPress}, "5"},
    {"EncoderValueZeroStepsBackToDel", 0, "abc", 8, {encoder(2, 0), kPress}, "bc"},
    {"DelKeepsTheCursor", 0, "abc", 8, {kLeft, kPress, kPress}, "c"},
    {"RowDownTypesLetters", 0, "", 8, {kDown, kPress, kDown, kPress}, "qa"},
    {"UpFromRow0Column0GoesToRow2", 0, "", 8, {kUp, kPress}, "a"},
    {"UpFromRow0Column3GoesToRow3", 0, "", 8, times(3, kRight) + std::vector<Step>{kUp, kPress}, "c"},
    {"DownFromRow2Column0SkipsRow3", 0, "", 8, {kDown, kDown, kDown, kPress}, "1"},
    {"UpFromRow0Column5IsSpaceAndDownComesBackToColumn5", 0, "", 8,
     times(5, kRight) + std::vector<Step>{kUp, kPress, kDown, kPress}, " 6"},
    {"SpaceReachedByColumnMoveComesBackToColumn4", 0, "", 8,
     times(5, kRight) + std::vector<Step>{kUp, kRight, kLeft, kDown, kPress}, "5"},
    {"FunctionRowWrapsItsThreeKeys", 0, "", 8,
     times(1, kRight) + std::vector<Step>{kUp, kLeft, kDown, kPress}, "0"},
    {"ShiftTogglesTheLayer", 0, "", 8, {kRight, kUp, kPress, kDown, kPress, kDown, kPress}, "@W"},
    {"ShiftFromTheRightShiftKey", 0, "", 8,
     times(9, kRight) + std::vector<Step>{kUp, kPress, kDown, kDown, kDown, kPress}, ":"},
    {"ShiftedRow2Column12IsTheGraveAccent", 0, "", 8,
     {kRight, kUp, kPress, kDown, kLeft, kLeft, kDown, kPress}, "`"},
    {"UpFromDelWithShiftGoesToRow2", 0, "", 8,
     {kRight, kUp, kPress, kDown, kLeft, kLeft, kUp, kPress}, "`"},
    {"UpFromDelWithoutShiftStaysOnDel", 0, "abc", 8, {kLeft, kUp, kPress}, "bc"},
    {"PadDigitsAndPoint", 0, "", 8, {pad(1), pad(9), pad(10), pad(0)}, "19.0"},
    {"PadBackspaceDeletesBeforeTheCursor", 0, "abc", 8, {kCursorRight, kCursorRight, pad(11)}, "ac"},
    {"PadBackspaceAtZeroDoesNothing", 0, "abc", 8, {pad(11)}, "abc"},
    {"PadOtherCodesDoNothing", 0, "a", 8, {pad(12), pad(-1)}, "a"},
    {"CursorStopsAtTheEndOfTheText", 0, "ab", 8, times(5, kCursorRight) + std::vector<Step>{pad(7)}, "ab7"},
    {"CursorStopsAtZero", 0, "ab", 8, {kCursorLeft, kCursorLeft, pad(7)}, "7ab"},
    {"FullTextTypesNothing", 0, "abcd", 4, {pad(1), kPress}, "abcd"},
    {"CursorOfAFullTextStaysAtMaxMinusOne", 0, "abcd", 4, times(6, kCursorRight) + std::vector<Step>{pad(11)},
     "abd"},
    {"TypingTheLastCharacterLeavesTheCursorOnIt", 0, "abc", 4,
     times(3, kCursorRight) + std::vector<Step>{pad(9), pad(8), pad(11)}, "ab9"},
    // The backspace shows where the cursor is: on the typed character.
    {"F2TypingTheLastCharacterLeavesTheCursorOnIt", 0, "abc", 4,
     times(3, kCursorRight) + std::vector<Step>{kPress, pad(11)}, "ab1"},
    {"F3TypingTheLastCharacterLeavesTheCursorOnIt", 0, "abc", 4,
     times(3, kCursorRight) + std::vector<Step>{kPressF3, kPressF3, pad(11)}, "ab1"},
    {"Mode7IpAddressTakesDigitsAndPointOnly", 7, "192.168.0.8", 15,
     times(11, kCursorRight) + std::vector<Step>{kDown, kPress, pad(5), pad(10)}, "192.168.0.85."},
    {"Mode7SpaceAndShiftDoNothing", 7, "1", 15,
     times(1, kCursorRight) + times(5, kRight) + std::vector<Step>{kUp, kPress, kLeft, kPress, kDown, kPress},
     "12"},
    {"Mode7FromTheFunctionRowUpToTheRow3Point", 7, "", 15, times(9, kRight) + std::vector<Step>{kUp, kUp, kPress},
     "."},
    {"Mode7TypesThePointOfRow3", 7, "", 15, times(9, kRight) + std::vector<Step>{kDown, kDown, kDown, kPress},
     "."},
    {"Mode3StartsShiftedAndStaysShifted", 3, "", 8, {kRight, kUp, kPress, kDown, kPress, kDown, kPress}, "W"},
    {"Mode3PadTypesNothing", 3, "", 8, {pad(1), pad(10)}, nullptr},
    {"Mode2LowerCaseOnlyNoPadNoShift", 2, "", 8,
     {pad(1), pad(10), kDown, kPress, kUp, kRight, kUp, kPress, kDown, kPress, kDown, kPress}, "qw"},
    {"Mode4PadPointButNoDigits", 4, "", 8, {pad(3), pad(10)}, "."},
    {"Mode4LettersDisabled", 4, "", 8, {kDown, kPress}, nullptr},
    {"Mode4TypesTheMinus", 4, "", 8, times(10, kRight) + std::vector<Step>{kPress}, "-"},
    {"Mode5DigitsOfRow0", 5, "", 8, {kPress, pad(2)}, "12"},
    {"Mode1NoEqualsSign", 1, "", 8, times(11, kRight) + std::vector<Step>{kPress, kLeft, kPress}, "-"},
    {"Mode6TypesLikeMode0", 6, "", 8, {kDown, kPress}, "q"},
    {"UnknownModeTypesNoKey", 9, "", 8, {kPress, kDown, kPress}, nullptr},
};

// The name becomes the end of the test's full name, as in
// Sessions/Typing.RepliesWithTheEditedText/ShiftTogglesTheLayer, so one session can be run by
// filter. Names must be unique within the table.
INSTANTIATE_TEST_SUITE_P(Sessions, Typing, testing::ValuesIn(kSessions),
                         [](const testing::TestParamInfo<Session>& c) { return c.param.name; });

}  // namespace
