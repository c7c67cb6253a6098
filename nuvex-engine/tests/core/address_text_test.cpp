/*
 * Compares, character for character, the texts shown for bad addresses, unsupported schemes, HTTP
 * statuses and retries. Two tables drive parse_address with short_text, and retrying_text; the
 * single tests between them build their errors directly. Several addresses carry a user, a
 * password or a query, so that a leak of any of them changes the text and fails the comparison.
 */
#include "nuvex-engine/core/address_text.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/core/job/job_events.hpp"

// Golden rows of the texts that name a download's address: the URL parser's own reason, the
// address with its secrets left out, the same form `vandu-records url` prints.
namespace nuvex::engine::core {
namespace {

using records::EngineError;

struct AddressCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  const char* address;
  const char* short_text;  // empty: the address parses
};

// GoogleTest finds this overload through the argument's namespace and prints a failing row by its
// name instead of its raw bytes.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class AddressTexts : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTexts, NameTheReasonAndTheRedactedAddress) {
  const AddressCase& c = GetParam();
  auto parsed = parse_address(c.address);
  // Rows without a text only have to parse; there is no error to read from them.
  if (*c.short_text == '\0') {
    EXPECT_TRUE(parsed.has_value());
    return;
  }
  // ASSERT rather than EXPECT: the next line reads the error, which exists only when parsing
  // failed.
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(short_text(parsed.error()), c.short_text);
}

// The "secrets_left_out" row never closes its bracket, so the user part and the query must be cut
// from text that the URL parser refused. In the port row 99999 lies above the highest port, 65535.
INSTANTIATE_TEST_SUITE_P(
    Rows, AddressTexts,
    ::testing::Values(
        AddressCase{"not_a_url", "not a url", R"(invalid URL: relative URL without a base: "not a url")"},
        AddressCase{"port_out_of_range", "http://127.0.0.1:99999/f.bin",
                    R"(invalid URL: invalid port number: "http://127.0.0.1:99999/f.bin")"},
        AddressCase{"secrets_left_out", "http://user:secret@[::1/f?token=abc",
                    R"(invalid URL: invalid IPv6 address: "http://[::1/f")"},
        AddressCase{"empty", "", R"(invalid URL: relative URL without a base: "")"},
        AddressCase{"good", "https://example.test/f", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddressTexts, SchemesWithoutASourceNameTheAddress) {
  // The URL itself parses; only its scheme is refused. "u:p@" and "?k=1" must still be missing
  // from the message.
  const auto gopher = url::Url::parse("gopher://u:p@example.test/f?k=1").value();
  EXPECT_EQ(short_text(unsupported_scheme(gopher)), R"(invalid URL: unsupported scheme gopher: "gopher://example.test/f")");
  const auto ftp = url::Url::parse("ftp://example.test/pub/f.zip").value();
  EXPECT_EQ(short_text(ftp_not_available(ftp)),
            R"(unsupported: FTP downloads are not available yet: "ftp://example.test/pub/f.zip")");
  // The explanation puts the same reason into a full sentence, in place of the short
  // "unsupported:" prefix.
  EXPECT_EQ(error_explanation(ftp_not_available(ftp)),
            R"(This download is not supported: FTP downloads are not available yet: "ftp://example.test/pub/f.zip".)");
}

// A server's status takes the address once, redacted; an address it already names, and every
// other error, stay as they are.
TEST(AddressTexts, AStatusTakesTheAddressItCameFrom) {
  const std::string address = "http://u:p@127.0.0.1:8080/f.bin?k=1";
  EXPECT_EQ(short_text(naming_address(EngineError::http(404), address)),
            R"(server responded with HTTP 404: "http://127.0.0.1:8080/f.bin")");
  // The error already names first.test, so the second address must not replace it.
  EXPECT_EQ(naming_address(EngineError::http(404, "http://first.test/a"), address),
            EngineError::http(404, "http://first.test/a"));
  // An empty address adds nothing, not even a pair of empty quotes.
  EXPECT_EQ(naming_address(EngineError::http(404), ""), EngineError::http(404));
  EXPECT_EQ(naming_address(EngineError::timeout(), address), EngineError::timeout());
}

struct RetryCase {
  const char* name;
  // Filled in the order reason, wait, number of this attempt, highest number of attempts.
  job_event::Retrying event;
  const char* text;
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class RetryingTexts : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RetryingTexts, SayTheWaitAndTheAttempt) { EXPECT_EQ(retrying_text(GetParam().event), GetParam().text); }

using namespace std::chrono_literals;

// The wait is rounded up to whole seconds and is at least 1: 500 ms gives 1, 2100 ms gives 3 and 0
// s gives 1. A limit of 0 means no limit, and the text then drops the "of" part: "(7)".
INSTANTIATE_TEST_SUITE_P(
    Rows, RetryingTexts,
    ::testing::Values(
        RetryCase{"refused", {"network error: connection refused by 127.0.0.1:1", 4s, 2, 10},
                  "network error: connection refused by 127.0.0.1:1 — retrying in 4 s (2 of 10)"},
        RetryCase{"half_second_is_one", {"connection timed out", 500ms, 1, 10},
                  "connection timed out — retrying in 1 s (1 of 10)"},
        RetryCase{"zero_is_one", {"server responded with HTTP 503", 0s, 3, 5},
                  "server responded with HTTP 503 — retrying in 1 s (3 of 5)"},
        RetryCase{"rounded_up", {"network error: unknown host nosuch.invalid", 2100ms, 4, 10},
                  "network error: unknown host nosuch.invalid — retrying in 3 s (4 of 10)"},
        RetryCase{"no_limit", {"connection timed out", 8s, 7, 0}, "connection timed out — retrying in 8 s (7)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::core
