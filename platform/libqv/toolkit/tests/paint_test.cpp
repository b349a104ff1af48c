// The recording painter: state that persists, state that does not, textures.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "QvtkOwnerDraw.h"
#include "QvtkPaint.h"
#include "qvif_events.h"

namespace {

// Drawing calls made while an owner draw is being rendered are recorded, and the cases check what
// is kept. Draw runs a case's lambda as its paint(), and render() returns the recorded calls
// together with the painter state they started from. The painter is one object for the whole
// process, so colour, alignment, aspect and textures carry over from one drawing to the next,
// while the list of calls begins anew. Calls made outside a paint are only counted. The last cases
// cover the area sizes and the status drawing built from received records.
class Draw : public QvtkOwnerDraw {
public:
    explicit Draw(int style = 3) : QvtkOwnerDraw(style) {}
    std::function<void(QvtkPaint&)> body;
    void paint() override {
        if (body) body(QvtkPaint::instance());
    }
};

TEST(QvtkPainter, ColourAndAlignmentPersistBetweenPaints) {
    Draw a, b;
    a.body = [](QvtkPaint& p) {
        p.color(0.97, 0.8, 0);
        p.fontAligned(1);
        p.fontAspect(0.9);
    };
    a.render();
    // b has no body, so its starting state can only be what a's paint left behind.
    const QvtkDrawing& d = b.render();
    EXPECT_EQ(d.start.color, (QvtkColor{0.97, 0.8, 0, 1}));
    EXPECT_EQ(d.start.alignment, 1);
    EXPECT_DOUBLE_EQ(d.start.aspect, 0.9);
}

TEST(QvtkPainter, TexturesArePersistentAndProcessWide) {
    // Three bytes a pixel, each 0x40, which makes the average of a channel 64 / 255, about 0.251.
    std::vector<uint8_t> pixels(128 * 128 * 3, 0x40);
    Draw loader, user;
    loader.body = [&](QvtkPaint& p) {
        p.bindTexture(128);
        p.texImage2D(128, 128, 0, pixels.data());
    };
    loader.render();
    pixels.assign(pixels.size(), 0xff);  // the texture holds its own copy
    // A different object binds the id without loading anything, so the texture must have outlived
    // the paint that loaded it.
    user.body = [](QvtkPaint& p) {
        p.enableTexture(true);
        p.bindTexture(128);
        p.drawRectangle(0, 0, 40, 40, 0, 0, 0.32539063, 0.3125);
    };
    user.render();
    const QvtkTexture* t = QvtkPaint::instance().texture(128);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 128);
    EXPECT_EQ(t->pixels.front(), 0x40);
    EXPECT_NEAR(t->average.r, 0x40 / 255.0, 1e-9);
    EXPECT_TRUE(QvtkPaint::instance().state().textureEnabled);
}

TEST(QvtkPainter, CallsOutsidePaintDoNothing) {
    QvtkPaint& p = QvtkPaint::instance();
    // The painter is shared by the whole process and may have counted before, so the case compares
    // the difference: three calls, three more ignored.
    const size_t before = p.ignoredCalls();
    const QvtkPaintState state = p.state();
    const uint8_t pixel[3] = {1, 2, 3};
    p.bindTexture(9);
    p.texImage2D(1, 1, 0, pixel);
    p.color(0, 1, 0);
    EXPECT_EQ(p.texture(9), nullptr);
    EXPECT_EQ(p.state(), state);
    EXPECT_EQ(p.ignoredCalls(), before + 3);
}

TEST(QvtkPainter, OutlandishTextureSizesAreRefused) {
    Draw d;
    const uint8_t pixel[3] = {1, 2, 3};
    d.body = [&](QvtkPaint& p) {
        p.bindTexture(20);
        p.texImage2D(-1, 5, 0, pixel);
        p.bindTexture(21);
        // At three bytes a pixel this would be 30,000,000,000 bytes, more than 32 bits can count,
        // so the size has to be refused before the single pixel is read.
        p.texImage2D(100000, 100000, 0, pixel);
        p.bindTexture(22);
        p.texImage2D(1, 1, 0, nullptr);
    };
    d.render();
    // Each refused upload used an id of its own, so one that slipped through cannot hide behind
    // the others.
    for (int id : {20, 21, 22}) EXPECT_EQ(QvtkPaint::instance().texture(id), nullptr);
}

TEST(QvtkPainter, EachPaintIsRecordedAfresh) {
    Draw d;
    int runs = 0;
    d.body = [&](QvtkPaint& p) {
        ++runs;
        p.translate(-1, -1);
        p.drawRectangle(0, 220, 400, -20);
        p.drawString(10, 200, 30, 20, "No.");
    };
    d.render();
    const QvtkDrawing& second = d.render();
    EXPECT_EQ(runs, 2);
    // Three calls after two renders, not six: the second recording replaces the first.
    ASSERT_EQ(second.calls.size(), 3u);
    EXPECT_EQ(second.calls[1].op, QvtkPaintCall::Op::Rectangle);
    // The negative height is recorded as given, not turned into a positive one with a moved
    // corner.
    EXPECT_DOUBLE_EQ(second.calls[1].a[3], -20);
    EXPECT_EQ(second.calls[2].text, "No.");
}

struct SizeCase {
    int style;
    float width, height;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << "style " << c.style; }

class QvtkAreaSizes : public ::testing::TestWithParam<SizeCase> {};

// getSize fills floats, so a paint can scale by 2 / w: 0.005 for a width of 400, where whole
// numbers would give 0.
TEST_P(QvtkAreaSizes, SizeFollowsTheStyle) {
    Draw d(GetParam().style);
    float w = 0, h = 0;
    d.getSize(w, h);
    EXPECT_EQ(w, GetParam().width);
    EXPECT_EQ(h, GetParam().height);
    EXPECT_FLOAT_EQ(2 / w, 2.0f / GetParam().width);  // not an integer division
}

INSTANTIATE_TEST_SUITE_P(Styles, QvtkAreaSizes,
                         ::testing::Values(SizeCase{1, 400, 240}, SizeCase{2, 800, 240}, SizeCase{3, 800, 480}));

TEST(QvtkStatusDrawing, KeepsTheLastRecordOfEachKind) {
    QvtkDefaultOwnerDraw status;
    QvifBus bus;
    bus.rowShift[2] = 1;
    status.update(bus);
    // The same record is changed and sent again, so the entry must hold its own copy and end with
    // the second contents.
    bus.rowShift[2] = 0;
    bus.busSelect[0] = 33;
    status.update(bus);
    const auto& records = status.records();
    ASSERT_EQ(records.count(QvifBus::wireKind), 1u);
    const auto& entry = records.at(QvifBus::wireKind);
    // Both updates are counted although only one entry exists for the kind.
    EXPECT_EQ(entry.updates, 2u);
    EXPECT_EQ(entry.name, "QvifBus");
    ASSERT_EQ(entry.bytes.size(), sizeof(QvifBus));
    // The stored bytes are the whole record, so a member is found at its offset in the struct.
    EXPECT_EQ(entry.bytes[offsetof(QvifBus, busSelect)], 33);
    // The drawing shows the last record's bus selection, not the first's.
    bool listed = false;
    // rfind with position 0 matches only at the start of the text, so this asks for a line
    // beginning with the bus name. The second record's selection 33 is drawn as IN2.
    for (const QvtkPaintCall& c : status.render().calls) listed = listed || c.text.rfind("A Bus: IN2   ", 0) == 0;
    EXPECT_TRUE(listed);
}

}  // namespace
