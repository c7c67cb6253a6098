/*
 * Splits the last part of a path into stem and extension at one dot position, which both functions
 * take from the same helper. The extension stays raw bytes, while the stem is made valid UTF-8.
 */
#include "nuvex-video/media/file_name_parts.hpp"

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::video::media {
namespace {

// The position of the "." that starts the extension, if there is one.
std::optional<std::size_t> extension_dot(const std::string& name) {
  if (name.empty() || name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  // A dot at 0 starts a hidden name and splits nothing; "a.tar.gz" splits at 5, into "a.tar" and
  // "gz".
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return dot;
}

}  // namespace

std::optional<std::string> extension_of(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const auto dot = extension_dot(name);
  if (!dot) return std::nullopt;
  return name.substr(*dot + 1);
}

std::optional<std::string> stem_of(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.empty()) return std::nullopt;
  const auto dot = extension_dot(name);
  return text::to_valid_utf8(dot ? name.substr(0, *dot) : name);
}

}  // namespace nuvex::video::media
