// The "VmemKey" status page: the tiles' thumbnails that the engine writes,
// the busy icons, the pad keys and encoders, the abort and the pad lamp.
#include "VmemFixture.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "QvtkDialog.h"
#include "QvtkServices.h"
#include "qvif_restore.h"
#include "qvif_system.h"
#include "qvif_thumbnail.h"

namespace {

using namespace vmem_test;

constexpr char kLocked[] = "Recording operation is Locked.";
// Textures of the tiles 56, 58, 60 and 62 in this order: Still1, Still2, Clip1, Clip2. The states
// passed to videoMemoryReport() run differently, with the two clips before the stills.
constexpr int kTileTextures[] = {9, 10, 11, 12};

class Status : public Vmem {
protected:
    QvtkPage& status() { return open(kStatusMenuId); }
    // Runs the timer one call at a time and gathers the tiles asked for in order. The requests are
    // cleared before each call, so none is counted twice, and earlier ones are lost to the caller.
    std::vector<int> thumbnailRequests(int calls) {
        std::vector<int> tiles;
        for (int i = 0; i < calls; ++i) {
            harness.clearRequests();
            timerCalls(1);
            for (const QvifThumbnail& t : harness.requestsOf<QvifThumbnail>()) tiles.push_back(t.tileId);
        }
        return tiles;
    }
    // Returns only the video memory requests; a key that sends another kind of record looks here
    // like one that sends nothing.
    std::vector<QvifVideoMemory> padKey(int key) {
        sentBy([&] { ASSERT_TRUE(harness.padKey(key)); });
        return harness.requestsOf<QvifVideoMemory>();
    }
};

TEST_F(Status, TheFirstIdleReportAsksForTheFourThumbnailsOneAtATimeStillsFirst) {
    status();
    harness.deliver(videoMemoryReport());
    // Four requests need four calls; the two extra calls show that nothing follows the last tile.
    const std::vector<int> tiles = thumbnailRequests(6);
    EXPECT_EQ(tiles, (std::vector<int>{56, 58, 60, 62}));
    const auto last = harness.stored<QvifThumbnail>();
    EXPECT_STREQ(last.file.dir, "/tmp");
    EXPECT_STREQ(last.file.name, "thumb62.bmp");
    EXPECT_EQ(last.width, 142);
    EXPECT_EQ(last.height, 80);
    // The engine wrote the pictures; the next paint loads them.
    QvtkDrawing d = shownDrawing();
    for (int k = 0; k < 4; ++k) {
        const QvtkTexture* t = QvtkPaint::instance().texture(kTileTextures[k]);
        ASSERT_NE(t, nullptr) << k;
        // Byte offset of row 10, column 100 in a picture 256 pixels wide with three bytes a pixel:
        // 7680 + 300 = 7980.
        const size_t at = 10 * 256 * 3 + 100 * 3;
        // The colour depends on the tile, so a picture loaded into the wrong texture is noticed.
        // Tile 56 gives 224, 64, 31; the highest tile, 62, gives 248 and still fits a byte.
        const int shade = (56 + 2 * k) * 4;
        EXPECT_EQ(std::vector<int>(t->pixels.begin() + long(at), t->pixels.begin() + long(at) + 3),
                  (std::vector<int>{shade, 0x40, 0xff - shade}))
            << k;
    }
    EXPECT_TRUE(thumbnailRequests(3).empty());
    // A recording memory shows the busy icon over its picture, and for 29
    // paints more once it is idle again.
    EXPECT_LT(findRectangle(shownDrawing(), 622, 225, 142, 80), 0);
    // The second state is Clip2's, whose tile starts at x = 622.
    harness.deliver(videoMemoryReport({0, 1, 0, 0}));
    EXPECT_GE(findRectangle(shownDrawing(), 622, 225, 142, 80), 0);
    harness.deliver(videoMemoryReport({0, 0, 0, 0}));
    // Every shownDrawing() is a paint and uses up one of the 29. Twenty must still show the icon;
    // after ten more the count is spent and the next paint is without it.
    for (int i = 0; i < 20; ++i) EXPECT_GE(findRectangle(shownDrawing(), 622, 225, 142, 80), 0) << i;
    for (int i = 0; i < 10; ++i) shownDrawing();
    EXPECT_LT(findRectangle(shownDrawing(), 622, 225, 142, 80), 0);
}

TEST_F(Status, AClipBackFromRecordingAsksForItsThumbnailAgain) {
    status();
    harness.deliver(videoMemoryReport());
    thumbnailRequests(6);
    harness.deliver(videoMemoryReport({1, 0, 0, 0}));
    // While the clip records no picture is asked for; the request waits for the return to idle and
    // then comes once, for this tile alone.
    EXPECT_TRUE(thumbnailRequests(2).empty());
    harness.deliver(videoMemoryReport({0, 0, 0, 0}));
    EXPECT_EQ(thumbnailRequests(3), (std::vector<int>{60}));
}

TEST_F(Status, AFormatChangeRenewsEveryThumbnail) {
    status();
    harness.deliver(videoMemoryReport());
    thumbnailRequests(6);
    // The format arrives in another record than the memory states. The idle report after it starts
    // the same round of four as the first one did.
    ASSERT_TRUE(harness.console("set QvifSystem.format 1"));
    harness.deliver(videoMemoryReport());
    EXPECT_EQ(thumbnailRequests(6), (std::vector<int>{56, 58, 60, 62}));
}

// Every test process on the machine shares /tmp/thumbNN.bmp, so a cut one
// is made only in a /tmp of this test's own: a private mount, in a child.
bool privateTmp() {
    // The order matters: first a mount namespace of its own, then every mount in it made private,
    // and only then the new /tmp. Without the second step the mount could spread to the rest of
    // the machine. A process without the needed rights fails at the first call.
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("qvtest", "/tmp", "tmpfs", 0, nullptr) == 0;
}

bool privateTmpPossible() {
    // Tried in a child because unshare() changes the calling process for good. The child leaves
    // with _exit, so it runs none of the test program's exit handlers.
    const pid_t child = fork();
    if (child == 0) _exit(privateTmp() ? 0 : 1);
    int status = 0;
    // A failed fork gives -1 and counts as not possible, as does a child ended by a signal.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In the child: a failed check ends it with its reason.
void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "failed: %s\n", what);
    std::fflush(stderr);
    _exit(1);
}

