#include "app/update/semantic_version.hpp"

#include <gtest/gtest.h>

namespace nuvex::app::update {
namespace {

SemanticVersion v(std::string_view text) {
  auto parsed = SemanticVersion::parse(text);
  EXPECT_TRUE(parsed) << text << ": " << (parsed ? "" : parsed.error());
  return parsed ? *parsed : SemanticVersion{};
}

// Each row: the lower version, then the higher.
TEST(SemanticVersion, OrdersByPrecedenceThenBuildMetadata) {
  const std::pair<const char*, const char*> rows[] = {
      {"1.2.3", "1.2.3+2"},
      {"1.0.0-alpha", "1.0.0-alpha.1"},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
      {"1.0.0-alpha.beta", "1.0.0-beta"},
      {"1.0.0-beta.2", "1.0.0-beta.11"},
      {"1.0.0-rc.1", "1.0.0"},
      {"1.0.0+1", "1.0.0+01"},  // equal in value: more leading zeros is higher
      {"1.0.0+9", "1.0.0+10"},
      {"1.0.0+z", "1.0.0+z.1"},
      {"1.0.0+1", "1.0.0+a"},
      {"1.0.9", "1.1.0"},
      {"1.9.0", "1.10.0"},
  };
  for (const auto& [low, high] : rows) {
    SCOPED_TRACE(std::string(low) + " < " + high);
    EXPECT_LT(v(low), v(high));
    EXPECT_NE(v(low), v(high));
  }
  EXPECT_EQ(v("1.2.3+b.7"), v("1.2.3+b.7"));
}

TEST(SemanticVersion, RefusesTextsThatAreNotVersions) {
  for (const char* text : {"1.2", "", "v1.2.0", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+", "1.2.3 ", "1..3", "1.2.3-a..b"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(SemanticVersion::parse(text));
  }
  EXPECT_EQ(SemanticVersion::parse("1.2").error(), "unexpected end of input while parsing minor version number");
}

TEST(SemanticVersion, WritesTheCanonicalText) {
  for (const char* text : {"1.2.3", "0.0.1-alpha.1", "1.0.0+01.x", "10.20.30-rc.1+build.5"}) {
    EXPECT_EQ(v(text).text(), text);
  }
}

}  // namespace
}  // namespace nuvex::app::update
