/*
 * Opens the on-screen keyboard page with engine events, moves and presses keys with more events,
 * and reads the result back from the page's paint calls or from the replies it sends. The page's
 * state is judged by what it draws: a key's place gives its row and column, the fill tells where
 * the highlight is, and the label's grey tells whether the key types. Keys sit on a grid of 51
 * units with the function row below it, and the tests recompute those coordinates. A case must
 * open the keyboard first, then step, and only then take a drawing, since a drawing is a snapshot
 * that later steps do not change. The parameterised cases walk whole tables of row moves and of
 * enabled keys, reopening the keyboard for a known start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <utility>

#include "MenuAppTest.h"
#include "qvif_events.h"

namespace {

using namespace menuapp_test;

constexpr int kSoftKeyMenu = 26;
// Width of one character cell in the text box. It is 19 + 3/32, which a double holds exactly, so
// sums such as 130.5 + kCell can be matched with == by findString and findRectangle.
constexpr double kCell = 19.09375;

class SoftKeyDrawing : public testing::Test {
protected:
    // The menu has to be open before any event is built, as the helpers address the page by the id
    // the engine gave it.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startApps(harness));
        ASSERT_TRUE(harness.openMenu(kSoftKeyMenu));
    }
    // The mode travels in the event's value. The text is cut to the size of the field and copied
    // without a terminator, so the bytes after it stay as pageEvent left them.
    void open(int mode, const char* text, int maxLength) {
        QvifEvent e = pageEvent(harness, kSoftKeyMenu, QvifEvent::kKeyboardOpen, 0, int16_t(mode));
        std::memcpy(e.text, text, std::min(std::strlen(text), sizeof e.text));
        e.maxLength = uint16_t(maxLength);
        harness.deliver(e);
    }
    // For an encoder, code picks the knob (0 text cursor, 1 rows, 2 columns) and value the
    // direction. For a function key, code 1 presses the highlighted key and code 3 is OK.
    void step(uint8_t kind, int16_t code, int16_t value = 0) {
        harness.deliver(pageEvent(harness, kSoftKeyMenu, kind, code, value));
    }
    // Colour of the first rectangle or string at that place; fails when absent.
    QvtkColor rectangleColour(double x, double y, double w, double h) {
        const int i = findRectangle(drawing, x, y, w, h);
        EXPECT_GE(i, 0) << "no rectangle at " << x << "," << y;
        // No colour has negative parts, so an absent rectangle also fails the caller's comparison,
        // and colourAt is never given an index of -1.
        return i < 0 ? QvtkColor{-1, -1, -1, -1} : colourAt(drawing, i);
    }
    QvtkColor stringColour(const char* text, double x, double y) {
        const int i = findString(drawing, text, x, y);
        EXPECT_GE(i, 0) << "no \"" << text << "\" at " << x << "," << y;
        return i < 0 ? QvtkColor{-1, -1, -1, -1} : colourAt(drawing, i);
    }

    qv::Harness harness;
    // The colour helpers read this member, not the screen: assign shownDrawing() to it after the
    // last step.
    QvtkDrawing drawing;
};

TEST_F(SoftKeyDrawing, OpenedKeyboardWithItsTextBoxKeysTextAndFooter) {
    open(0, "ab", 8);
    drawing = shownDrawing();
    ASSERT_FALSE(drawing.calls.empty());
    ASSERT_GE(drawing.calls.size(), 2u);
    EXPECT_EQ(drawing.calls[0].op, QvtkPaintCall::Op::Translate);
    EXPECT_EQ(drawing.calls[0].a[0], -1);
    EXPECT_EQ(drawing.calls[1].op, QvtkPaintCall::Op::Scale);
    // Together with the translation by -1 this maps 0..800 and 0..480 to -1..1, so all later
    // coordinates are in units of an 800 by 480 screen.
    EXPECT_FLOAT_EQ(float(drawing.calls[1].a[0]), 2.0f / 800);
    EXPECT_FLOAT_EQ(float(drawing.calls[1].a[1]), 2.0f / 480);

    // The box is as wide as the maximum length, not the text: 8 * 19.09375 + 10 = 162.75, with 5
    // units of margin on either side of the cells.
    EXPECT_EQ(rectangleColour(116, 405, 8 * kCell + 10, 30), grey(0.2));
    EXPECT_EQ(rectangleColour(75, 329, 50, 50), kHighlight);  // row 0, column 0
    EXPECT_EQ(rectangleColour(126, 329, 50, 50), grey(0.2));
    // The function keys span grid columns: width 101 is two columns (2 * 51 - 1) from column 1,
    // 203 is four from column 4, and the last is two from column 9.
    EXPECT_EQ(rectangleColour(126, 125, 101, 50), grey(0.2));
    EXPECT_EQ(rectangleColour(279, 125, 203, 50), grey(0.2));
    EXPECT_EQ(rectangleColour(534, 125, 101, 50), grey(0.2));

    // The highlighted key has a dark label on its bright fill; the other keys have a light label
    // on a dark fill.
    EXPECT_EQ(stringColour("1", 100, 344), grey(0.2));
    EXPECT_EQ(stringColour("2", 151, 344), grey(0.8));
    EXPECT_EQ(stringColour("DEL", 712, 344), grey(0.8));
    EXPECT_EQ(stringColour("z", 151, 191), grey(0.8));
    EXPECT_EQ(alignmentAt(drawing, findString(drawing, "z", 151, 191)), 1);
    EXPECT_EQ(stringColour("Shift", 176, 140), grey(0.8));
    EXPECT_EQ(stringColour("SPACE", 380, 140), grey(0.8));
    EXPECT_EQ(stringColour("Shift", 584, 140), grey(0.8));
    // Both Shift keys have the same text, so each label is looked up by its x as well. SPACE
    // passes 101 like the Shifts although its key is 203 wide.
    for (const auto& [label, x] : {std::pair{"Shift", 176}, std::pair{"SPACE", 380}, std::pair{"Shift", 584}}) {
        const int i = findString(drawing, label, x, 140);
        ASSERT_GE(i, 0) << label;
        EXPECT_EQ(drawing.calls[size_t(i)].a[2], 101) << label << " at " << x;
        EXPECT_EQ(drawing.calls[size_t(i)].a[3], 18) << label << " at " << x;
    }
    const int one = findString(drawing, "1", 100, 344);
    ASSERT_GE(one, 0);
    EXPECT_EQ(drawing.calls[size_t(one)].a[2], 50);
    EXPECT_EQ(drawing.calls[size_t(one)].a[3], 18);

    // The cursor starts under the first character, not after the text: x is the box's 116 plus the
    // margin of 5, and the negative height draws it downwards from 409.
    EXPECT_EQ(rectangleColour(121, 409, 19, -1), grey(0.8));
    EXPECT_GE(findString(drawing, "a", 130.5, 409), 0);
    EXPECT_GE(findString(drawing, "b", 130.5 + kCell, 409), 0);

    EXPECT_EQ(rectangleColour(488, 0, 138, 48), grey(0.2));
    EXPECT_EQ(stringColour("F4:", 490, 24), grey(0.8));
    EXPECT_EQ(stringColour("OK", 490, 0), grey(0.8));
    EXPECT_EQ(alignmentAt(drawing, findString(drawing, "OK", 490, 0)), 0);
    EXPECT_GE(findString(drawing, "CANCEL", 650, 0), 0);
    EXPECT_GE(findString(drawing, "LEFT/RIGHT", 330, 0), 0);
}

TEST_F(SoftKeyDrawing, NoKeyWhereTheLayerHasNoLabel) {
    open(0, "", 8);
    drawing = shownDrawing();
    // Grid places follow x = 75 + 51 * column and y = 329 - 51 * row, so row 3 is at 329 - 153 =
    // 176 and column 12 at 75 + 612 = 687.
    EXPECT_EQ(findRectangle(drawing, 75, 176, 50, 50), -1);   // row 3, column 0
    EXPECT_EQ(findRectangle(drawing, 687, 227, 50, 50), -1);  // row 2, column 12 without shift
    EXPECT_EQ(countStrings(drawing, "DEL"), 1);
}

TEST_F(SoftKeyDrawing, EmptyTextHidesOk) {
    open(0, "", 8);
    drawing = shownDrawing();
    // The button's box stays in the footer; only its two labels go.
    EXPECT_GE(findRectangle(drawing, 488, 0, 138, 48), 0);
    EXPECT_EQ(countStrings(drawing, "OK"), 0);
    EXPECT_EQ(countStrings(drawing, "F4:"), 0);
}

TEST_F(SoftKeyDrawing, IpModeGreysWhatItCannotType) {
    open(7, "1", 15);
    drawing = shownDrawing();
    // Labels sit at x = 100 + 51 * column and y = 344 - 51 * row. A key the mode does not allow is
    // still drawn, with its label at 0.3 instead of 0.8.
    EXPECT_EQ(stringColour("q", 100, 293), grey(0.3));
    EXPECT_EQ(stringColour("9", 508, 344), grey(0.8));
    EXPECT_EQ(stringColour("-", 610, 344), grey(0.3));
    EXPECT_EQ(stringColour(".", 559, 191), grey(0.8));
    EXPECT_EQ(stringColour("Shift", 176, 140), grey(0.3));
    EXPECT_EQ(stringColour("SPACE", 380, 140), grey(0.3));
    EXPECT_EQ(rectangleColour(116, 405, 15 * kCell + 10, 30), grey(0.2));
}

TEST_F(SoftKeyDrawing, SecretModeShowsAsterisks) {
    open(6, "ab", 8);
    drawing = shownDrawing();
    EXPECT_GE(findString(drawing, "*", 130.5, 409), 0);
    EXPECT_GE(findString(drawing, "*", 130.5 + kCell, 409), 0);
    EXPECT_EQ(findString(drawing, "a", 130.5, 409), -1);
}

TEST_F(SoftKeyDrawing, ShiftLightsTheLeftShiftAndTheShiftedLabels) {
    open(0, "abc", 8);
    step(QvifEvent::kEncoder, 2, 1);   // column 1
    step(QvifEvent::kEncoder, 1, -1);  // left Shift
    step(QvifEvent::kFunctionKey, 1);  // shift on
    step(QvifEvent::kEncoder, 2, 1);   // SPACE
    drawing = shownDrawing();
    // Two fills are bright here: the left Shift because shift is on, SPACE because the highlight
    // is there. The labels tell them apart, as only the highlighted key's turns dark.
    EXPECT_EQ(rectangleColour(126, 125, 101, 50), kHighlight);
    EXPECT_EQ(rectangleColour(279, 125, 203, 50), kHighlight);
    EXPECT_EQ(stringColour("SPACE", 380, 140), grey(0.2));
    EXPECT_EQ(stringColour("Shift", 176, 140), grey(0.8));
    EXPECT_EQ(stringColour("!", 100, 344), grey(0.8));
    EXPECT_EQ(rectangleColour(75, 329, 50, 50), grey(0.2));
    EXPECT_GE(findRectangle(drawing, 687, 227, 50, 50), 0);  // the grave accent key
}

TEST_F(SoftKeyDrawing, CursorFollowsTheCursorEncoder) {
    open(0, "abc", 8);
    step(QvifEvent::kEncoder, 0, 1);
    step(QvifEvent::kEncoder, 0, 3);
    drawing = shownDrawing();
    // The first step goes to cell 1 and the second ends at cell 2, under the last of the three
    // characters: 121 + 38.1875.
    EXPECT_EQ(rectangleColour(121 + 2 * kCell, 409, 19, -1), grey(0.8));
}

}  // namespace

namespace {

// Searches on from one place after each match, so overlapping matches would count as well.
size_t occurrences(const std::string& in, const std::string& what) {
    size_t n = 0;
    for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
    return n;
}

TEST_F(SoftKeyDrawing, TheScreenShowsWhatWasJustTyped) {
    open(0, "", 8);
    // The 7 key's own label is in the picture too, so the typed text shows as one more than this
    // starting count. The angle brackets keep a 7 inside a coordinate from counting.
    const size_t keyLabelsOnly = occurrences(harness.screenSvg(), ">7<");
    step(QvifEvent::kPadKey, 7);
    EXPECT_EQ(occurrences(harness.screenSvg(), ">7<"), keyLabelsOnly + 1);
    // Pad key 11 takes the typed character away again.
    step(QvifEvent::kPadKey, 11);
    EXPECT_EQ(occurrences(harness.screenSvg(), ">7<"), keyLabelsOnly);
}

}  // namespace

namespace {

// Where the highlight is, read from the drawing: a key of rows 0-3, or the
// function row (row 4, keys 0-2).
struct Place {
    int row;
    int column;
    bool operator==(const Place&) const = default;
};
// Lets a failed comparison of places print as (row,column) in the test's output.
std::ostream& operator<<(std::ostream& out, const Place& p) { return out << "(" << p.row << "," << p.column << ")"; }

// Tries the places where a key could be and returns the first whose fill is the highlight colour.
// With shift on and the highlight on SPACE, both are bright, so the left Shift is tried last and
// SPACE wins. The result is (-1,-1) when nothing is lit, which no test expects.
Place highlighted(const QvtkDrawing& d) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 13; ++column) {
            const int i = findRectangle(d, 75 + 51 * column, 480 - (151 + 51 * row), 50, 50);
            if (i >= 0 && colourAt(d, i) == kHighlight) return {row, column};
        }
    // The left Shift also shows a shift that is on: it counts last.
    const double functionKeys[3][2] = {{126, 101}, {279, 203}, {534, 101}};
    for (int key : {1, 2, 0}) {
        const int i = findRectangle(d, functionKeys[key][0], 125, functionKeys[key][1], 50);
        if (i >= 0 && colourAt(d, i) == kHighlight) return {4, key};
    }
    return {-1, -1};
}

// The row moves from every column of one key row: each character of `up`
// and `down` is the row reached in the same column, or L, S, R for the left
// Shift, SPACE and the right Shift.
struct RowMoves {
    // `up` and `down` need the same length, because the test takes the row's last column from
    // `down` alone. Both are indexed by column minus `first`.
    int shift;
    int row;
    int first;  // the row's first column; the strings run to its last
    const char* down;
    const char* up;
};
std::ostream& operator<<(std::ostream& out, const RowMoves& m) {
    return out << "shift " << m.shift << " row " << m.row;
}

// The position in "LSR" is the key's number in the function row, so S gives (4,1). A digit is a
// row and keeps the column: '3' from column 8 gives (3,8).
Place reached(char code, int column) {
    const char* keys = "LSR";
    if (const char* key = std::strchr(keys, code)) return {4, int(key - keys)};
    return {code - '0', column};
}

// A move skips rows without a key in its column. Up from row 0 without shift: column 0 passes the
// function row and row 3 and lands on row 2, columns 1 and 2 meet the left Shift, column 3 falls
// between function keys to row 3, and column 12 finds no other key and stays on row 0. With shift,
// row 2 has a key in column 12, so the last code is 2.
const RowMoves kRowMoves[] = {
    {0, 0, 0, "1111111111110", "2LL3SSSS3RR20"}, {1, 0, 0, "1111111111112", "2LL3SSSS3RR22"},
    {0, 1, 0, "222222222222", "000000000000"},   {1, 1, 0, "222222222222", "000000000000"},
    {0, 2, 0, "033333333330", "111111111111"},   {1, 2, 0, "0333333333300", "1111111111110"},
    {0, 3, 1, "LL0SSSS0RR", "2222222222"},       {1, 3, 1, "LL0SSSS0RR", "2222222222"},
};

class SoftKeyMoves : public SoftKeyDrawing, public testing::WithParamInterface<RowMoves> {
protected:
    void move(int source, int direction) { step(QvifEvent::kEncoder, int16_t(source), int16_t(direction)); }
    // Paints afresh on each call, so it shows the state after the latest step.
    Place now() { return highlighted(shownDrawing()); }
    // Opens the keyboard, sets the shift from the left Shift key and goes to
    // the row's first column.
    void start(int shift, int row, int column) {
        // Opening again is what brings back row 0, column 0 with shift off, whatever the move
        // before it did.
        open(0, "", 8);
        // Column 1 is the way to the left Shift, as column 0 has no function key under it. After
        // the press, down and left lead back to row 0, column 0.
        if (shift) {
            move(2, 1);
            move(1, -1);
            step(QvifEvent::kFunctionKey, 1);
            move(1, 1);
            move(2, -1);
        }
        // Row 3 has no key in column 0, so the way down has to run through column 1; the column
        // loop below then starts from 1 as well.
        if (row == 3) move(2, 1);
        for (int r = 0; r < row; ++r) move(1, 1);
        for (int c = row == 3 ? 1 : 0; c < column; ++c) move(2, 1);
        // A fatal failure only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_EQ(now(), (Place{row, column}));
    }
};

TEST_P(SoftKeyMoves, EveryColumnOfTheRowLeadsWhereTheLayoutSays) {
    const RowMoves& m = GetParam();
    // For row 3 this is 1 + 10 - 1 = 10.
    const int last = m.first + int(std::strlen(m.down)) - 1;
    for (int column = m.first; column <= last; ++column) {
        SCOPED_TRACE("column " + std::to_string(column));
        for (const auto& [direction, codes] : {std::pair{1, m.down}, std::pair{-1, m.up}}) {
            // Starts over for every single move, so one wrong move cannot shift the places
            // expected of the next.
            ASSERT_NO_FATAL_FAILURE(start(m.shift, m.row, column));
            move(1, direction);
            EXPECT_EQ(now(), reached(codes[column - m.first], column)) << "row move " << direction;
        }
        // Column moves step by one and wrap at the row's ends.
        for (const int direction : {1, -1}) {
            ASSERT_NO_FATAL_FAILURE(start(m.shift, m.row, column));
            move(2, direction);
            int to = column + direction;
            // In row 3, right from column 10 gives 11 and wraps to 1; left from column 1 gives 0
            // and wraps to 10.
            to = to > last ? m.first : (to < m.first ? last : to);
            EXPECT_EQ(now(), (Place{m.row, to})) << "column move " << direction;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SoftKeyMoves, testing::ValuesIn(kRowMoves),
                         [](const testing::TestParamInfo<RowMoves>& c) {
                             // Shift and row together are unique in the table, which keeps the
                             // test names unique as gtest requires.
                             return "Shift" + std::to_string(c.param.shift) + "Row" + std::to_string(c.param.row);
                         });

// Leaving the function row returns to the column the key stands for, on row
// 0 downwards and row 3 upwards.
TEST_F(SoftKeyDrawing, FunctionRowReturnsUnderItsKeys) {
    // The leftmost grid column each function key covers: 126, 279 and 534 are 75 + 51 * 1, 4 and
    // 9.
    const int under[3] = {1, 4, 9};
    for (int key = 0; key < 3; ++key) {
        for (const auto& [direction, row] : {std::pair{1, 0}, std::pair{-1, 3}}) {
            open(0, "", 8);
            step(QvifEvent::kEncoder, 2, 1);
            step(QvifEvent::kEncoder, 1, -1);  // row 0, column 1, up: the left Shift
            // Three steps go once round the function row and end on the left Shift again, so this
            // also checks the wrap. The extra `key` steps then lead to the key wanted.
            for (int k = 0; k < key + 3; ++k) step(QvifEvent::kEncoder, 2, 1);
            ASSERT_EQ(highlighted(shownDrawing()), (Place{4, key}));
            step(QvifEvent::kEncoder, 1, int16_t(direction));
            EXPECT_EQ(highlighted(shownDrawing()), (Place{row, under[key]})) << "key " << key << " " << direction;
        }
    }
}

}  // namespace

namespace {

// Which keys type, by mode and shift, as their labels show it: X types, a
// dot does not (where a key exists).
struct EnabledKeys {
    // Each string of `rows` has one character per grid column, 13 in all, so a row is indexed by
    // the column itself, without an offset.
    int mode;
    int shift;
    const char* rows[4];
};
std::ostream& operator<<(std::ostream& out, const EnabledKeys& e) {
    return out << "mode " << e.mode << " shift " << e.shift;
}

// Mode 3 is listed with shift 1 only: it opens with the shifted labels, and the tests below do not
// press Shift for it.
const EnabledKeys kEnabledKeys[] = {
    {0, 0, {"XXXXXXXXXXXXX", "XXXXXXXXXXXX.", "XXXXXXXXXXXX.", ".XXXXXXXXXX.."}},
    {0, 1, {"XXXXXXXXXXXXX", "XXXXXXXXXXXX.", "XXXXXXXXXXXXX", ".XXXXXXXXXX.."}},
    {6, 0, {"XXXXXXXXXXXXX", "XXXXXXXXXXXX.", "XXXXXXXXXXXX.", ".XXXXXXXXXX.."}},
    {6, 1, {"XXXXXXXXXXXXX", "XXXXXXXXXXXX.", "XXXXXXXXXXXXX", ".XXXXXXXXXX.."}},
    {1, 0, {"XXXXXXXXXXX.X", "XXXXXXXXXX...", "XXXXXXXXX.X..", ".XXXXXXX.X..."}},
    {1, 1, {"XXXXXXX.XXX.X", "XXXXXXXXXXXX.", "XXXXXXXXX...X", ".XXXXXXX....."}},
    {2, 0, {"............X", "XXXXXXXXXX...", "XXXXXXXXX....", ".XXXXXXX....."}},
    {3, 1, {"............X", "XXXXXXXXXX...", "XXXXXXXXX....", ".XXXXXXX....."}},
    {4, 0, {"..........XXX", "..........XX.", "........XXXX.", "........XXX.."}},
    {4, 1, {"XXXXXXXXXXXXX", "..........XX.", ".........XXXX", "........XXX.."}},
    {5, 0, {"XXXXXXXXXXXXX", "..........XX.", "........XXXX.", "........XXX.."}},
    {5, 1, {"XXXXXXXXXXXXX", "..........XX.", ".........XXXX", "........XXX.."}},
    {7, 0, {"XXXXXXXXXX..X", ".............", ".............", ".........X..."}},
};

// Takes whatever text is drawn there, since the label depends on shift. -1 means there is no key
// at that place.
int labelAt(const QvtkDrawing& d, double x, double y) {
    for (size_t i = 0; i < d.calls.size(); ++i) {
        const QvtkPaintCall& c = d.calls[i];
        if (c.op == QvtkPaintCall::Op::String && c.a[0] == x && c.a[1] == y) return int(i);
    }
    return -1;
}

class SoftKeyEnabled : public SoftKeyDrawing, public testing::WithParamInterface<EnabledKeys> {};

TEST_P(SoftKeyEnabled, LabelsShowWhichKeysType) {
    const EnabledKeys& e = GetParam();
    open(e.mode, "", 8);
    // To the left Shift, so that no key of rows 0-3 is highlighted.
    step(QvifEvent::kEncoder, 2, 1);
    // The highlighted key's label is dark whether it types or not, so the highlight has to leave
    // the keys that are checked.
    step(QvifEvent::kEncoder, 1, -1);
    if (e.shift && e.mode != 3) step(QvifEvent::kFunctionKey, 1);
    drawing = shownDrawing();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 13; ++column) {
            const int i = labelAt(drawing, 100 + 51 * column, 480 - (136 + 51 * row));
            // A dot covers both a key that does not type and a place without a key; an X demands
            // that the key exists.
            const bool types = e.rows[row][column] == 'X';
            if (i < 0) {
                EXPECT_FALSE(types) << "no key at row " << row << " column " << column;
                continue;
            }
            EXPECT_EQ(colourAt(drawing, i), grey(types ? 0.8 : 0.3)) << "row " << row << " column " << column;
        }
}

// The character each key types, by shift and row; a blank where there is no
// key (and under DEL).
const char* const kTyped[2][4] = {
    {"1234567890-= ", "qwertyuiop[] ", "asdfghjkl;'\\ ", " zxcvbnm,./  "},
    {"!@#$%^&*()_+ ", "QWERTYUIOP{} ", "ASDFGHJKL:\"|`", " ZXCVBNM<>?  "},
};
// The columns the highlight takes in each row, by shift.
const int kFirstColumn[4] = {0, 0, 0, 1};
// Shift adds the key in column 12 of row 2. In row 0 the last column is DEL.
const int kLastColumn[2][4] = {{12, 11, 11, 10}, {12, 11, 12, 10}};

// Presses every key of a row in turn, those that should not type included, then sends the text
// with OK and compares it with the characters the table allows. In mode 4 without shift, row 0
// gives "-=": columns 0 to 9 add nothing, and DEL, pressed last, leaves the text whole.
TEST_P(SoftKeyEnabled, EachKeyOfARowTypesAsTheTableSays) {
    const EnabledKeys& e = GetParam();
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // A limit of 32 leaves room for a full row, so the length never stops a key from typing.
        open(e.mode, "", 32);
        step(QvifEvent::kEncoder, 2, 1);  // column 1: a key in every row
        if (e.shift && e.mode != 3) {
            step(QvifEvent::kEncoder, 1, -1);  // the left Shift
            step(QvifEvent::kFunctionKey, 1);
            step(QvifEvent::kEncoder, 1, 1);  // back to row 0, column 1
        }
        for (int r = 0; r < row; ++r) step(QvifEvent::kEncoder, 1, 1);
        if (kFirstColumn[row] == 0) step(QvifEvent::kEncoder, 2, -1);
        ASSERT_EQ(highlighted(shownDrawing()), (Place{row, kFirstColumn[row]}));
        // Cleared after the way to the row, so that the replies read below belong to this row's
        // keys and OK.
        harness.clearRequests();
        std::string typed;
        for (int column = kFirstColumn[row]; column <= kLastColumn[e.shift][row]; ++column) {
            // The step comes before the press and is skipped for the first column, where the
            // highlight already is.
            if (column > kFirstColumn[row]) step(QvifEvent::kEncoder, 2, 1);
            step(QvifEvent::kFunctionKey, 1);
            const char ch = kTyped[e.shift][row][column];
            if (e.rows[row][column] == 'X' && ch != ' ') typed += ch;
        }
        step(QvifEvent::kFunctionKey, 3);  // OK: sends the text unless it is empty
        std::vector<std::string> replies;
        for (const qv::SentRecord& r : harness.requests())
            if (r.kind == QvifImeEvent::wireKind) replies.push_back(r.as<QvifImeEvent>().text);
        // Exactly one reply is expected, with the whole text. A row where nothing types, such as
        // row 1 in mode 7, must send none.
        EXPECT_EQ(replies, typed.empty() ? std::vector<std::string>{} : std::vector<std::string>{typed});
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SoftKeyEnabled, testing::ValuesIn(kEnabledKeys),
                         [](const testing::TestParamInfo<EnabledKeys>& c) {
                             return "Mode" + std::to_string(c.param.mode) + "Shift" + std::to_string(c.param.shift);
                         });

}  // namespace
