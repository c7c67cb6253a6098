/*
 * Helpers for tests that work on real files: they make temporary folders and files and look at
 * paths without following links.
 */
#include "support/files.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace nuvex::core::manager::test {

testing::fixtures::TempDir temp_dir(std::string_view prefix) {
  auto dir = testing::fixtures::TempDir::create(prefix);
  if (!dir) {
    ADD_FAILURE() << dir.error();
    // A TempDir has to be returned, so a recorded failure alone could not end the call.
    std::abort();
  }
  return std::move(*dir);
}

void touch(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  auto written = testing::fixtures::write_text_file(path, content);
  ASSERT_TRUE(written) << written.error();
}

bool present(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

}  // namespace nuvex::core::manager::test