TEST_F(Status, AThumbnailFileShorterThanItsHeaderIsAnOpenFailure) {
    if (!privateTmpPossible()) GTEST_SKIP() << "needs a private mount of /tmp (root)";
    // The child is this binary started afresh, which a cross build's binary
    // cannot be without the emulator in front of it.
    const char* emulator = std::getenv("QV_EMULATOR");
    if (emulator != nullptr && *emulator != '\0') GTEST_SKIP() << "the child would start without " << emulator;
    // This style starts the binary anew and runs the test from its beginning in the child, instead
    // of forking a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The late answer opens a gap between the engine's writing and the page's loading, and the
    // file is cut to 10 bytes in it. stdout then goes to a file in the private /tmp, flushed
    // before the switch so that earlier output stays out and again before reading. The error text
    // must appear once, the old pixels must stay, and the tile must count as done, with no further
    // request.
    EXPECT_EXIT(
        {
            require(privateTmp(), "a private /tmp");
            status();
            harness.deliver(videoMemoryReport());
            thumbnailRequests(6);
            shownDrawing();
            const QvtkTexture* still1 = QvtkPaint::instance().texture(kTileTextures[0]);
            require(still1 && still1->pixels.size() > 3 * 256 * 10, "Still1's first picture");
            const std::vector<uint8_t> first = still1->pixels;
            // Still1 records and is idle again: the engine writes a new picture
            // and answers a few ticks later; meanwhile the picture is cut short.
            harness.deliver(videoMemoryReport({0, 0, 1, 0}));
            harness.deliver(videoMemoryReport({0, 0, 0, 0}));
            require(harness.console("cmdresult QvifThumbnail 0 3"), "a late answer");
            require(thumbnailRequests(3) == std::vector<int>{56}, "one new request of Still1");
            require(truncate("/tmp/thumb56.bmp", 10) == 0, "the picture cut to 10 bytes");
            std::fflush(stdout);
            const int out = ::open("/tmp/out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            require(out >= 0 && dup2(out, 1) == 1, "stdout to a file");
            harness.tick(10);
            shownDrawing();
            std::fflush(stdout);
            std::ifstream printed("/tmp/out.txt");
            const std::string text((std::istreambuf_iterator<char>(printed)), std::istreambuf_iterator<char>());
            require(text == "file open error. ", ("the open error printed once, not \"" + text + "\"").c_str());
            require(QvtkPaint::instance().texture(kTileTextures[0])->pixels == first, "the old picture kept");
            require(thumbnailRequests(3).empty(), "not asked for again");
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(Status, AFailedThumbnailIsAskedForAgainAndAStrayReplyIsIgnored) {
    status();
    // Uses up the first round of four, so that only Still2's requests are left to count.
    thumbnailRequests(6);
    ASSERT_TRUE(harness.console("cmdresult QvifThumbnail -3"));
    harness.deliver(videoMemoryReport({0, 0, 0, 1}));
    harness.deliver(videoMemoryReport({0, 0, 0, 0}));
    // A failed tile stays due, so every timer call asks for it again. Once the engine answers 0,
    // one more request settles it.
    EXPECT_EQ(thumbnailRequests(3), (std::vector<int>{58, 58, 58}));
    ASSERT_TRUE(harness.console("cmdresult QvifThumbnail 0"));
    EXPECT_EQ(thumbnailRequests(3), (std::vector<int>{58}));
    // A reply with no request outstanding marks no tile written.
    QvifThumbnail stray;
    stray.status.mask = CommandBlock::kResult;
    stray.status.result = 0;
    // Nothing is being waited for here, so the good result belongs to no tile, and the page must
    // neither fail nor start a request.
    harness.deliver(stray);
    EXPECT_TRUE(thumbnailRequests(2).empty());
}

TEST_F(Status, PadKey12WithTheLockOnShowsTheNoticeAndSendsNothing) {
    QvtkPage& page = status();
    // The test sets no lock: it is already on in the state the page opens with.
    EXPECT_TRUE(padKey(12).empty());
    EXPECT_EQ(probe::dialogText(page), kLocked);
    answer(page, QvtkDialog::kOk);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

struct PadCase {
    const char* name;
    int key;
    uint8_t select;
    // The other three memories stay idle, so a key that looked at the wrong one would give another
    // result.
    int16_t state;  // of the selected memory
    int command;    // -1: nothing
};

void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

// The same key can send or stay silent. Key 0 sends command 6 in states 0 and 3 but nothing in
// state 2, and key 6 sends 11 for a clip and nothing for a still.
const PadCase kPads[] = {
    {"LeadIdle", 0, kSelectStill1, 0, 6},     {"LeadState3", 0, kSelectClip1, 3, 6},
    {"LeadPlaying", 0, kSelectClip1, 2, -1},  {"Key1", 1, kSelectClip2, 0, 5},
    {"Key2", 2, kSelectClip2, 3, 4},          {"Key6Clip", 6, kSelectClip1, 0, 11},
    {"Key6Still", 6, kSelectStill2, 0, -1},   {"Key9Clip", 9, kSelectClip2, 0, 10},
    {"Key11Busy", 11, kSelectClip2, 3, -1},   {"LastIdle", 10, kSelectStill2, 0, 7},
    {"StopRecording", 13, kSelectClip1, 1, 3}, {"PlayState4", 14, kSelectClip1, 4, 2},
};

class PadKeys : public Status, public testing::WithParamInterface<PadCase> {};

TEST_P(PadKeys, CommandKeysFollowTheSelectedMemorysState) {
    const PadCase& c = GetParam();
    status();
    QvifVideoMemory r = videoMemoryReport({0, 0, 0, 0}, c.select);
    // The select value is not the index into the command array, so it is converted first, here and
    // for the record expected below.
    r.command[memoryIndexOfSelect(c.select)].state = uint16_t(c.state);
    harness.deliver(r);
    const auto sent = padKey(c.key);
    if (c.command < 0) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    QvifVideoMemory want;
    want.command[memoryIndexOfSelect(c.select)] = {CommandBlock::kCommand, uint16_t(c.command), 0, 0, {}};
    // Only the selected memory's block may be filled. Comparing all bytes also shows that the
    // other blocks and the mask are untouched.
    EXPECT_EQ(bytesOf(sent[0]), bytesOf(want));
}

INSTANTIATE_TEST_SUITE_P(Table, PadKeys, testing::ValuesIn(kPads), CaseName());

TEST_F(Status, APendingCommandHoldsThePadKeysButStillSelects) {
    status();
    // The engine's answer is put off for so long that the first command stays pending until the
    // test answers it by hand.
    harness.engine().setCommandHook(QvifVideoMemory::wireKind, {0, 100000});
    EXPECT_EQ(padKey(13).size(), 1u);
    EXPECT_TRUE(padKey(13).empty());
    // A selection is no command, so it is not held back by the one still pending.
    const auto sent = padKey(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mask, QvifVideoMemory::kSelect);
    EXPECT_EQ(sent[0].select, kSelectClip1);
    ASSERT_TRUE(harness.console("answer QvifVideoMemory 0"));
    EXPECT_EQ(padKey(13).size(), 1u);
}

TEST_F(Status, PadKey3TurnsTheReverseOfAnIdleClipAndItsLamp) {
    status();
    EXPECT_TRUE(padKey(3).empty());  // Still1
    // Select value 3 is Clip2, which is why the reverse setting is expected in clip[1].
    engineSets("QvifVideoMemory.select", "3");
    const auto sent = padKey(3);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].clip[1].mask, VideoClipSettings::kReverse);
    EXPECT_EQ(sent[0].clip[1].reverse, 1);
    EXPECT_EQ(QvtkMemory::instance().lamp(3), 3);  // the engine's report came back reversed
    engineSets("QvifVideoMemory.clip[1].reverse", "0");
    EXPECT_EQ(QvtkMemory::instance().lamp(3), 0);  // refreshed by the report
    // State 2 makes the clip busy. The key is then ignored although the same clip is still
    // selected.
    harness.deliver(videoMemoryReport({0, 2, 0, 0}, kSelectClip2));
    EXPECT_TRUE(padKey(3).empty());
}

TEST_F(Status, F3AbortsOnlyWhileAMemoryIsInState6) {
    status();
    EXPECT_TRUE(sentBy([&] { ASSERT_TRUE(harness.functionKey(3)); }).empty());
    harness.deliver(videoMemoryReport({6, 0, 0, 0}));
    EXPECT_GE(findString(shownDrawing(), "F3:ABORT", 330, 0), 0);
    const auto sent = sentBy([&] { ASSERT_TRUE(harness.functionKey(3)); });
    ASSERT_EQ(sent.size(), 1u);
    // The abort travels in the restore record and not as a video memory command, so padKey()'s
    // kind of filter would miss it.
    EXPECT_EQ(sent[0].kind, QvifRestore::wireKind);
    EXPECT_EQ(sent[0].bytes, bytesOf(kRestoreAbort));
}

TEST_F(Status, TheEncoderSelectsTheNextMemory) {
    status();
    harness.deliver(videoMemoryReport({0, 0, 0, 0}, kSelectStill2));
    const auto sent = sentBy([&] { ASSERT_TRUE(harness.encoder(1, 5)); });
    const auto vm = harness.requestsOf<QvifVideoMemory>();
    // One turn gives one select request, whatever its size.
    ASSERT_EQ(vm.size(), 1u);
    EXPECT_EQ(vm[0].mask, QvifVideoMemory::kSelect);
    EXPECT_EQ(vm[0].select, kSelectClip2);
    const QvtkDrawing d = shownDrawing();
    // The frame of the selected tile reaches 4 pixels beyond the 142-pixel picture on both sides,
    // which makes it 150 wide.
    EXPECT_GE(findRectangle(d, 622 - 4, 158 - 2, 150, 153), 0);
}

TEST_F(Status, AClipOfLengthOneDrawsItsBarWithoutProgress) {
    status();
    QvifVideoMemory r = videoMemoryReport();
    // At 30 frames a second the 90 frames read "03s00f".
    r.time[kMemoryClip1] = {VideoMemoryTime::kAllBits, 90, 31, 1};
    // The bar spreads 142 pixels over length - 1 frames. For a length of 1 that divisor would be
    // 0, so the bar has to come out with no width.
    r.clipLength[kMemoryClip1] = 1;
    harness.deliver(r);
    QvtkDrawing d = shownDrawing();
    EXPECT_GE(findRectangle(d, 436, 160, 0, 5), 0);
    EXPECT_GE(findString(d, "03s00f", 436 + 82, 158 + 27), 0);
    // 142 / (101 - 1) gives the 1.42 pixels a frame used below.
    r.clipLength[kMemoryClip1] = 101;
    // Frames count from 1, so the in point 11 lies 10 frames along the bar, at 14.2 pixels, and
    // the out point 61 lies 60 along, at 85.2.
    r.range[kMemoryClip1] = {VideoClipRange::kAllBits, 11, 61};
    harness.deliver(r);
    d = shownDrawing();
    // 1.42 pixels a frame: green from the in point, the position after 30 frames.
    EXPECT_GE(findRectangle(d, 436 + 1.42 * 10, 160, 1.42 * 30, 5), 0);
    // Marks the position, 30 frames after the in point. The marker is 2 pixels wide and starts 1
    // pixel early, so it is centred on its frame; the one at the out point is placed the same way.
    EXPECT_GE(findRectangle(d, 436 + 1.42 * 40 - 1, 160, 2, 5), 0);
    EXPECT_GE(findRectangle(d, 436 + 1.42 * 60 - 1, 160, 2, 5), 0);
}

}  // namespace
