/*
 * Checks how a failed hub answer becomes an `hf:` code, and which error-code texts are accepted as
 * readable. The table passes a status, an optional error code and whether a token was sent to
 * classify_hub_error, then compares the resulting code text. Several rows match more than one
 * rule, so the table also fixes the order in which the rules are tried.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>

#include "nuvex-core/hub_api/hub_error.hpp"

namespace nuvex::core::hub {
namespace {

struct ClassifyCase {
  std::uint16_t status;
  std::optional<std::string_view> error_code;
  bool token_sent;
  std::string_view expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClassifyCase. A missing error code prints as "-".
void PrintTo(const ClassifyCase& c, std::ostream* os) {
  *os << c.status << " " << c.error_code.value_or("-") << (c.token_sent ? " with token" : " without token");
}

class HubErrorClassification : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(HubErrorClassification, FirstRuleDecides) {
  const ClassifyCase& c = GetParam();
  EXPECT_EQ(code(classify_hub_error(c.status, c.error_code, c.token_sent)), c.expected);
}

// A known error code can outrank the status: 429 with "RepoNotFound" is hf:notFound, but 429 with
// "Busy" is hf:rateLimited. A 401 without a token is hf:needsToken even for "GatedRepo". Case
// matters too: "gatedrepo" does nothing for a 500, and the 403 row is gated through its status.
INSTANTIATE_TEST_SUITE_P(Rows, HubErrorClassification,
                         ::testing::Values(ClassifyCase{401, "GatedRepo", false, "hf:needsToken"},
                                           ClassifyCase{401, "GatedRepo", true, "hf:gated"},
                                           ClassifyCase{401, "RepoNotFound", true, "hf:badToken"},
                                           ClassifyCase{401, std::nullopt, false, "hf:needsToken"},
                                           ClassifyCase{404, "GatedRepo", false, "hf:gated"},
                                           ClassifyCase{400, "RevisionNotFound", false, "hf:notFound"},
                                           ClassifyCase{400, "EntryNotFound", false, "hf:notFound"},
                                           ClassifyCase{404, std::nullopt, false, "hf:notFound"},
                                           ClassifyCase{403, std::nullopt, false, "hf:gated"},
                                           ClassifyCase{402, std::nullopt, false, "hf:server"},
                                           ClassifyCase{500, std::nullopt, false, "hf:server"},
                                           ClassifyCase{429, "Busy", false, "hf:rateLimited"},
                                           ClassifyCase{429, "RepoNotFound", false, "hf:notFound"},
                                           ClassifyCase{403, "gatedrepo", true, "hf:gated"},
                                           ClassifyCase{500, "gatedrepo", true, "hf:server"},
                                           ClassifyCase{500, "", false, "hf:server"}));

TEST(HubErrorCode, OnlyVisibleAsciiAndTabCount) {
  EXPECT_EQ(readable_error_code("GatedRepo"), "GatedRepo");
  EXPECT_EQ(readable_error_code("a\tb ~"), "a\tb ~");
  // One unreadable byte rejects the whole text instead of being cut out, so "Repo\n" does not
  // become "Repo".
  EXPECT_EQ(readable_error_code("RepoNotFound\xe9"), std::nullopt);
  EXPECT_EQ(readable_error_code("Repo\x7f"), std::nullopt);
  EXPECT_EQ(readable_error_code("Repo\n"), std::nullopt);
}

}  // namespace
}  // namespace nuvex::core::hub
