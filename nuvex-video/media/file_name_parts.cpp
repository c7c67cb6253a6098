#include "nuvex-video/media/file_name_parts.hpp"

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::video::media {
namespace {

// The position of the "." that starts the extension, if there is one.
std::optional<std::size_t> extension_dot(const std::string& name) {
  if (name.empty() || name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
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

namespace {

bool refused_in_names(unsigned char c) {
  return c < 0x20 || c == 0x7f || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' ||
         c == '\\' || c == '|';
}

}  // namespace

std::string strip_invalid_name_chars(std::string_view text) {
  std::string kept;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        ++i;
        continue;
      }
    }
    if (!refused_in_names(c)) kept.push_back(static_cast<char>(c));
  }
  return kept;
}

}  // namespace nuvex::video::media
