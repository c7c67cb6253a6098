/*
 * Runs the parser over the JSONTestSuite files and judges each by the prefix of its name. Accepted
 * y_ files must also survive printing and parsing again with an equal tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "testing/fixtures/testdata.hpp"

namespace nuvex::json {
namespace {

// JSONTestSuite: y_ files must parse, n_ files must be refused, i_ files may go either way.
TEST(Conformance, JsonTestSuiteParsing) {
  NUVEX_TESTDATA_OR_SKIP("json-suite/test_parsing");
  const auto dir = testing::fixtures::testdata_path(VANDU_SHARED_DIR, "json-suite/test_parsing");
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    // Binary mode hands the parser the file's bytes without line break translation.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    auto v = parse(buf.str());
    // Files of every prefix are counted, i_ files too, which only need to be parsed without a
    // crash.
    ++seen;
    if (name.starts_with("y_")) {
      EXPECT_TRUE(v.has_value()) << name << ": " << v.error().message();
      if (v) {
        auto again = parse(to_text(*v));
        EXPECT_TRUE(again.has_value() && *again == *v) << name << " does not survive printing";
      }
    } else if (name.starts_with("n_")) {
      EXPECT_FALSE(v.has_value()) << name << " parsed as " << to_text(*v);
    }
  }
  // Guards against a nearly empty directory, where the loop would pass without testing much.
  EXPECT_GT(seen, 300);
}

}  // namespace
}  // namespace nuvex::json
