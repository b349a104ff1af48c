// The soft keyboard: the page on which the string fields of every menu are
// edited. The toolkit opens it with an open event and takes the reply.
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "AppConnection.h"
#include "AppRegister.h"
#include "DialogPaint.h"
#include "QvifConnection.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "qvif_events.h"

namespace {

constexpr int kKeyRows = 4;
// The function row follows key rows 0 to 3 and has no entry in kLabels or kEnabled, so code must
// handle it before indexing either table.
constexpr int kFunctionRow = 4;
constexpr int kColumns = 13;
constexpr int kFunctionKeys = 3;
constexpr int kMaxText = 32;
constexpr int kModes = 8;

constexpr int kDelColumn = 12;
constexpr int kLeftShift = 0;
constexpr int kSpace = 1;

// A key's label; it types its first character. Empty: no key.
using KeyRow = std::array<const char*, kColumns>;
// Indexed by shift, row and column. A change to which labels are empty must be matched in
// kColumnRanges.
constexpr KeyRow kLabels[2][kKeyRows] = {
    {
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "DEL"},
        {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "[", "]", ""},
        {"a", "s", "d", "f", "g", "h", "j", "k", "l", ";", "'", "\\", ""},
        {"", "z", "x", "c", "v", "b", "n", "m", ",", ".", "/", "", ""},
    },
    {
        {"!", "@", "#", "$", "%", "^", "&", "*", "(", ")", "_", "+", "DEL"},
        {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "{", "}", ""},
        {"A", "S", "D", "F", "G", "H", "J", "K", "L", ":", "\"", "|", "`"},
        {"", "Z", "X", "C", "V", "B", "N", "M", "<", ">", "?", "", ""},
    },
};

struct ColumnRange {
    int first;
    int last;
};
// First and last column that hold a key, by shift and row; the fifth pair is the function row. The
// third row reaches column 12 only with shift, where it has the backquote key.
constexpr ColumnRange kColumnRanges[2][kKeyRows + 1] = {
    {{0, 12}, {0, 11}, {0, 11}, {1, 10}, {0, 2}},
    {{0, 12}, {0, 11}, {0, 12}, {1, 10}, {0, 2}},
};

// Which keys type, by mode and shift: one string per row, 'X' types.
using EnabledRows = std::array<std::string_view, kKeyRows>;
constexpr EnabledRows kNone = {".............", ".............", ".............", "............."};
// Indexed by mode, shift and row. Modes 2 and 7 hold shift off and mode 3 holds it on, so kNone
// fills the half they never reach.
constexpr EnabledRows kEnabled[kModes][2] = {
    {{"XXXXXXXXXXXXX", "XXXXXXXXXXXX.", "XXXXXXXXXXXX.", ".XXXXXXXXXX.."},
     {"XXXXXXXXXXXXX", "XXXXXXXXXXXX.", "XXXXXXXXXXXXX", ".XXXXXXXXXX.."}},
    {{"XXXXXXXXXXX.X", "XXXXXXXXXX...", "XXXXXXXXX.X..", ".XXXXXXX.X..."},
     {"XXXXXXX.XXX.X", "XXXXXXXXXXXX.", "XXXXXXXXX...X", ".XXXXXXX....."}},
    {{"............X", "XXXXXXXXXX...", "XXXXXXXXX....", ".XXXXXXX....."}, kNone},
    {kNone, {"............X", "XXXXXXXXXX...", "XXXXXXXXX....", ".XXXXXXX....."}},
    {{"..........XXX", "..........XX.", "........XXXX.", "........XXX.."},
     {"XXXXXXXXXXXXX", "..........XX.", ".........XXXX", "........XXX.."}},
    {{"XXXXXXXXXXXXX", "..........XX.", "........XXXX.", "........XXX.."},
     {"XXXXXXXXXXXXX", "..........XX.", ".........XXXX", "........XXX.."}},
    {{"XXXXXXXXXXXXX", "XXXXXXXXXXXX.", "XXXXXXXXXXXX.", ".XXXXXXXXXX.."},
     {"XXXXXXXXXXXXX", "XXXXXXXXXXXX.", "XXXXXXXXXXXXX", ".XXXXXXXXXX.."}},
    {{"XXXXXXXXXX..X", ".............", ".............", ".........X..."}, kNone},
};

