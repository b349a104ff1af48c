// The screen description sent to the engine, and the page picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "QvtkDialog.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkScreen.h"
#include "recording_link.h"
#include "test_menus.h"
#include "toolkit_probe.h"

namespace {

using qvtk::testing::recorded;
using qvtk::testing::RecordingMenu;
namespace probe = qvtk::probe;

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

class PlugList : public QvtkOwnerDraw {
public:
    PlugList() : QvtkOwnerDraw(1) {}
    std::string name = "Plug-in List";
    double aspect = 1;
    void paint() override {
        float w = 0, h = 0;
        getSize(w, h);
        QvtkPaint& p = QvtkPaint::instance();
        p.translate(-1, -1);
        p.scale(2 / w, 2 / h);
        p.color(0.4, 0.4, 0.4);
        p.drawRectangle(0, 220, 400, -20);
        p.color(1, 1, 1);
        if (aspect != 1) p.fontAspect(aspect);
        p.drawString(10, 220, 120, 20, name.c_str());
        if (aspect != 1) p.fontAspect(1);
        p.drawLine(0, 0, 400, 0);
    }
};

struct QvtkScreens : ::testing::Test {
    QvtkPage page{"Plug-in"};
    RecordingMenu menu{"Plug\n  One"};
    RecordingMenu second{"Second"};
    QvtkPushButton open{"Open Menu"};
    QvtkCheckBox enable{"Enable"};
    QvtkLabel version{"Version", "*.*"};
    PlugList list;
    void SetUp() override {
        recorded() = {};
        QvtkPaint::instance().restore(QvtkPaintState{});  // another case's paint may have left its aspect
        menu.set(&open, &enable, &version);
        page.add(menu);
        page.add(second);
        page.set(list);
    }
};

TEST_F(QvtkScreens, NothingIsSentBeforeAPageIsShown) {
    enable.setValue(1);
    EXPECT_TRUE(recorded().screens.empty());
    probe::openPage(page);
    EXPECT_EQ(recorded().screens.size(), 1u);
}

TEST_F(QvtkScreens, DescriptionNamesEverythingShown) {
    open.setEnabled(false);
    enable.setValue(1);
    probe::openPage(page);
    const std::string& text = recorded().screens.back();
    EXPECT_TRUE(contains(text, "Page \"Plug-in\"\n"));
    EXPECT_TRUE(contains(text, "Menu \"Plug One\" [focused]\n"));
    EXPECT_TRUE(contains(text, "0 \"Open Menu\" = \"\" [disabled]\n"));
    EXPECT_TRUE(contains(text, "1 \"Enable\" = \"On\" [selected]\n"));
    EXPECT_TRUE(contains(text, "2 \"Version\" = \"*.*\"\n"));
    EXPECT_TRUE(contains(text, "Menu \"Second\"\n"));
    EXPECT_TRUE(contains(text, "Drawing style 1: 7 calls"));
}

// The console matches texts in double quotes with \" and \\ inside.
TEST_F(QvtkScreens, QuotesBackslashesAndLineBreaksAreEscaped) {
    version.setValue("a\"b\\c\nd");
    probe::openPage(page);
    EXPECT_TRUE(contains(recorded().screens.back(), "2 \"Version\" = \"a\\\"b\\\\c\\nd\"\n"));
}

TEST_F(QvtkScreens, EveryChangeIsSentOnceAndOnlyChangesAreSent) {
    probe::openPage(page);
    const size_t after = recorded().screens.size();
    version.setValue("1.0");
    qvtk::publishScreen();  // as the callback that set it returns
    EXPECT_EQ(recorded().screens.size(), after + 1);
    EXPECT_TRUE(contains(recorded().screens.back(), "\"1.0\""));
    version.setValue("1.0");
    qvtk::publishScreen();
    EXPECT_EQ(recorded().screens.size(), after + 1);
    probe::functionKey(page, 2);
    EXPECT_TRUE(contains(recorded().screens.back(), "Menu \"Second\" [focused]"));
    QvtkDialog dialog("Message Dialog", 1);
    page.set(dialog);
    dialog.show("Delete Plug-in Application.\nOK?", QvtkDialog::kQuestion);
    qvtk::publishScreen();
    EXPECT_TRUE(contains(recorded().screens.back(),
                         "Dialog question \"Delete Plug-in Application.\\nOK?\" [F4 OK / F5 Cancel]"));
    probe::closePage(page);
    EXPECT_EQ(recorded().screens.back(), "(no page)\n");
}

TEST_F(QvtkScreens, ChangesWithinOneCallbackAreSentAsOneScreen) {
    probe::openPage(page);
    const size_t after = recorded().screens.size();
    enable.setValue(1);
    version.setValue("2.0");
    open.setEnabled(false);
    EXPECT_EQ(recorded().screens.size(), after);
    qvtk::publishScreen();
    ASSERT_EQ(recorded().screens.size(), after + 1);
    EXPECT_TRUE(contains(recorded().screens.back(), "1 \"Enable\" = \"On\""));
    EXPECT_TRUE(contains(recorded().screens.back(), "2 \"Version\" = \"2.0\""));
    EXPECT_TRUE(contains(recorded().screens.back(), "0 \"Open Menu\" = \"\" [disabled]"));
}

TEST_F(QvtkScreens, OwnerDrawChangesShowOnTheNextRepaint) {
    probe::openPage(page);
    list.name = "Renamed";
    probe::turn(page, 3, 0);  // any event on the shown page repaints
    EXPECT_TRUE(contains(recorded().svgs.back(), ">Renamed</text>"));
}

TEST_F(QvtkScreens, PicturePlacesTheDrawingInItsArea) {
    probe::openPage(page);
    const std::string& svg = recorded().svgs.back();
    // (0, 220) to (400, 200) in the 400 x 240 area, origin lower left.
    EXPECT_TRUE(contains(svg, "<rect x=\"0.00\" y=\"20.00\" width=\"400.00\" height=\"20.00\" fill=\"rgb(102,102,102)\""));
    EXPECT_TRUE(contains(svg, "<line x1=\"0.00\" y1=\"240.00\" x2=\"400.00\" y2=\"240.00\""));
    EXPECT_TRUE(contains(svg, "width=\"800\" height=\"480\""));
}

// A caption broken in two keeps both lines on its tab; a one-line caption
// stays one text.
TEST_F(QvtkScreens, TwoLineCaptionsKeepTheirLinesOnTheTab) {
    probe::openPage(page);
    const std::string& svg = probe::screenSvg();
    EXPECT_TRUE(contains(svg, ">Plug</text>"));
    EXPECT_TRUE(contains(svg, ">One</text>"));
    EXPECT_FALSE(contains(svg, ">Plug One</text>"));
    EXPECT_TRUE(contains(svg, ">Second</text>"));
}

// The horizontal scale, about the text's x, of the text element that shows
// `shown`; 1 when it has none, 0 when there is no such text.
double narrowingOf(const std::string& svg, const std::string& shown) {
    const size_t end = svg.find(">" + shown + "</text>");
    if (end == std::string::npos) return 0;
    const size_t start = svg.rfind("<text", end);
    const std::string element = svg.substr(start, end - start);
    const size_t m = element.find("transform=\"matrix(");
    if (m == std::string::npos) return 1;
    const size_t x = element.find(" x=\"");
    const double scale = std::atof(element.c_str() + m + 18);
    const double at = std::atof(element.c_str() + x + 4);
    // The matrix keeps the text's x where it is: x * scale + shift = x.
    const size_t shift = element.find(" 0 0 1 ", m);
    EXPECT_NEAR(at * scale + std::atof(element.c_str() + shift + 7), at, 0.01) << element;
    return scale;
}

// A text too long for its box is squeezed into the box's width; one that
// fits is left as it is.
TEST_F(QvtkScreens, ALongTextIsSqueezedIntoItsBox) {
    probe::openPage(page);
    EXPECT_EQ(narrowingOf(probe::screenSvg(), "Plug-in List"), 1);
    list.name = "A plug-in list name far too long for its box";
    probe::turn(page, 3, 0);
    const double squeezed = narrowingOf(probe::screenSvg(), list.name);
    EXPECT_GT(squeezed, 0.2);
    EXPECT_LT(squeezed, 0.6);
    // The font aspect narrows even a text that fits, and a long one no more
    // than into its box.
    list.aspect = 0.8;
    list.name = "Plug-in List";
    probe::turn(page, 3, 0);
    EXPECT_DOUBLE_EQ(narrowingOf(probe::screenSvg(), list.name), 0.8);
    EXPECT_TRUE(contains(probe::screenSvg(), "transform=\"matrix(0.8000 0 0 1 2.00 0)\">Plug-in List<"));
    list.name = "A plug-in list name far too long for its box";
    probe::turn(page, 3, 0);
    EXPECT_DOUBLE_EQ(narrowingOf(probe::screenSvg(), list.name), squeezed);
}

// Blanks in a text keep their width in the picture, as on the panel.
TEST_F(QvtkScreens, BlanksInATextAreKept) {
    list.name = "TOTAL:   1FILES";
    probe::openPage(page);
    const std::string& svg = probe::screenSvg();
    EXPECT_TRUE(contains(svg, ">TOTAL:   1FILES</text>"));
    EXPECT_TRUE(contains(svg.substr(0, svg.find('>')), "xml:space=\"preserve\""));
}

// A real XML parser judges the picture.
bool wellFormed(const std::string& svg) {
    char path[] = "/tmp/qvtk_screen_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    close(fd);
    std::ofstream(path) << svg;
    const std::string command = std::string("xmllint --noout ") + path + " 2>/dev/null";
    const int status = std::system(command.c_str());
    std::remove(path);
    return status == 0;
}

TEST_F(QvtkScreens, PictureIsWellFormedWhateverTheTextsHold) {
    menu.setName("A<B & \"C\" 'D'\x01\x7f\xc3");
    version.setValue("]]></svg><x>");
    list.name = "<script>&amp;";
    QvtkDialog loose("Message Dialog", 1);
    loose.show("Error & <fail>\n(ErrNo=-00001)", QvtkDialog::kError);
    probe::openPage(page);
    ASSERT_FALSE(recorded().svgs.empty());
    EXPECT_TRUE(wellFormed(recorded().svgs.back()));
    EXPECT_TRUE(contains(recorded().svgs.back(), "&lt;script&gt;&amp;amp;"));
    EXPECT_FALSE(wellFormed("<svg><text>a & b</text></svg>"));  // the judge does judge
}

// A drawing far off the screen, as a program's arithmetic on odd record
// values may place it: every number is written whole and the picture stays
// well-formed.
class FarDrawing : public QvtkOwnerDraw {
public:
    FarDrawing() : QvtkOwnerDraw(1) {}
    void paint() override {
        QvtkPaint& p = QvtkPaint::instance();
        p.drawRectangle(kFar, -kFar, kFar, kFar);
        p.drawLine(-kFar, kFar, kFar, -kFar);
        p.drawString(kFar, kFar, kFar, kFar, "far");
    }
    static constexpr double kFar = 1e300;
};

TEST(QvtkScreenPicture, ADrawingFarOffTheScreenIsPicturedWhole) {
    recorded() = {};
    QvtkPage page("Far");
    FarDrawing far;
    page.set(far);
    probe::openPage(page);
    ASSERT_FALSE(recorded().svgs.empty());
    const std::string& svg = recorded().svgs.back();
    EXPECT_TRUE(wellFormed(svg)) << svg;
    EXPECT_TRUE(contains(svg, ">far</text>"));
    // Some 300 digits before the point of a position.
    size_t longest = 0;
    for (size_t at = svg.find("=\""); at != std::string::npos; at = svg.find("=\"", at + 1)) {
        const size_t digits = svg.find_first_not_of("-0123456789", at + 2) - (at + 2);
        if (svg.compare(at + 2 + digits, 4, ".00\"") == 0) longest = std::max(longest, digits);
    }
    EXPECT_GE(longest, 300u);
}

TEST(QvtkScreenPicture, PictureOfAPageWithoutDrawingOrMenusIsWellFormed) {
    recorded() = {};
    QvtkPage page("MenuOff");
    probe::openPage(page);
    ASSERT_EQ(recorded().svgs.size(), 1u);
    EXPECT_TRUE(wellFormed(recorded().svgs.back()));
}

}  // namespace
