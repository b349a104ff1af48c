// The pattern selection app on the in-process engine: the group cursor, the
// number keys' requests, F5, the selection frame from the reports, and the
// drawing of the panels. The tests run in the folder of the generated
// pattern pictures, as menuapp does.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "AppFixture.h"
#include "qvif_bkgd.h"
#include "qvif_key.h"

namespace {

using namespace menuapp_test;

constexpr int kBackgroundMenuId = 23;
constexpr int kKeyMenuId = 24;

// A file that cannot be opened gives an empty vector and no error, so callers check the size
// before they index.
std::vector<uint8_t> readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes, lowest first, without a bounds check: the caller must know that at + 3 is
// inside. Widening each byte before the shift keeps the top one from overflowing a signed int.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// The generated pictures, read back as the app reads them.
TEST(PatternPictures, EachHoldsHeaderOffsetAndA128By128Atlas) {
    // One picture for each of the seven groups, with file names that count from 1 while groups
    // count from 0.
    for (int k = 1; k <= 7; ++k) {
        const auto bytes = readFile("./page" + std::to_string(k) + ".bmp");
        // The two usual bitmap headers take 14 + 40 bytes. The assertion also covers the fixed
        // positions read below, the last of which is byte 28.
        ASSERT_GE(bytes.size(), 54u) << k;
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        const uint32_t offset = le32(bytes, 10);
        EXPECT_EQ(le32(bytes, 18), 128u);
        EXPECT_EQ(le32(bytes, 22), 128u);
        EXPECT_EQ(bytes[28], 24);
        // At three bytes a pixel the atlas takes 49152 bytes. A row is 384 bytes, a multiple of
        // four, so no padding is needed between rows.
        EXPECT_LE(offset + 128u * 128u * 3u, bytes.size()) << k;
        // Leaves at most 848 bytes for the headers and anything else beside the pixels.
        EXPECT_LE(bytes.size(), 50000u);
    }
}

// Drives the two pattern pages with encoder and number key events addressed by menu id, and hands
// back what the app sent in response.
class PatternApp : public AppFixture {
protected:
    QvtkPage& background() { return open(kBackgroundMenuId); }
    QvtkPage& key() { return open(kKeyMenuId); }
    void event(int menuId, uint8_t kind, int16_t code, int16_t value = 0) {
        harness.deliver(pageEvent(harness, menuId, kind, code, value));
    }
    // Encoder 0 is the one that moves the group cursor. A negative step count turns it back.
    void turn(int menuId, int steps) { event(menuId, QvifEvent::kEncoder, 0, int16_t(steps)); }
    // Returns the records sent during this event only, so earlier requests do not disturb the
    // count.
    std::vector<qv::SentRecord> press(int menuId, int number) {
        return sentBy([&] { event(menuId, QvifEvent::kPadKey, int16_t(number)); });
    }
    // The group under the cursor, as the next number key requests it.
    int cursorOf(int menuId) {
        // There is no direct way to ask for the cursor, so this presses key 1 and reads the group
        // from the request. That is a real pick of pattern 0, so a test that cares about the
        // selection must not call it in between.
        const auto sent = press(menuId, 1);
        // -1 is no group, so a missing request fails the caller's comparison instead of indexing
        // an empty vector.
        if (sent.empty()) return -1;
        return menuId == kBackgroundMenuId ? sent[0].as<QvifBkgd>().patternGroup
                                           : sent[0].as<QvifKey>().keyPatternGroup;
    }
};

struct CursorCase {
    const char* name;
    // Each entry is an encoder event of its own, and the cursor is put back in range after each
    // one.
    std::vector<int> steps;
    int group;
};
void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

// Passing an end lands on the opposite end and the excess is dropped. From 5, three steps give 8,
// which becomes 0, where counting round seven groups would give 1. From 1, two steps back give -1,
// which becomes 6.
const CursorCase kCursorCases[] = {
    {"StartsAtWipe1", {}, 0},
    {"PlusOne", {1}, 1},
    {"PlusOneFromSixToZero", {6, 1}, 0},
    {"MinusOneFromZeroToSix", {-1}, 6},
    {"PlusThreeFromFiveToZeroNotOne", {5, 3}, 0},
    {"MinusTwoFromOneToSix", {1, -2}, 6},
    {"BackAndForth", {3, -1, 2}, 4},
};

class Cursor : public PatternApp, public testing::WithParamInterface<CursorCase> {};

TEST_P(Cursor, JumpsToTheOtherEnd) {
    const CursorCase& c = GetParam();
    // The page has to be open before it can take encoder events; its reference is not needed here.
    background();
    for (int s : c.steps) turn(kBackgroundMenuId, s);
    EXPECT_EQ(cursorOf(kBackgroundMenuId), c.group);
}

INSTANTIATE_TEST_SUITE_P(Steps, Cursor, testing::ValuesIn(kCursorCases), CaseName());

TEST_F(PatternApp, OtherEncodersDoNotMoveTheCursor) {
    background();
    // Both events carry steps that would move the cursor to 2 and then 3 if the encoder number
    // were ignored.
    event(kBackgroundMenuId, QvifEvent::kEncoder, 1, 2);
    event(kBackgroundMenuId, QvifEvent::kEncoder, 2, 1);
    EXPECT_EQ(cursorOf(kBackgroundMenuId), 0);
}

struct NumberCase {
    const char* name;
    int number;
    // For keys 1 to 9 this is one less than the key.
    int pattern;  // -1: nothing is sent
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

// Covers both ends of the valid keys and the first number outside on either side, 0 and 10.
const NumberCase kNumberCases[] = {
    {"Key1", 1, 0}, {"Key5", 5, 4}, {"Key9", 9, 8}, {"Key0Silent", 0, -1}, {"Key10Silent", 10, -1},
};

class NumberKeys : public PatternApp, public testing::WithParamInterface<NumberCase> {};

TEST_P(NumberKeys, BackgroundPageRequestsPatternAndGroup) {
    const NumberCase& c = GetParam();
    background();
    // Moves off group 0, so that the 2 expected in the request can only come from the cursor and
    // not from a default.
    turn(kBackgroundMenuId, 2);
    const auto sent = press(kBackgroundMenuId, c.number);
    // A silent key ends the test here, before the record that does not exist is looked at.
    if (c.pattern < 0) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    // Only the mask, pattern and group are set. Comparing all bytes therefore also proves that the
    // other fields go out at their defaults.
    QvifBkgd want;
    want.maskA = 1;
    want.pattern = uint8_t(c.pattern);
    want.patternGroup = 2;
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
}

TEST_P(NumberKeys, KeyPageRequestsKeyPatternAndGroup) {
    const NumberCase& c = GetParam();
    key();
    turn(kKeyMenuId, 3);
    const auto sent = press(kKeyMenuId, c.number);
    if (c.pattern < 0) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    QvifKey want;
    // The key page marks its pattern with 8 in maskA, where the background page uses 1, and sends
    // the other record type.
    want.maskA = 8;
    want.keyPattern = uint8_t(c.pattern);
    want.keyPatternGroup = 3;
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
}

INSTANTIATE_TEST_SUITE_P(Numbers, NumberKeys, testing::ValuesIn(kNumberCases), CaseName());

TEST_F(PatternApp, ANumberKeyIsEchoedOnStandardOutput) {
    background();
    // Capture begins after the page is open, so only output from the two key presses counts.
    testing::internal::CaptureStdout();
    press(kBackgroundMenuId, 5);
    // Key 0 is not a pattern key: it must add nothing to the expected text.
    press(kBackgroundMenuId, 0);
    // Captured output goes to a file, which stdio buffers, so the echo could still be waiting in
    // the buffer.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Push Number 5\n");
}

// Reads the untouched cursor of the key page first and then goes back to the background's, which
// must have kept its 4 while the other page was used.
TEST_F(PatternApp, EachPageHasItsOwnCursor) {
    background();
    turn(kBackgroundMenuId, 4);
    key();
    EXPECT_EQ(cursorOf(kKeyMenuId), 0);
    EXPECT_EQ(cursorOf(kBackgroundMenuId), 4);
}

TEST_F(PatternApp, F5ClosesThePage) {
    background();
    // Without this check the last line would also pass if no page had been open at all.
    ASSERT_TRUE(harness.openPage());
    ASSERT_TRUE(harness.functionKey(5));
    EXPECT_FALSE(harness.openPage());
}

TEST_F(PatternApp, APickReachesTheEngineAndIsFramedFromItsReport) {
    QvtkPage& page = background();
    // Group 1 with key 7 makes pattern 6, and both values are then looked up in the engine's state
    // and in the drawing.
    turn(kBackgroundMenuId, 1);
    press(kBackgroundMenuId, 7);
    EXPECT_EQ(harness.stored<QvifBkgd>().patternGroup, 1);
    EXPECT_EQ(harness.stored<QvifBkgd>().pattern, 6);
    // Pattern 6 of WIPE 2: the top left cell of the second panel.
    const QvtkDrawing d = page.ownerDraw()->render();
    // The sum is the second panel's left edge, its top, the title band of 20 and an inset of 1.
    // The negative height means the side runs down from there.
    const int frame = findRectangle(d, 14 + 194 + 1, 476 - 20 - 1, 2, -48);
    ASSERT_GE(frame, 0);
    EXPECT_EQ(colourAt(d, frame), kHighlight);
}

// ---- the drawing ----

// The frame of the cell the report selects: its top left corner, or none.
struct FrameCase {
    const char* name;
    int menuId;
    int group;
    int pattern;
    // The top left corner of the cell. Patterns count from the bottom left, three to a row, in
    // cells 63 wide and 50 high. Pattern 4 of group 2 is in the middle row and column: 14 + 388 +
    // 63 across and 476 - 20 - 50 up.
    double xs, ys;  // 0: no cell is framed
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// The last five rows must frame nothing: a pattern past 8, a group or pattern beyond the table, or
// a cell that has no picture on that page. Pattern 7 of group 3 is framed on the key page but not
// on the background page.
const FrameCase kFrameCases[] = {
    {"Sq1Pattern4IsTheCentreCell", kBackgroundMenuId, 2, 4, 14 + 388 + 63, 476 - 20 - 50},
    {"Wipe1Pattern0BottomLeft", kBackgroundMenuId, 0, 0, 14, 476 - 20 - 100},
    {"ThreeD2Pattern8TopRight", kBackgroundMenuId, 6, 8, 14 + 388 + 126, 251 - 20},
    {"KeySq2Pattern7IsDrawn", kKeyMenuId, 3, 7, 14 + 582 + 63, 476 - 20},
    {"Pattern9FramesNothing", kBackgroundMenuId, 0, 9, 0, 0},
    {"SlPattern4FramesNothing", kBackgroundMenuId, 4, 4, 0, 0},
    {"BackgroundSq2Pattern7FramesNothing", kBackgroundMenuId, 3, 7, 0, 0},
    {"PatternBeyondTheTableFramesNothing", kBackgroundMenuId, 1, 200, 0, 0},
    {"GroupBeyondTheTableFramesNothing", kKeyMenuId, 9, 0, 0, 0},
};

class SelectionFrame : public PatternApp, public testing::WithParamInterface<FrameCase> {
protected:
    // The highlight rectangles of a drawing apart from the cursor's panel
    // (whose frame is drawn after the footer's first colour change).
    static std::vector<int> cellFrames(const QvtkDrawing& d) {
        std::vector<int> out;
        for (size_t i = 0; i < d.calls.size(); ++i) {
            const QvtkPaintCall& c = d.calls[i];
            // Only the left and right sides of a cell frame are 2 wide and 48 high. Its top and
            // bottom are 61 wide and a panel's sides are 221 high, so one framed cell gives
            // exactly two hits.
            if (c.op == QvtkPaintCall::Op::Rectangle && c.a[2] == 2 && c.a[3] == -48 &&
                colourAt(d, int(i)) == kHighlight)
                out.push_back(int(i));
        }
        return out;
    }
};

TEST_P(SelectionFrame, FollowsTheReport) {
    const FrameCase& c = GetParam();
    // Each page takes its selection from its own report type, so the case has to be delivered in
    // the matching record.
    if (c.menuId == kBackgroundMenuId) {
        QvifBkgd r;
        r.patternGroup = uint8_t(c.group);
        r.pattern = uint8_t(c.pattern);
        harness.deliver(r);
    } else {
        QvifKey r;
        r.keyPatternGroup = uint8_t(c.group);
        r.keyPattern = uint8_t(c.pattern);
        harness.deliver(r);
    }
    // Opened after the report, so the frame must come from what was already reported and not from
    // a change seen while the page is up.
    QvtkPage& page = open(c.menuId);
    const QvtkDrawing d = page.ownerDraw()->render();
    const std::vector<int> frames = cellFrames(d);
    // 0 can serve as the mark for no frame because the leftmost cell starts at 14.
    if (c.xs == 0) {
        EXPECT_TRUE(frames.empty()) << frames.size();
        return;
    }
    ASSERT_EQ(frames.size(), 2u);  // its left and right sides
    // The four strips close a frame inset by 1 in the cell: sides at +1 and +61, the top going
    // down from -1 and the bottom going up from -49. The left side is drawn before the right,
    // which fixes the order of the two hits.
    EXPECT_EQ(findRectangle(d, c.xs + 1, c.ys - 1, 2, -48), frames[0]);
    EXPECT_GE(findRectangle(d, c.xs + 1, c.ys - 1, 61, -2), 0);
    EXPECT_EQ(findRectangle(d, c.xs + 61, c.ys - 1, 2, -48), frames[1]);
    EXPECT_GE(findRectangle(d, c.xs + 1, c.ys - 49, 61, 2), 0);
}

INSTANTIATE_TEST_SUITE_P(Reports, SelectionFrame, testing::ValuesIn(kFrameCases), CaseName());

TEST_F(PatternApp, EachPageKeepsItsOwnSelection) {
    // The two reports select cells far apart, so each page can be checked for its own frame and
    // for the absence of the other's.
    QvifKey k;
    k.keyPatternGroup = 0;
    k.keyPattern = 0;
    harness.deliver(k);
    QvifBkgd b;
    b.patternGroup = 5;
    b.pattern = 2;
    harness.deliver(b);
    const QvtkDrawing onKey = key().ownerDraw()->render();
    // Pattern 0 is in the bottom row, 100 below the first row and 20 more for the title, which
    // gives the 120.
    EXPECT_GE(findRectangle(onKey, 14 + 1, 476 - 120 - 1, 2, -48), 0);
    EXPECT_LT(findRectangle(onKey, 14 + 194 + 126 + 1, 251 - 120 - 1, 2, -48), 0);
    const QvtkDrawing onBackground = background().ownerDraw()->render();
    EXPECT_GE(findRectangle(onBackground, 14 + 194 + 126 + 1, 251 - 120 - 1, 2, -48), 0);
    EXPECT_LT(findRectangle(onBackground, 14 + 1, 476 - 120 - 1, 2, -48), 0);
}

struct PanelCase {
    const char* name;
    int group;
    // The top left corner of the panel; all other positions in the test are offsets from it.
    double x0, y0;
    const char* title;
};
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

// Panels stand 194 apart, four in the upper row from 476 and three in the lower row from 251.
const PanelCase kPanelCases[] = {
    {"Wipe1", 0, 14, 476, "WIPE 1"}, {"Wipe2", 1, 208, 476, "WIPE 2"}, {"Sq1", 2, 402, 476, "SQ 1"},
    {"Sq2", 3, 596, 476, "SQ 2"},    {"Sl", 4, 14, 251, "SL"},          {"ThreeD1", 5, 208, 251, "3D 1"},
    {"ThreeD2", 6, 402, 251, "3D 2"},
};

class Panels : public PatternApp, public testing::WithParamInterface<PanelCase> {};

TEST_P(Panels, FrameTitleGridAndNumbersAtTheirOrigin) {
    const PanelCase& c = GetParam();
    const QvtkDrawing d = background().ownerDraw()->render();
    // For group 0, where the cursor starts, a highlighted copy of the band is drawn as well. The
    // match has to be the plain one, as the colour check requires.
    const int band = findRectangle(d, c.x0, c.y0, 190, -20);
    ASSERT_GE(band, 0);
    EXPECT_EQ(colourAt(d, band), grey(0.2));
    EXPECT_GE(findRectangle(d, c.x0, c.y0, 2, -221), 0);
    EXPECT_GE(findRectangle(d, c.x0, c.y0 - 221, 190, 2), 0);
    EXPECT_GE(findRectangle(d, c.x0 + 190, c.y0, -2, -221), 0);
    // Alignment 1 goes with an x in the middle of the panel, 95 being half of its width of 190.
    const int title = findString(d, c.title, c.x0 + 95, c.y0 - 20);
    ASSERT_GE(title, 0);
    EXPECT_EQ(alignmentAt(d, title), 1);
    EXPECT_EQ(colourAt(d, title), grey(0.6));
    // The numbers follow a keypad: 7 at the top left, 3 two columns (126) to the right and two
    // rows (100) lower, and 10 one row below the grid.
    EXPECT_GE(findString(d, "7", c.x0 + 7, c.y0 - 40), 0);
    EXPECT_GE(findString(d, "3", c.x0 + 7 + 126, c.y0 - 140), 0);
    EXPECT_GE(findString(d, "10", c.x0 + 7, c.y0 - 190), 0);
}

INSTANTIATE_TEST_SUITE_P(SevenGroups, Panels, testing::ValuesIn(kPanelCases), CaseName());

TEST_F(PatternApp, TheCursorsPanelIsHighlightedWithABlackTitle) {
    background();
    // Three steps put the cursor on group 3, whose panel starts at 596, 476.
    turn(kBackgroundMenuId, 3);
    const QvtkDrawing d = background().ownerDraw()->render();
    // Drawn twice: once plain in its place, once highlighted over it.
    int highlighted = -1;
    // Matches place, size and colour together, since the plain copy of the same band differs only
    // in its colour.
    for (size_t i = 0; i < d.calls.size(); ++i) {
        const QvtkPaintCall& c = d.calls[i];
        if (c.op == QvtkPaintCall::Op::Rectangle && c.a[0] == 596 && c.a[1] == 476 && c.a[2] == 190 &&
            c.a[3] == -20 && colourAt(d, int(i)) == kHighlight)
            highlighted = int(i);
    }
    ASSERT_GE(highlighted, 0);
    int title = -1;
    // Starts at the highlighted band so that the title of the plain panel, drawn earlier in
    // another colour, is not picked up.
    for (size_t i = size_t(highlighted); i < d.calls.size(); ++i)
        if (d.calls[i].op == QvtkPaintCall::Op::String && d.calls[i].text == "SQ 2") title = int(i);
    ASSERT_GE(title, 0);
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(colourAt(d, title), (QvtkColor{0, 0, 0, 1}));
    EXPECT_EQ(countStrings(d, "SQ 2"), 2);
}

TEST_F(PatternApp, ThumbnailsComeFromTheirGroupsTexture) {
    QvtkPage& page = background();
    const QvtkDrawing d = page.ownerDraw()->render();
    // A bound texture stays in force until the next bind, so the loop carries the last one along
    // to know which texture each rectangle uses.
    int bound = 0;
    bool found = false;
    for (const QvtkPaintCall& c : d.calls) {
        if (c.op == QvtkPaintCall::Op::BindTexture) bound = int(c.a[0]);
        // SL's cell of key 3 (column 2, keypad row 2): at x0 + 20 + 126.
        if (c.op == QvtkPaintCall::Op::TexturedRectangle && c.a[0] == 14 + 20 + 126 && c.a[1] == 251 - 66 - 100) {
            found = true;
            // Texture ids are 128 plus the group, and SL is group 4.
            EXPECT_EQ(bound, 128 + 4);
            EXPECT_EQ(c.a[2], 40);
            // A column of the atlas is 0.32539063 wide, so column 2 spans two to three times that,
            // about 0.651 to 0.976. The row spans 0.0625 to 0.375.
            EXPECT_DOUBLE_EQ(c.a[4], 0.32539063 * 2);
            EXPECT_DOUBLE_EQ(c.a[5], 0.0625);
            EXPECT_DOUBLE_EQ(c.a[6], 0.32539063 * 3);
            EXPECT_DOUBLE_EQ(c.a[7], 0.0625 + 0.3125);
        }
    }
    // Without this the checks inside the loop could be skipped unnoticed if no rectangle matched.
    EXPECT_TRUE(found);
    // Nine cells a panel, less SL's middle and SQ 2's bottom middle here.
    size_t thumbnails = 0;
    for (const QvtkPaintCall& c : d.calls) thumbnails += c.op == QvtkPaintCall::Op::TexturedRectangle;
    EXPECT_EQ(thumbnails, 7u * 9u - 2u);
    // A lambda, so that the key page is opened only now, after the background's drawing has been
    // taken and counted.
    const size_t keyThumbnails = [&] {
        const QvtkDrawing k = key().ownerDraw()->render();
        size_t n = 0;
        for (const QvtkPaintCall& c : k.calls) n += c.op == QvtkPaintCall::Op::TexturedRectangle;
        return n;
    }();
    // One more than on the background page, which gives 62 against 61.
    EXPECT_EQ(keyThumbnails, 7u * 9u - 1u);
}

TEST_F(PatternApp, TexturesAreUploadedOncePerDialog) {
    // Lists the texture ids that receive pixel data in a drawing. It uses EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    const auto uploads = [](const QvtkDrawing& d) {
        std::vector<int> ids;
        int bound = 0;
        for (const QvtkPaintCall& c : d.calls) {
            if (c.op == QvtkPaintCall::Op::BindTexture) bound = int(c.a[0]);
            if (c.op == QvtkPaintCall::Op::TexImage2D) {
                EXPECT_EQ(c.a[0], 128);
                EXPECT_EQ(c.a[1], 128);
                ids.push_back(bound);
            }
        }
        return ids;
    };
    // Opening the page painted it once already; later paints only draw.
    QvtkOwnerDraw& draw = *background().ownerDraw();
    EXPECT_TRUE(uploads(draw.render()).empty());
    EXPECT_TRUE(uploads(key().ownerDraw()->render()).empty());
    // What was uploaded is each group's picture from its pixel offset on.
    for (int g = 0; g < 7; ++g) {
        const auto file = readFile("./page" + std::to_string(g + 1) + ".bmp");
        const QvtkTexture* t = QvtkPaint::instance().texture(128 + g);
        // Guards the dereferences below when a group has no texture.
        ASSERT_TRUE(t) << g;
        EXPECT_EQ(t->width, 128);
        EXPECT_EQ(t->height, 128);
        const auto from = file.begin() + le32(file, 10);
        // The form with two ranges also compares their lengths, so the texture must hold exactly
        // 49152 bytes, not just begin like the file.
        EXPECT_TRUE(std::equal(t->pixels.begin(), t->pixels.end(), from, from + 128 * 128 * 3)) << g;
    }
}

TEST_F(PatternApp, FooterHintsAndTheDrawingsFrame) {
    const QvtkDrawing d = background().ownerDraw()->render();
    // Guards the two fixed indexes that follow.
    ASSERT_GE(d.calls.size(), 2u);
    EXPECT_EQ(d.calls[0].op, QvtkPaintCall::Op::Translate);
    EXPECT_EQ(d.calls[1].op, QvtkPaintCall::Op::Scale);
    // Scales 800 by 480 drawing units to 2 by 2. The positions used in the other tests are in
    // these units.
    EXPECT_DOUBLE_EQ(d.calls[1].a[0], 2.0 / 800);
    EXPECT_DOUBLE_EQ(d.calls[1].a[1], 2.0 / 480);
    const int select = findString(d, "F1:SELECT", 10, 0);
    ASSERT_GE(select, 0);
    EXPECT_EQ(colourAt(d, select), grey(0.8));
    EXPECT_GE(findString(d, "F5:EXIT", 650, 0), 0);
    // Each box begins 2 units to the left of its text, at 8 for the text at 10 and at 648 for the
    // one at 650.
    EXPECT_GE(findRectangle(d, 8, 0, 138, 24), 0);
    EXPECT_GE(findRectangle(d, 648, 0, 138, 24), 0);
}

}  // namespace
