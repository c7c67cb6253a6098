/*
 * Probes the folder for candidate names in rising order until one is free together with its
 * suffixed companion. Nothing is created or reserved on disk.
 */
#include "nuvex-engine/naming/unique_file_name.hpp"

#include <fmt/format.h>

#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::engine::naming {

bool entry_exists(const std::filesystem::path& p) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(p, ec);
  return !ec && status.type() != std::filesystem::file_type::not_found;
}

// Only the last extension moves behind the number. rfind cannot fail past the first line, since
// has_extension found a dot.
std::string numbered_candidate(std::string_view name, std::uint32_t n) {
  if (!has_extension(name)) return fmt::format("{} ({})", name, n);
  const auto dot = name.rfind('.');
  return fmt::format("{} ({}){}", name.substr(0, dot), n, name.substr(dot));
}

std::optional<std::filesystem::path> unique_file_name(const std::filesystem::path& folder,
                                                      std::string_view name,
                                                      std::string_view suffix) {
  const std::string safe = plain_component(name);
  // Number 0 stands for the unnumbered name, so up to 10000 candidates are tried.
  for (std::uint32_t n = 0; n <= kNumberingBound; ++n) {
    const std::filesystem::path candidate = folder / (n == 0 ? safe : numbered_candidate(safe, n));
    if (!entry_exists(candidate) && !entry_exists(os_string_concat(candidate, suffix))) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::filesystem::path os_string_concat(const std::filesystem::path& path, std::string_view suffix) {
  // Appending to the native string avoids the separator that "/" would insert.
  std::string native = path.native();
  native.append(suffix);
  return native;
}

}  // namespace nuvex::engine::naming