// Where the highlight lands in the function row, and which column of the
// key rows each function key stands under.
constexpr int kFunctionKeyUnder[kColumns] = {-1, 0, 0, -1, 1, 1, 1, 1, -1, 2, 2, -1, -1};
// These columns map back to the same keys through kFunctionKeyUnder: 1 to 0, 4 to 1 and 9 to 2.
// Moving out of the function row and straight back therefore keeps the key.
constexpr int kColumnOfFunctionKey[kFunctionKeys] = {1, 4, 9};

enum : int16_t { kModeIp = 7, kModeUpper = 3, kModeSecret = 6 };

bool modeIs(int mode, std::initializer_list<int> modes) {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}
bool shiftLocked(int mode) { return modeIs(mode, {2, kModeUpper, kModeIp}); }
bool spaceTypes(int mode) { return mode != kModeIp; }
// Mode 4 refuses pad digits but still takes the point, in line with its unshifted rows in
// kEnabled.
bool padDigitsType(int mode) { return !modeIs(mode, {2, kModeUpper, 4}); }
bool padPointTypes(int mode) { return !modeIs(mode, {2, kModeUpper}); }

enum PadKey : int16_t { kPadPoint = 10, kPadBackspace = 11 };
enum FunctionSource : uint8_t { kTypeF2 = 1, kTypeF3 = 2, kOk = 3, kCancel = 4 };
enum EncoderSource : uint8_t { kCursorEncoder = 0, kRowEncoder = 1, kColumnEncoder = 2 };

// Holds the text being edited, the cursor and the highlighted key. The input methods change this
// state and paint draws from it. While row is 0 to 3, column indexes kLabels; while row is 4, it
// is a function key from 0 to 2.
class SoftKeyDialog : public QvtkOwnerDraw {
public:
    static constexpr int kStyle = 3;
    SoftKeyDialog() : QvtkOwnerDraw(kStyle) {}

    void open(const QvifEvent& e);
    void padKey(int16_t code);
    void functionKey(uint8_t source);
    void encoder(uint8_t source, int16_t value);
    void paint() override;

private:
    int length() const { return static_cast<int>(std::strlen(text)); }
    bool hasKey(int r, int c) const { return kLabels[shift][r][c][0] != '\0'; }
    bool keyEnabled(int r, int c) const;
    void type(char ch);
    void deleteAt(int at);
    void pressHighlighted();
    void clampCursor();
    void moveRow(int d);
    void moveColumn(int d);
    void reply(const char* replyText);

    int16_t shift = 0;
    int16_t row = 0;
    int16_t column = 0;
    int16_t cursor = 0;
    int16_t mode = 0;
    // The key-row column to return to when the highlight leaves the function row.
    int16_t savedColumn = 0;
    int16_t maxLength = 1;
    char text[kMaxText + 1] = {};
    // The text as it was on opening, which Cancel sends back.
    char openedText[kMaxText + 1] = {};
};

// Copies at most kMaxText characters: the event's text need not be
// terminated within its field.
void copyBounded(char (&to)[kMaxText + 1], const char* from, size_t fromSize) {
    const size_t n = std::min<size_t>(strnlen(from, fromSize), kMaxText);
    std::memcpy(to, from, n);
    // Clearing the rest terminates the text and removes remains of an earlier one, which matters
    // because reply sends the whole array.
    std::memset(to + n, 0, sizeof to - n);
}

// Starts a new edit with the cursor before the first character, so typing inserts in front of the
// existing text.
void SoftKeyDialog::open(const QvifEvent& e) {
    // A limit of 0 becomes 1 and one of 100 becomes 32, so text always has room for the
    // terminator.
    maxLength = static_cast<int16_t>(std::clamp<int>(e.maxLength, 1, kMaxText));
    mode = e.value;
    row = column = cursor = 0;
    copyBounded(text, e.text, sizeof e.text);
    copyBounded(openedText, e.text, sizeof e.text);
    shift = mode == kModeUpper ? 1 : 0;
}

bool SoftKeyDialog::keyEnabled(int r, int c) const {
    // The mode comes unchecked from the open event and would otherwise index outside kEnabled.
    if (mode < 0 || mode >= kModes) return false;
    return kEnabled[mode][shift][r][c] == 'X';
}

