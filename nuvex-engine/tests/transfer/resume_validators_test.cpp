/*
 * Checks two pure decisions made when a download resumes: which validator, if any, goes into
 * If-Range, and which written bytes are compared when there is none to send. Both are table tests:
 * each row holds the input and the expected result, and an empty result means no header or no
 * comparison.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-engine/transfer/resume_http.hpp"

namespace nuvex::engine::transfer {
namespace {

using records::SegmentState;
using Range = std::optional<std::pair<std::uint64_t, std::uint64_t>>;

struct ValidatorCase {
  const char* name;
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  std::optional<std::string> sent;
};
void PrintTo(const ValidatorCase& c, std::ostream* out) { *out << c.name; }

const std::string kDate = "Wed, 21 Oct 2015 07:28:00 GMT";

// A tag counts as strong when it begins with a double quote; a lone quote is enough, as no closing
// one is required. Weak, unquoted and empty tags are passed over in favour of the date, if there
// is one.
const ValidatorCase kValidatorCases[] = {
    {"StrongTag", "\"v1\"", kDate, "\"v1\""},
    {"StrongTagAlone", "\"v1\"", std::nullopt, "\"v1\""},
    {"LoneDoubleQuoteIsStrong", "\"", std::nullopt, "\""},
    {"WeakTagGivesTheDate", "W/\"v1\"", kDate, kDate},
    {"WeakTagAloneGivesNone", "W/\"v1\"", std::nullopt, std::nullopt},
    {"UnquotedTagCountsAsAbsent", "v1", kDate, kDate},
    {"UnquotedTagAloneGivesNone", "v1", std::nullopt, std::nullopt},
    {"EmptyTag", "", std::nullopt, std::nullopt},
    {"DateAlone", std::nullopt, kDate, kDate},
    {"Nothing", std::nullopt, std::nullopt, std::nullopt},
};

class IfRangeValidator : public ::testing::TestWithParam<ValidatorCase> {};

TEST_P(IfRangeValidator, IsAStrongTagElseTheDate) {
  const ValidatorCase& c = GetParam();
  EXPECT_EQ(if_range_validator(c.etag, c.last_modified), c.sent);
}

INSTANTIATE_TEST_SUITE_P(Cases, IfRangeValidator, ::testing::ValuesIn(kValidatorCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TailCase {
  const char* name;
  std::vector<SegmentState> segments;
  Range compared;
};
void PrintTo(const TailCase& c, std::ostream* out) { *out << c.name; }

// The segment with the most written bytes is chosen, and at most its last 65536 are compared. With
// segments at 100, 500 and 200 written bytes the second wins and gives 1000 to 1500; a segment
// written up to 200000 gives 134464 to 200000.
const TailCase kTailCases[] = {
    {"NothingWritten", {{0, 0, 1000}, {1000, 1000, 2000}}, std::nullopt},
    {"TenBytesComparesExactlyThose", {{0, 0, 1000}, {1000, 1010, 2000}}, std::pair{1000, 1010}},
    {"AtMost64KiBEndingAtThePosition", {{0, 200'000, 300'000}}, std::pair{200'000 - 65'536, 200'000}},
    {"Exactly64KiB", {{0, 65'536, 100'000}}, std::pair{0, 65'536}},
    {"TheSegmentWithTheMostWrittenBytes", {{0, 100, 1000}, {1000, 1500, 2000}, {2000, 2200, 3000}},
     std::pair{1000, 1500}},
    {"OnATieTheLaterOne", {{0, 300, 1000}, {1000, 1300, 2000}}, std::pair{1000, 1300}},
    {"ACompleteSegmentCounts", {{0, 1000, 1000}, {1000, 1200, 2000}}, std::pair{0, 1000}},
};

class TailCheckRange : public ::testing::TestWithParam<TailCase> {};

TEST_P(TailCheckRange, EndsAtTheMostWrittenSegmentsPosition) {
  const TailCase& c = GetParam();
  // No range at all is expected when every segment still stands at its start.
  EXPECT_EQ(tail_check_range(c.segments), c.compared);
}

INSTANTIATE_TEST_SUITE_P(Cases, TailCheckRange, ::testing::ValuesIn(kTailCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::transfer
