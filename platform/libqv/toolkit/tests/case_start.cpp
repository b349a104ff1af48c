// Every case of this binary starts as a fresh process does: the toolkit's
// objects, the shown page and what was last sent to the screen as built,
// and nothing recorded. Cases run in any order (--gtest_shuffle) and many
// share one page layout, so a screen left over from the case before would
// otherwise match the new one and never be sent.
#include <gtest/gtest.h>

#include "QvtkAsBuilt.h"
#include "recording_link.h"

namespace {

class CaseStart : public ::testing::EmptyTestEventListener {
    // Runs before the case's fixture is built, so only the objects that
    // outlive cases are put back; the first call keeps them as built.
    void OnTestStart(const ::testing::TestInfo&) override {
        qvtk::restoreAsBuilt();
        qvtk::testing::recorded() = {};
    }
};

// GoogleTest takes ownership of the listener.
[[maybe_unused]] const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseStart);
    return true;
}();

}  // namespace