void SoftKeyDialog::type(char ch) {
    const int len = length();
    if (len >= maxLength) return;
    // Moves the tail together with its terminator: in "abc" with the cursor at 1, three bytes move
    // and the new character lands between a and b.
    std::memmove(text + cursor + 1, text + cursor, len - cursor + 1);
    text[cursor] = ch;
    ++cursor;
}

void SoftKeyDialog::deleteAt(int at) {
    const int len = length();
    // A cursor behind the last character has nothing to delete, so DEL does nothing there.
    if (at < 0 || at >= len) return;
    std::memmove(text + at, text + at + 1, len - at);
}

// The text box has maxLength cells, and the cursor must stay on one of them. With a limit of 4,
// typing the fourth character moves the cursor to 4 and this brings it back to 3. type leaves this
// step to its callers.
void SoftKeyDialog::clampCursor() {
    if (cursor >= maxLength) cursor = static_cast<int16_t>(maxLength - 1);
}

// Acts on the highlighted key. The function row comes first because row 4 lies outside the label
// tables.
void SoftKeyDialog::pressHighlighted() {
    if (row == kFunctionRow) {
        if (column == kSpace) {
            if (spaceTypes(mode)) type(' ');
            return;
        }
        // Columns 0 and 2 are both Shift. The highlight is in the function row at this point, so a
        // change of layout cannot leave it on an empty key.
        if (!shiftLocked(mode)) shift = static_cast<int16_t>(!shift);
        return;
    }
    // Must come before the typing branch: DEL is marked enabled in the table and would otherwise
    // type its first letter, D.
    if (row == 0 && column == kDelColumn) {
        deleteAt(cursor);
        return;
    }
    if (hasKey(row, column) && keyEnabled(row, column)) type(kLabels[shift][row][column][0]);
}

void SoftKeyDialog::padKey(int16_t code) {
    if (code >= 0 && code <= 9) {
        if (padDigitsType(mode)) type(static_cast<char>('0' + code));
    } else if (code == kPadPoint) {
        if (padPointTypes(mode)) type('.');
    } else if (code == kPadBackspace) {
        if (cursor == 0) return;
        deleteAt(cursor - 1);
        --cursor;
        // Backspace only moves the cursor left, so it needs no clamping.
        return;
    } else {
        return;
    }
    clampCursor();
}

void SoftKeyDialog::reply(const char* replyText) {
    QvifImeEvent answer;
    answer.mode = mode;
    // Copies all 33 bytes, so replyText must point to an array of that size, as text and
    // openedText do; a short string literal would be read past its end.
    std::memcpy(answer.text, replyText, sizeof text);
    answer.maxLength = maxLength;
    QvifConnection& connection = AppConnection::instance();
    connection.sendEvent(answer);
    connection.flush();
}

void SoftKeyDialog::functionKey(uint8_t source) {
    switch (source) {
    case kTypeF2:
    case kTypeF3:
        pressHighlighted();
        clampCursor();
        return;
    case kOk:
        // An empty text is not accepted: no reply goes out, and paint leaves the OK box blank on
        // the same condition.
        if (text[0] != '\0') reply(text);
        return;
    case kCancel:
        // Cancel answers too, with the opening text even when that is empty.
        reply(openedText);
        return;
    default:
        return;
    }
}

// d is 1 for down and -1 for up. The function row lies below row 3, so the vertical cycle runs
// through the four key rows, then the function row, then row 0 again.
void SoftKeyDialog::moveRow(int d) {
    if (row == kFunctionRow) {
        row = d > 0 ? 0 : kKeyRows - 1;
        // Only columns above a function key are ever saved, and those have keys in both row 0 and
        // row 3 with or without shift, so no check for an empty key is needed.
        column = savedColumn;
        return;
    }
    const bool intoFunctionRow = (row == kKeyRows - 1 && d > 0) || (row == 0 && d < 0);
    if (intoFunctionRow) {
        const int key = kFunctionKeyUnder[column];
        if (key >= 0) {
            savedColumn = column;
            row = kFunctionRow;
            column = static_cast<int16_t>(key);
            return;
        }
        // No function key lies under this column, so moving down skips that row and wraps to row
        // 0, where every column has a key.
        if (d > 0) {
            row = 0;
            return;
        }
        // Moving up from row 0 looks for the lowest row with a key: in column 0, row 3 is empty,
        // so the highlight lands on row 2.
        for (int r = kKeyRows - 1; r > 0; --r)
            if (hasKey(r, column)) {
                row = static_cast<int16_t>(r);
                return;
            }
        return;  // column 12 without shift: only row 0 has a key there
    }
    for (int step = 1; step <= kKeyRows; ++step) {
        // Steps over empty places: in column 0 going down from row 2, row 3 has no key, and the
        // second step gives 4 % 4 = 0. Adding kKeyRows keeps the index from going negative.
        const int r = ((row + d * step) % kKeyRows + kKeyRows) % kKeyRows;
        if (hasKey(r, column)) {
            row = static_cast<int16_t>(r);
            return;
        }
    }
}

