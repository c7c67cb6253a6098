/*
 * Moves a file or folder onto a target that may already exist. A plain rename is tried first; if
 * that fails and the target is there, the target is renamed aside, the source moved in and the old
 * file unlinked. If the source cannot be moved in, the old target is renamed back. Between the two
 * renames nothing exists under the target's name.
 */
#include "nuvex-video/tools/replace_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-video/tools/detail/replace_steps.hpp"
#include "nuvex-video/tools/staging_path.hpp"

namespace nuvex::video::tools {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

bool renamed(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

// Replaces the last extension or adds one: with number 3, "tool.exe" becomes "tool.old-3" and
// "tool" becomes "tool.old-3" too. The start-up clean-up finds these by ".old-".
std::filesystem::path aside_path(const std::filesystem::path& target, std::uint64_t number) {
  std::filesystem::path aside = target;
  aside.replace_extension("old-" + std::to_string(number));
  return aside;
}

namespace detail {

std::expected<void, std::error_code> replace_path_with(const std::filesystem::path& source,
                                                       const std::filesystem::path& target,
                                                       const std::function<void()>& after_aside) {
  if (renamed(source, target)) return {};
  const std::error_code first = last_error();
  struct stat info {};
  // With no target in the way, moving aside cannot help, so the first rename's error is the real
  // cause.
  if (::stat(target.c_str(), &info) != 0) return std::unexpected(first);

  const std::filesystem::path aside = aside_path(target, next_staging_number());
  if (!renamed(target, aside)) return std::unexpected(first);
  if (after_aside) after_aside();
  if (!renamed(source, target)) {
    // Saved before the rename back, which may overwrite errno.
    const std::error_code second = last_error();
    // Put the working tool back; otherwise the start-up clean-up would delete it as a leftover.
    if (!renamed(aside, target)) {
      const std::error_code back = last_error();
      log::warn("nuvex_video::tools", "cannot move the replaced file back",
                {{"aside", aside.string()}, {"target", target.string()}, {"error", back.message()}});
    }
    return std::unexpected(second);
  }
  // Fails while the old program runs on some systems, and always for a folder: left for the
  // start-up clean-up.
  ::unlink(aside.c_str());
  // The new file is in place, so a failed unlink does not turn success into an error.
  return {};
}

}  // namespace detail

std::expected<void, std::error_code> replace_path(const std::filesystem::path& source,
                                                  const std::filesystem::path& target) {
  return detail::replace_path_with(source, target, {});
}

}  // namespace nuvex::video::tools
