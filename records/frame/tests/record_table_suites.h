// The two suites every records test program instantiates with its own
// records: each table against its record, and each default against its
// definition. Include it from one source file of the program only.
#pragma once

#include <gtest/gtest.h>

#include "record_table_check.h"

namespace {

class RecordTable : public ::testing::TestWithParam<qvif::test::ExpectedLayout> {};

TEST_P(RecordTable, MatchesTheRecord) { qvif::test::expectRecordMatches(GetParam()); }

class RecordDefaults : public ::testing::TestWithParam<qvif::test::DefaultCase> {};

TEST_P(RecordDefaults, AreThoseOfTheRecordDefinition) { EXPECT_EQ(GetParam().actual(), GetParam().expected); }
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RecordDefaults);

}  // namespace