// Wraps within the row's range: in row 3, moving right from column 10 leads to column 1. The
// ranges contain no empty keys, so one step is enough.
void SoftKeyDialog::moveColumn(int d) {
    const ColumnRange range = kColumnRanges[shift][row];
    int c = column + d;
    if (c < range.first) c = range.last;
    if (c > range.last) c = range.first;
    column = static_cast<int16_t>(c);
    // Moving along the function row changes the return column. Entering from column 5 and leaving
    // at once returns to 5, but after a step right to the second Shift it is 9.
    if (row == kFunctionRow) savedColumn = static_cast<int16_t>(kColumnOfFunctionKey[c]);
}

void SoftKeyDialog::encoder(uint8_t source, int16_t value) {
    // Only the direction counts: 1 or more is one step forward, anything else one step back,
    // whatever its size.
    const int d = value >= 1 ? 1 : -1;
    switch (source) {
    case kCursorEncoder:
        // The cursor may stand just behind the last character, unless the text has reached its
        // limit; clampCursor then pulls it back one cell.
        cursor = static_cast<int16_t>(std::clamp(cursor + d, 0, length()));
        clampCursor();
        return;
    case kRowEncoder:
        moveRow(d);
        return;
    case kColumnEncoder:
        moveColumn(d);
        return;
    default:
        return;
    }
}

// Layout of the keyboard in pixels of the 800 x 480 area.
constexpr double kAreaHeight = 480;
constexpr double kCell = 19.09375;  // one character of the text box
constexpr double kKeySize = 50;
constexpr double kKeyPitch = 51;
constexpr double kLabelHeight = 18;
constexpr double kDisabledGrey = 0.3;
constexpr double kDarkGrey = 0.2;
constexpr double kLightGrey = 0.8;

// labelX is the centre of the box, as in 126 + 50 = 176, because these labels are drawn centred.
struct FunctionKeyBox {
    double x;
    double width;
    double labelX;
    const char* label;
};
constexpr FunctionKeyBox kFunctionKeyBoxes[kFunctionKeys] = {
    {126, 101, 176, "Shift"}, {279, 203, 380, "SPACE"}, {534, 101, 584, "Shift"}};
constexpr double kFunctionKeyY = 125;
constexpr double kFunctionLabelY = 140;
constexpr double kFunctionLabelWidth = 101;  // also under the wider SPACE key

struct FooterBox {
    const char* key;
    const char* action;
};
constexpr FooterBox kFooter[] = {
    {"F1:", "CURSOR"}, {"F2:", "UP/DOWN"}, {"F3:", "LEFT/RIGHT"}, {"F4:", "OK"}, {"F5:", "CANCEL"}};
constexpr int kOkBox = 3;

// A disabled key keeps its dim label even when highlighted; otherwise the label is dark on the
// highlight and light on a dark key.
double labelGrey(bool usable, bool selected) {
    if (!usable) return kDisabledGrey;
    return selected ? kDarkGrey : kLightGrey;
}

