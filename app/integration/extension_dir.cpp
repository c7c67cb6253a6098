/*
 * Derives the folders shipped with the program from the program's own path and tests which exist.
 * resource_dir is the common root: without a program path it gives none, and so do the functions
 * built on it, even the development fallback.
 */
#include "app/integration/extension_dir.hpp"

#include <system_error>

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::app::integration {
namespace {

// The error_code form turns a failed lookup, such as an unreadable parent folder, into false where
// the other would throw.
bool entry_exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}

}  // namespace

std::optional<std::filesystem::path> resource_dir(const std::optional<std::filesystem::path>& program) {
  if (!program || !program->has_parent_path()) return std::nullopt;
  // For "/usr/bin/vandu" this is "/usr/share/vandu".
  return program->parent_path().parent_path() / "share" / "vandu";
}

std::optional<std::filesystem::path> installed_pages_dir(const std::optional<std::filesystem::path>& program) {
  auto resources = resource_dir(program);
  if (!resources) return std::nullopt;
  auto pages = *resources / "pages";
  if (!entry_exists(pages / "index.html")) return std::nullopt;
  return pages;
}

std::optional<std::filesystem::path> locate_extension_dir(const std::optional<std::filesystem::path>& program) {
  auto resources = resource_dir(program);
  if (!resources) return std::nullopt;
  if (auto shipped = *resources / "extension"; entry_exists(shipped)) return shipped;
  auto development = std::filesystem::path(VANDU_INTEGRATION_SOURCE_DIR) / "../../extension/build";
  if (!entry_exists(development)) return std::nullopt;
  std::error_code ec;
  auto canonical = std::filesystem::canonical(development, ec);
  // A path that cannot be resolved is still usable, only with its ".." parts left in.
  return ec ? development : canonical;
}

std::optional<std::string> extension_folder_for(bool firefox, const std::optional<std::filesystem::path>& program) {
  auto folder = locate_extension_dir(program);
  if (!folder) return std::nullopt;
  return text::to_valid_utf8((*folder / (firefox ? "firefox" : "chromium")).native());
}

}  // namespace nuvex::app::integration
