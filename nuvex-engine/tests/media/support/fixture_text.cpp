/*
 * Finds and reads the fixture files under the source tree, and turns their names into names for
 * parameterized tests.
 */
#include "support/fixture_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace nuvex::engine::media::test {

std::filesystem::path fixture_dir() {
  return std::filesystem::path(VANDU_SOURCE_DIR) / "nuvex-engine" / "tests" / "media" / "fixtures";
}

std::string fixture_text(std::string_view relative) {
  const std::filesystem::path path = fixture_dir() / relative;
  // Binary mode keeps line endings as they are in the file.
  std::ifstream in(path, std::ios::binary);
  // The test is marked as failed but goes on, with an empty text.
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> fixture_names(std::string_view folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(fixture_dir() / folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting keeps the order of the tests stable.
  std::sort(names.begin(), names.end());
  return names;
}

// The extension goes first, then each kept run starts with a capital: live-event_2.m3u8 becomes
// LiveEvent2. Names that differ just in punctuation, such as a-b and a_b, collide.
std::string test_name(std::string_view file_name) {
  std::string name;
  bool upper = true;
  for (const char c : file_name.substr(0, file_name.rfind('.'))) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) {
      upper = true;
      continue;
    }
    name.push_back(upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    upper = false;
  }
  return name;
}

}  // namespace nuvex::engine::media::test