// Draws the boxes before the labels so that the labels lie on top. The shift state picks the
// layout, and the mode decides which labels are dimmed.
void SoftKeyDialog::paint() {
    using namespace dialog_paint;
    QvtkPaint& p = pixels(*this);

    grey(p, kDarkGrey);
    // The box grows with the limit: 32 characters give 32 * 19.09375 + 10 = 621 pixels.
    p.drawRectangle(116, 405, maxLength * kCell + 10, 30);

    for (int r = 0; r < kKeyRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            if (!hasKey(r, c)) continue;
            if (r == row && c == column) highlight(p);
            else grey(p, kDarkGrey);
            // y runs upwards, so the row offset is subtracted: row 0 has its lower edge at 329 and
            // row 3 at 176.
            p.drawRectangle(75 + kKeyPitch * c, kAreaHeight - (151 + kKeyPitch * r), kKeySize, kKeySize);
        }
    for (int k = 0; k < kFunctionKeys; ++k) {
        // The left Shift also stays lit while shift is on; the right one lights only under the
        // highlight.
        const bool lit = (row == kFunctionRow && column == k) || (k == kLeftShift && shift);
        if (lit) highlight(p);
        else grey(p, kDarkGrey);
        p.drawRectangle(kFunctionKeyBoxes[k].x, kFunctionKeyY, kFunctionKeyBoxes[k].width, kKeySize);
    }

    p.fontAligned(kCentred);
    for (int r = 0; r < kKeyRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            if (!hasKey(r, c)) continue;
            grey(p, labelGrey(keyEnabled(r, c), r == row && c == column));
            p.drawString(100 + kKeyPitch * c, kAreaHeight - (136 + kKeyPitch * r), kKeySize, kLabelHeight,
                         kLabels[shift][r][c]);
        }
    for (int k = 0; k < kFunctionKeys; ++k) {
        const bool usable = k == kSpace ? spaceTypes(mode) : !shiftLocked(mode);
        grey(p, labelGrey(usable, row == kFunctionRow && column == k));
        p.drawString(kFunctionKeyBoxes[k].labelX, kFunctionLabelY, kFunctionLabelWidth, kLabelHeight,
                     kFunctionKeyBoxes[k].label);
    }

    grey(p, kLightGrey);
    p.drawRectangle(121 + kCell * cursor, 409, 19, -1);
    const int len = length();
    for (int i = 0; i < len; ++i) {
        // Masking affects the display only; text and the reply keep the real characters.
        const char cell[2] = {mode == kModeSecret ? '*' : text[i], '\0'};
        p.drawString(130.5 + kCell * i, 409, kCell, 20, cell);
    }

    p.fontAligned(kLeft);
    for (int k = 0; k < static_cast<int>(std::size(kFooter)); ++k) {
        grey(p, kDarkGrey);
        p.drawRectangle(8 + 160 * k, 0, 138, 48);
        if (k == kOkBox && len == 0) continue;
        grey(p, kLightGrey);
        p.drawString(10 + 160 * k, 24, 138, 22, kFooter[k].key);
        p.drawString(10 + 160 * k, 0, 138, 22, kFooter[k].action);
    }
}

}  // namespace

// Ties the dialog to its page and to the connection's events.
class SOFTKEY : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onEvent(const QvifEvent& event);

    SoftKeyDialog dialog;
    QvtkDefaultOwnerDraw status;
    QvtkPage page{"XptAssign"};
};

namespace {

constexpr int kMenuId = 26;
constexpr int kPage = 0;

SOFTKEY softkey;

}  // namespace

int SOFTKEY::init(int, char**) {
    if (!AppConnection::connect("SOFTKEY", "127.0.0.1")) return 1;
    AppConnection::registerPage("SOFTKEY", kMenuId, kPage);
    // Makes the dialog the page's drawing; onEvent later changes that same object.
    softkey.page.set(softkey.dialog);
    AppConnection::setCallback<QvifEvent>(&SOFTKEY::onEvent);
    return 1;
}

void SOFTKEY::onEvent(const QvifEvent& event) {
    // Events for other pages must not alter the text being edited.
    if (event.pageId != kPage) return;
    softkey.page.dispatchEvent(event);
    SoftKeyDialog& keyboard = softkey.dialog;
    switch (event.kind) {
    // Opening resets text, cursor, mode and shift, so the input events that follow act on the new
    // edit.
    case QvifEvent::kKeyboardOpen:
        keyboard.open(event);
        break;
    case QvifEvent::kPadKey:
        keyboard.padKey(event.code);
        break;
    case QvifEvent::kFunctionKey:
        keyboard.functionKey(event.source());
        break;
    case QvifEvent::kEncoder:
        keyboard.encoder(event.source(), event.value);
        break;
    default:
        break;
    }
}
