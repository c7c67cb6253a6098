/*
 * Puts an executable copy of a named shell program into a test's folder by way of a sibling file
 * that is renamed into place. One error code runs through all the steps, so the first failure
 * skips the rest and is the one reported.
 */
#include "testing/fake_tools/fake_ffmpeg.hpp"

#include <system_error>

#ifndef VANDU_SOURCE_DIR
#error "VANDU_SOURCE_DIR is set by testing/fake_tools/CMakeLists.txt"
#endif

namespace nuvex::testing::fake_tools {

std::expected<std::filesystem::path, std::string> install_fake_ffmpeg(std::string_view behaviour,
                                                                      const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path source = fs::path(VANDU_SOURCE_DIR) / "testing" / "fake_tools" / "ffmpeg" / behaviour;
  const fs::path target = folder / behaviour;
  fs::path staging = target;
  staging += ".writing";
  std::error_code ec;
  // Copied to a sibling and renamed, so no descriptor open for writing makes a start fail.
  fs::copy_file(source, staging, fs::copy_options::overwrite_existing, ec);
  // The mode is set before the rename, so the final name never shows a copy that cannot be
  // executed yet.
  if (!ec) fs::permissions(staging, fs::perms(0755), ec);
  if (!ec) fs::rename(staging, target, ec);
  if (ec) return std::unexpected("cannot install " + source.string() + " as " + target.string() + ": " + ec.message());
  return target;
}

}  // namespace nuvex::testing::fake_tools
