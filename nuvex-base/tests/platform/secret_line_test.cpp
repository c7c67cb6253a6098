/*
 * Writes small files and checks which secret is read from their first line. Spaces inside the line
 * are kept and both "\n" and "\r\n" are cut off.
 */
#include "nuvex-base/platform/secret_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::platform {
namespace {

using nuvex::testing::fixtures::TempDir;

TEST(ReadSecretLine, TakesTheFirstLineWithoutItsEnd) {
  TempDir dir = TempDir::create("secret").value();
  struct Case {
    const char* content;
    std::optional<std::string> secret;
  };
  // An empty first line gives no secret even when text follows it, the same answer as for an empty
  // or missing file.
  const Case cases[] = {
      {"pa ss\n", "pa ss"},          {"pass\r\nsecond\n", "pass"}, {"no line end", "no line end"},
      {"\nafter an empty line", {}}, {"", {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(dir / "p", c.content));
    EXPECT_EQ(read_secret_line((dir / "p").string()), c.secret) << c.content;
  }
  EXPECT_EQ(read_secret_line((dir / "missing").string()), std::nullopt);
}

}  // namespace
}  // namespace nuvex::platform
