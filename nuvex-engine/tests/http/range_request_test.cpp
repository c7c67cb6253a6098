/*
 * Runs check_partial_response over a table of 206 answers and capped_retry_after over a list of
 * raw Retry-After values. A table row becomes response headers, an expected start offset and the
 * validators stored earlier. The outcome is compared as a whole: the end offset on success, or the
 * full FetchError with its retry class on refusal. The test and the fetcher share one context,
 * which is how the test sees whether the answer was marked as served.
 */
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "nuvex-engine/http/range_request.hpp"
#include "nuvex-engine/http/retry_wait.hpp"
#include "nuvex-engine/tests/http/support/contexts.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineError;

struct PartialCase {
  const char* name;
  std::optional<std::string> content_range;
  std::optional<std::string> etag;
  std::uint64_t expected_start;
  bool from_mirror;
  Validators validators;
  std::expected<std::uint64_t, FetchError> want;
};
void PrintTo(const PartialCase& c, std::ostream* out) { *out << c.name; }

// A wrong start or an unusable Content-Range may mend on another try, unlike a validator mismatch,
// which is permanent.
FetchError network0(std::string message) { return FetchError{EngineError::network(std::move(message)), std::nullopt, RetryClass::MayMend}; }
FetchError mismatch() { return FetchError{EngineError::validator_mismatch(), std::nullopt, RetryClass::Permanent}; }

// The number in want is one past the last byte, while Content-Range names the last byte itself:
// 0-99 gives 100 and 5-9 gives 10. Differing ETags are a mismatch when both are strong, quoted
// tags and the answer is not from a mirror; with a weak or unquoted stored tag, or a weak tag in
// the answer, the difference is ignored.
const PartialCase kPartialCases[] = {
    {"StarTotalIsAccepted", "bytes 0-99/*", std::nullopt, 0, false, {5000, std::nullopt, true}, 100},
    {"WrongStartNamesBoth", "bytes 0-99/5000", std::nullopt, 100, false, {5000, std::nullopt, true},
     std::unexpected(network0("server returned range starting at 0 instead of 100"))},
    {"TotalMismatch", "bytes 0-99/6000", std::nullopt, 0, false, {5000, std::nullopt, true},
     std::unexpected(mismatch())},
    {"MissingHeader", std::nullopt, std::nullopt, 0, false, {},
     std::unexpected(network0("206 response without a valid Content-Range"))},
    {"MalformedHeader", "bytes 9-1/50", std::nullopt, 0, false, {},
     std::unexpected(network0("206 response without a valid Content-Range"))},
    {"ByteAbove7EIsMissing", "bytes 0-9/50\x80", std::nullopt, 0, false, {},
     std::unexpected(network0("206 response without a valid Content-Range"))},
    {"StrongTagsDifferFromMain", "bytes 0-9/50", "\"b\"", 0, false, {50, "\"a\"", true}, std::unexpected(mismatch())},
    {"TagsDifferOnlyInCase", "bytes 0-9/50", "\"A\"", 0, false, {50, "\"a\"", true}, std::unexpected(mismatch())},
    {"StrongTagsDifferFromMirror", "bytes 0-9/50", "\"b\"", 0, true, {50, "\"a\"", true}, 10},
    {"WeakStoredTag", "bytes 0-9/50", "\"b\"", 0, false, {50, "W/\"a\"", true}, 10},
    {"StoredTagWithoutQuote", "bytes 0-9/50", "\"b\"", 0, false, {50, "a", true}, 10},
    {"NoStoredTag", "bytes 0-9/50", "\"b\"", 0, false, {50, std::nullopt, true}, 10},
    {"WeakAnswerTag", "bytes 0-9/50", "W/\"b\"", 0, false, {50, "\"a\"", true}, 10},
    {"SameStrongTag", "bytes 5-9/50", "\"a\"", 5, false, {50, "\"a\"", true}, 10},
};

class CheckPartialResponse : public ::testing::TestWithParam<PartialCase> {};

TEST_P(CheckPartialResponse, JudgesTheAnswer) {
  const PartialCase& c = GetParam();
  auto context = test::context_for(test::request_for("http://127.0.0.1:9/f"));
  HttpFetcher fetcher(context, 0);
  HeaderMap headers;
  if (c.content_range) headers.append("Content-Range", *c.content_range);
  if (c.etag) headers.append("ETag", *c.etag);
  auto got = check_partial_response(fetcher, HttpResponse::detached(206, "http://127.0.0.1:9/f", headers), c.expected_start,
                                    c.from_mirror, c.validators);
  if (c.want) {
    ASSERT_TRUE(got.has_value()) << records::debug_text(got.error().error);
    EXPECT_EQ(got->end, *c.want);
    EXPECT_TRUE(context->served().load());
  } else {
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), c.want.error());
    // A refusal must leave the shared flag unset; it is set once the answer has passed the checks.
    EXPECT_FALSE(context->served().load());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckPartialResponse, ::testing::ValuesIn(kPartialCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CappedRetryAfter, SaturatesAndCapsAtOneHour) {
  // Numbers beyond the limit are cut to 3600, not rejected, even when they do not fit 64 bits:
  // 18446744073709551615 is the largest that fits, and the longer run of nines must not wrap round
  // to a small wait. A date, a lone sign, a negative number or trailing letters give no value,
  // which differs from a wait of 0.
  const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
      {"120", 120},
      {" +30 ", 30},
      {"3600", 3600},
      {"3601", 3600},
      {"86400", 3600},
      {"18446744073709551615", 3600},
      {"99999999999999999999999999999999", 3600},
      {"0", 0},
      {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt},
      {"+", std::nullopt},
      {"-5", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const auto& [raw, want] : cases) {
    EXPECT_EQ(capped_retry_after(test::with("Retry-After", raw)), want) << raw;
  }
  EXPECT_EQ(capped_retry_after(HeaderMap{}), std::nullopt);
}

}  // namespace
}  // namespace nuvex::engine::http
