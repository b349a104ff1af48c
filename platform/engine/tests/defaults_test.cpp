// A fresh engine holds the records' own defaults, with its masks zero and
// each channel instance carrying its channel.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Engine.h"
#include "effects_records.h"
#include "frame_records.h"
#include "qvif/merge.h"
#include "signal_records.h"
#include "system_records.h"
#include "test_records.h"

namespace {

using qvengine::Engine;
using qvif::wire::Message;

// An engine over its built-in record catalog, with what it sends and logs caught for the test. No
// client has said hello yet, so a test sees the records as construction left them unless it
// connects by itself.
class FreshEngine : public ::testing::Test {
protected:
    FreshEngine() : engine([this](const Message& m) { sent.push_back(m); }, log) {}

    std::ostringstream log;
    std::vector<Message> sent;
    // Declared last, so that log and sent exist before the engine that refers to them and are
    // destroyed after it.
    Engine engine;
};

struct StoredValue {
    const char* path;
    std::vector<std::string> values;
};
// GoogleTest finds this by argument-dependent lookup and names a failing case by its path instead
// of dumping the bytes of the struct.
void PrintTo(const StoredValue& c, std::ostream* os) { *os << c.path; }

class FreshField : public FreshEngine, public ::testing::WithParamInterface<StoredValue> {};

TEST_P(FreshField, HoldsTheRecordsDefault) {
    // compareField gives an empty string when the field holds the values and a reason when it does
    // not, so a failure prints that reason.
    EXPECT_EQ(engine.compareField(GetParam().path, GetParam().values), "");
}

INSTANTIATE_TEST_SUITE_P(
    Records, FreshField,
    ::testing::Values(StoredValue{"QvifBkgd.borderWidth", {"50"}},
                      StoredValue{"QvifBkgd.borderColor", {"0", "0", "1000"}},
                      StoredValue{"QvifCbgd@1.main", {"1200", "1000", "1000"}},
                      StoredValue{"QvifDsk.gain", {"1000"}},
                      StoredValue{"QvifKey.priority", {"0", "1", "2"}},
                      StoredValue{"QvifKey.pvw", {"2"}},
                      StoredValue{"QvifChromaKey.sampleArea", {"0", "0", "1000", "1000"}},
                      StoredValue{"QvifPinP@1.size", {"2500"}},
                      StoredValue{"QvifInputVideo@7.fsMode", {"3"}},
                      StoredValue{"QvifInputDvi@4.scale", {"2"}},
                      StoredValue{"QvifSystem.date", {"2011", "1", "1"}},
                      StoredValue{"QvifSystem.bbSetup", {"1"}},
                      StoredValue{"QvifSystem.ipAddress", {"192", "168", "0", "8"}},
                      StoredValue{"QvifSystem.subnetMask", {"255", "255", "255", "0"}},
                      StoredValue{"QvifShotMemory.regNo", {"1"}},
                      StoredValue{"QvifEventMemory.eventDuration", {"30"}},
                      StoredValue{"QvifVideoMemory.recordLimit", {"600"}},
                      StoredValue{"QvifSdCard.index", {"0xffff"}},
                      StoredValue{"QvifConfig.keystoneSize", {"10000"}},
                      // The signal records start as a switcher shows them.
                      StoredValue{"QvifXptAssign.xpt[0]", {"51"}},
                      StoredValue{"QvifXptAssign.xpt[23]", {"73"}},
                      StoredValue{"QvifMultiView.position[15]", {"96"}},
                      StoredValue{"QvifMultiView.markerSize", {"95"}},
                      StoredValue{"QvifOutput@3.assignSource", {"97"}},
                      StoredValue{"QvifOutput@5.assignSource", {"68"}},
                      // Records without defaults stay zero.
                      StoredValue{"QvifTime.time[0]", {"0"}}),
    [](const ::testing::TestParamInfo<StoredValue>& p) {
        std::string name;
        // GoogleTest takes only letters, digits and underscores in a case name, so
        // QvifXptAssign.xpt[0] becomes QvifXptAssign_xpt_0_. Names must also be unique, so two
        // paths may not differ in punctuation alone. The cast is needed because isalnum is
        // undefined for negative char values.
        for (const char* c = p.param.path; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(FreshEngine, HoldsTheBuiltInFunctionLists) {
    QvifGpiOutFunctionList list;
    const auto bytes = std::as_const(engine).stored(QvifGpiOutFunctionList::wireKind);
    // The size must match before the copy, which would otherwise read past the end of the stored
    // bytes.
    ASSERT_EQ(bytes.size(), sizeof list);
    std::memcpy(&list, bytes.data(), sizeof list);
    EXPECT_EQ(functionName(list.entries[1]), "AUTO");
    EXPECT_EQ(list.entries[1].id, 1);
    EXPECT_EQ(functionName(list.entries[17]), "RED Tly1");
    // The last slot shows that the list is longer than its built-in functions and that a free slot
    // is marked by its state.
    EXPECT_EQ(list.entries[FunctionList::kEntries - 1].state, FunctionEntry::kUnused);
}

TEST_F(FreshEngine, KeepsEveryMaskWordZeroAndEveryChannelByteItsChannel) {
    for (const qvif::RecordInfo* info : engine.catalog()) {
        if (info->masks.empty()) continue;
        // A negative channelOffset means the record has no channel byte, so just instance 0 is
        // looked at, whatever channelCount says.
        const int channels = info->channelOffset < 0 ? 1 : info->channelCount;
        for (int ch = 0; ch < channels; ++ch) {
            const auto bytes = std::as_const(engine).stored(info->kind, ch);
            ASSERT_EQ(bytes.size(), info->size) << info->name;
            // masks holds the byte offsets of the mask words in the record, and the failure text
            // names the offset after the plus sign.
            for (uint16_t m : info->masks) {
                EXPECT_EQ(qvif::readMask(bytes, m), 0u) << info->name << "@" << ch << " +" << m;
            }
            if (info->channelOffset >= 0) {
                EXPECT_EQ(bytes[size_t(info->channelOffset)], ch) << info->name;
            }
        }
    }
}

TEST_F(FreshEngine, AnswersAResendWithTheDefaultsAndNoDataBits) {
    qvif::wire::Hello hello;
    qvif::wire::copyName(hello.client, "ALL APP");
    hello.version = 2;
    // The engine takes record requests once a hello is accepted. The acknowledgement and the
    // connect reports are dropped below, so that the count of one covers the resend's answer
    // alone.
    ASSERT_TRUE(engine.receive(qvif::wire::makeMessage(qvif::wire::kindNumber(qvif::wire::Control::Hello), hello)));
    sent.clear();
    QvifPinP resend;
    resend.maskA = 1;  // the channel bit alone
    resend.index = 1;
    engine.receive(qvif::wire::makeMessage(QvifPinP::wireKind, resend));
    ASSERT_EQ(sent.size(), 1u);
    const auto report = qvif::wire::bodyOf<QvifPinP>(sent[0]);
    // The masks repeat the channel bit and flag no data, yet the fields are filled: the client
    // gets the whole record and can tell it from a report of changes.
    EXPECT_EQ(report.maskA, 1u);
    EXPECT_EQ(report.maskB, 0u);
    EXPECT_EQ(report.index, 1);
    EXPECT_EQ(report.size, 2500);
    EXPECT_EQ(report.density, 1000);
    EXPECT_EQ(report.borderWidth, 50);
}

// The defaults come with the record information, not with the kind: a
// record of the system record's kind that gives none starts zeroed.
TEST(FreshTestEngine, LeavesARecordWithoutDefaultsZero) {
    std::ostringstream log;
    // The third argument replaces the built-in catalog with the test records, and the empty
    // callback drops whatever is sent.
    Engine engine([](const Message&) {}, log, kTestCatalog);
    const auto bytes = std::as_const(engine).stored(TestSystem::wireKind);
    ASSERT_EQ(bytes.size(), sizeof(TestSystem));
    for (uint8_t b : bytes) EXPECT_EQ(b, 0);
}

}  // namespace
