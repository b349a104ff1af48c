// Each page's picture names the page it shows, so that two pages give two
// different pictures: the two picture-in-picture pages, the memory pads and
// a plug-in's own menu, which menuapp does not draw, and the blank page.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "AppFixture.h"

namespace {

using namespace menuapp_test;

struct PictureCase {
    const char* name;
    int menuId;
    const char* shown;  // the page's name in the picture
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

constexpr int kPluginMenu = 30;  // slot 0's own menu

const PictureCase kPictures[] = {
    {"PinP1", 4, "PinP1"},
    {"PinP2", 5, "PinP2"},
    {"ShotPad", 40, "SHOT MEM"},
    {"EventPad", 41, "EVENT MEM"},
    {"BlankPage", 44, "MenuOff"},
    {"PluginMenu", kPluginMenu, "plug-in menu 30 CLOCK &amp; DATE"},
};

class PagePictures : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(harness.console("plugin 0 \"CLOCK & DATE\" 1.00")) << harness.consoleOutput();
        ASSERT_TRUE(harness.console("plugin progress"));
        ASSERT_TRUE(harness.console("plugin progress"));
    }
    std::string pictureOf(int menuId) {
        EXPECT_TRUE(harness.openMenu(menuId));
        harness.settle();
        return harness.screenSvg();
    }
};

class EachPage : public PagePictures, public testing::WithParamInterface<PictureCase> {};

TEST_P(EachPage, PictureHasThePageAsTitleAndCaption) {
    const std::string svg = pictureOf(GetParam().menuId);
    const std::string shown = GetParam().shown;
    EXPECT_NE(svg.find("<title>" + shown + "</title>"), std::string::npos) << svg << harness.screenText();
    EXPECT_NE(svg.find("id=\"page-name\""), std::string::npos);
    EXPECT_NE(svg.find(">" + shown + "</text>"), std::string::npos) << svg;
}

INSTANTIATE_TEST_SUITE_P(Table, EachPage, testing::ValuesIn(kPictures), CaseName());

TEST_F(PagePictures, DifferentPagesGiveDifferentPictures) {
    std::set<std::string> pictures;
    for (const PictureCase& c : kPictures) pictures.insert(pictureOf(c.menuId));
    EXPECT_EQ(pictures.size(), std::size(kPictures));
}

}  // namespace
