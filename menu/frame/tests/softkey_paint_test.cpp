/*
 * Opens the on-screen keyboard through events, takes the list of paint calls from the shown page
 * and looks up rectangles and strings by exact position. Colours tell the state of a key:
 * highlighted under the cursor or for active shift, and a darker label where the mode can't type
 * it. A test sends its steps first and fetches the drawing afterwards, since the lookups read the
 * copy held in the fixture. The last test searches the rendered screen instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "MenuAppTest.h"
#include "qvif_events.h"

namespace {

using namespace menuapp_test;

constexpr int kSoftKeyMenu = 26;
// Width of one character in the text box. Eight characters plus a margin of 10 give 8 * 19.09375 +
// 10 = 162.75.
constexpr double kCell = 19.09375;

class SoftKeyDrawing : public testing::Test {
protected:
    void SetUp() override {
        // The apps must be running before the menu can be opened, as the page is registered by
        // their start.
        ASSERT_NO_FATAL_FAILURE(startApps(harness));
        ASSERT_TRUE(harness.openMenu(kSoftKeyMenu));
    }
    void open(int mode, const char* text, int maxLength) {
        QvifEvent e = pageEvent(harness, kSoftKeyMenu, QvifEvent::kKeyboardOpen, 0, int16_t(mode));
        // Copies no terminator, and never more than the field holds.
        std::memcpy(e.text, text, std::min(std::strlen(text), sizeof e.text));
        e.maxLength = uint16_t(maxLength);
        harness.deliver(e);
    }
    void step(uint8_t kind, int16_t code, int16_t value = 0) {
        harness.deliver(pageEvent(harness, kSoftKeyMenu, kind, code, value));
    }
    // Colour of the first rectangle or string at that place; fails when absent.
    QvtkColor rectangleColour(double x, double y, double w, double h) {
        // Being non-void, the helper can't use a fatal assertion. It reports the miss and returns
        // a colour of -1s, so colourAt is never called with index -1.
        const int i = findRectangle(drawing, x, y, w, h);
        EXPECT_GE(i, 0) << "no rectangle at " << x << "," << y;
        return i < 0 ? QvtkColor{-1, -1, -1, -1} : colourAt(drawing, i);
    }
    QvtkColor stringColour(const char* text, double x, double y) {
        const int i = findString(drawing, text, x, y);
        EXPECT_GE(i, 0) << "no \"" << text << "\" at " << x << "," << y;
        return i < 0 ? QvtkColor{-1, -1, -1, -1} : colourAt(drawing, i);
    }

    qv::Harness harness;
    // The helpers above read this member, so assign it again after the last step of a test.
    QvtkDrawing drawing;
};

TEST_F(SoftKeyDrawing, OpenedKeyboardWithItsTextBoxKeysTextAndFooter) {
    open(0, "ab", 8);
    drawing = shownDrawing();
    ASSERT_FALSE(drawing.calls.empty());
    ASSERT_GE(drawing.calls.size(), 2u);
    // Moving by -1 and scaling by 2/800 maps x from 0..800 to -1..1: x 400 becomes 400 * 2 / 800 -
    // 1 = 0.
    EXPECT_EQ(drawing.calls[0].op, QvtkPaintCall::Op::Translate);
    EXPECT_EQ(drawing.calls[0].a[0], -1);
    EXPECT_EQ(drawing.calls[1].op, QvtkPaintCall::Op::Scale);
    EXPECT_FLOAT_EQ(float(drawing.calls[1].a[0]), 2.0f / 800);
    EXPECT_FLOAT_EQ(float(drawing.calls[1].a[1]), 2.0f / 480);

    EXPECT_EQ(rectangleColour(116, 405, 8 * kCell + 10, 30), grey(0.2));
    // Keys lie 51 apart in both directions: column 1 is at 75 + 51 = 126, and row 3 is at 329 - 3
    // * 51 = 176. Wide keys span several columns less the gap, so SPACE is 4 * 51 - 1 = 203 wide.
    EXPECT_EQ(rectangleColour(75, 329, 50, 50), kHighlight);  // row 0, column 0
    EXPECT_EQ(rectangleColour(126, 329, 50, 50), grey(0.2));
    EXPECT_EQ(rectangleColour(126, 125, 101, 50), grey(0.2));
    EXPECT_EQ(rectangleColour(279, 125, 203, 50), grey(0.2));
    EXPECT_EQ(rectangleColour(534, 125, 101, 50), grey(0.2));

    // The label under the cursor turns dark against the highlight. Its x is the middle of the key,
    // 75 + 25 = 100.
    EXPECT_EQ(stringColour("1", 100, 344), grey(0.2));
    EXPECT_EQ(stringColour("2", 151, 344), grey(0.8));
    EXPECT_EQ(stringColour("DEL", 712, 344), grey(0.8));
    EXPECT_EQ(stringColour("z", 151, 191), grey(0.8));
    EXPECT_EQ(alignmentAt(drawing, findString(drawing, "z", 151, 191)), 1);
    EXPECT_EQ(stringColour("Shift", 176, 140), grey(0.8));
    EXPECT_EQ(stringColour("SPACE", 380, 140), grey(0.8));
    EXPECT_EQ(stringColour("Shift", 584, 140), grey(0.8));
    // Both Shift keys carry the same label, so only x tells them apart. The text width is 101 for
    // SPACE too, although its key is 203 wide.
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

    // The cursor starts at x 121, 5 inside the box at 116. Half its width further, at 130.5, is
    // the middle of the first character.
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
    EXPECT_EQ(findRectangle(drawing, 75, 176, 50, 50), -1);   // row 3, column 0
    // Column 12 is at 75 + 12 * 51 = 687.
    EXPECT_EQ(findRectangle(drawing, 687, 227, 50, 50), -1);  // row 2, column 12 without shift
    EXPECT_EQ(countStrings(drawing, "DEL"), 1);
}

TEST_F(SoftKeyDrawing, EmptyTextHidesOk) {
    open(0, "", 8);
    drawing = shownDrawing();
    // The footer box stays; only its two labels disappear.
    EXPECT_GE(findRectangle(drawing, 488, 0, 138, 48), 0);
    EXPECT_EQ(countStrings(drawing, "OK"), 0);
    EXPECT_EQ(countStrings(drawing, "F4:"), 0);
}

TEST_F(SoftKeyDrawing, IpModeGreysWhatItCannotType) {
    open(7, "1", 15);
    drawing = shownDrawing();
    // 0.3 marks a key the mode refuses and 0.8 one it accepts. The digits and the point stay
    // usable, while letters, minus, Shift and SPACE don't.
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
    // The key labelled a is still drawn elsewhere, so the search is tied to the place in the text
    // box.
    EXPECT_EQ(findString(drawing, "a", 130.5, 409), -1);
}

TEST_F(SoftKeyDrawing, ShiftLightsTheLeftShiftAndTheShiftedLabels) {
    open(0, "abc", 8);
    step(QvifEvent::kEncoder, 2, 1);   // column 1
    step(QvifEvent::kEncoder, 1, -1);  // left Shift
    step(QvifEvent::kFunctionKey, 1);  // shift on
    step(QvifEvent::kEncoder, 2, 1);   // SPACE
    drawing = shownDrawing();
    // Two keys are lit for different reasons: Shift because it is on, SPACE because the cursor is
    // there. Only the label under the cursor turns dark.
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
    // A step of 3 moves the cursor by one character just as a step of 1 does, so it stands at 121
    // + 2 * 19.09375 = 159.1875.
    EXPECT_EQ(rectangleColour(121 + 2 * kCell, 409, 19, -1), grey(0.8));
}

}  // namespace

namespace {

size_t occurrences(const std::string& in, const std::string& what) {
    size_t n = 0;
    for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
    return n;
}

TEST_F(SoftKeyDrawing, TheScreenShowsWhatWasJustTyped) {
    open(0, "", 8);
    // The 7 key itself already matches, so the typed digit is measured as one more than this
    // starting count.
    const size_t keyLabelsOnly = occurrences(harness.screenSvg(), ">7<");
    step(QvifEvent::kPadKey, 7);
    EXPECT_EQ(occurrences(harness.screenSvg(), ">7<"), keyLabelsOnly + 1);
    step(QvifEvent::kPadKey, 11);
    EXPECT_EQ(occurrences(harness.screenSvg(), ">7<"), keyLabelsOnly);
}

}  // namespace
