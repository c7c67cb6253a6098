#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::test {

// A fresh temporary folder for one test; fails the test when it cannot be made.
testing::fixtures::TempDir temp_dir(std::string_view prefix);

// Makes a file (and its folders) holding `content`.
void touch(const std::filesystem::path& path, std::string_view content = "x");

// Whether anything is at the path, a dangling link included.
bool present(const std::filesystem::path& path);

}  // namespace nuvex::core::manager::test
