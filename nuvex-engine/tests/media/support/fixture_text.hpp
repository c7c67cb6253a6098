#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nuvex::engine::media::test {

// The folder of the media tests' fixture files.
std::filesystem::path fixture_dir();

// The whole text of a fixture file, by its path under the fixture folder; fails the test when
// it cannot be read.
std::string fixture_text(std::string_view relative);

// The file names in one fixture folder, sorted.
std::vector<std::string> fixture_names(std::string_view folder);

// A test name from a file name: letters and digits kept, everything else dropped.
std::string test_name(std::string_view file_name);

}  // namespace nuvex::engine::media::test
