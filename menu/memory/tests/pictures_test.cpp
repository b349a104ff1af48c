// The pictures of the memory and plug-in pages with the longest names their
// records hold, drawn by a real renderer: no text's ink leaves the box the
// page gave it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "svg_ink.h"

namespace {

using namespace menuapp_test;
namespace ink = qvtk::ink;

constexpr int kShotMenuId = 14, kEventMenuId = 15, kPluginMenuId = 10;

// Sixteen characters, a register name's most; the widest capitals and
// realistic names among them.
const char* const kRegisterNames[] = {"WWWWWWWWWWWWWWWW", "WOMEN WORLD CUP", "NEWSROOM WIDE MW", "MMMMMMMMMMMMMMMM",
                                      "@@@@@@@@@@@@@@@@", "%%%%%%%%%%%%%%%%", "mmmmmmmmmmmmmmmm", "OPENING TITLES 2",
                                      "QQQQQQQQQQQQQQQQ", "AWMWAWMWAWMWAWMW"};
// Twelve, a plug-in name's most.
const char* const kPluginNames[] = {"WWWWWWWWWWWW", "MMMMMMMMMMMM", "NEWSROOM MW1", "WOMEN WORLD ", "@@@@@@@@@@@@",
                                    "CLOCK%D WIDE", "mmmmmmmmmmmm", "TITLER WW MM", "QQQQQQQQQQQQ", "AWMWAWMWAWMW"};

// A pixel of antialiasing on each side.
constexpr int kEdge = 1;

class LongNames : public AppFixture {
protected:
    void storeRegisters(const char* kind) {
        int no = 1;
        for (const char* name : kRegisterNames)
            ASSERT_TRUE(harness.console(std::string("memory store ") + kind + " " + std::to_string(no++) + " \"" +
                                        name + "\""))
                << harness.consoleOutput();
    }
    void installPlugins() {
        int slot = 0;
        for (const char* name : kPluginNames)
            ASSERT_TRUE(harness.console("plugin " + std::to_string(slot++) + " \"" + name + "\" 9.99"))
                << harness.consoleOutput();
        ASSERT_TRUE(harness.console("plugin progress"));
        ASSERT_TRUE(harness.console("plugin progress"));
    }

    // Every text of the shown page, drawn alone, inks only its box.
    void expectTextsInTheirBoxes(int menuId) {
        QvtkPage& page = open(menuId);
        (void)qvtk::probe::screenSvg();  // the drawing painted
        std::vector<qvtk::PlacedText> placed;
        const std::string svg = qvtk::picturePage(page, &placed);
        ASSERT_FALSE(placed.empty());
        std::set<std::string> judged;  // repeated texts are drawn once
        std::vector<const qvtk::PlacedText*> texts;
        std::vector<ink::Placed> alone;
        for (const qvtk::PlacedText& t : placed)
            if (judged.insert(t.element).second) {
                texts.push_back(&t);
                alone.push_back({t.element, t.top});
            }
        const auto boxes = ink::inksAlone(alone);
        ASSERT_TRUE(boxes.has_value());
        for (size_t k = 0; k < texts.size(); ++k) {
            const qvtk::PlacedText& t = *texts[k];
            const ink::Box& box = (*boxes)[k];
            SCOPED_TRACE(t.element);
            if (box.empty) continue;
            EXPECT_GE(box.left, int(std::floor(t.left)) - kEdge);
            EXPECT_LE(box.right, int(std::ceil(t.right)) + kEdge);
            EXPECT_GE(box.top, int(std::floor(t.top)) - kEdge);
            EXPECT_LE(box.bottom, int(std::ceil(t.bottom)) + kEdge);
        }
        // The whole page renders too.
        EXPECT_TRUE(ink::inkOf(svg).has_value());
    }

    void SetUp() override {
        if (const std::string why = ink::rendererMissing(); !why.empty()) GTEST_SKIP() << why;
        AppFixture::SetUp();
    }
};

TEST_F(LongNames, ShotMemoryTextsStayInTheirBoxes) {
    ASSERT_NO_FATAL_FAILURE(storeRegisters("shot"));
    expectTextsInTheirBoxes(kShotMenuId);
}

TEST_F(LongNames, EventMemoryTextsStayInTheirBoxes) {
    ASSERT_NO_FATAL_FAILURE(storeRegisters("event"));
    expectTextsInTheirBoxes(kEventMenuId);
}

TEST_F(LongNames, PluginTextsStayInTheirBoxes) {
    ASSERT_NO_FATAL_FAILURE(installPlugins());
    expectTextsInTheirBoxes(kPluginMenuId);
}

}  // namespace
