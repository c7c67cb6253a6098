#include "nuvex-core/hub/file_address.hpp"

#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::hub {

namespace {

// The URL Standard's path-segment set plus "%": a part's own "/" and "%" never read as structure.
bool in_segment_set(unsigned char c) {
  if (c < 0x20 || c >= 0x7F) return true;
  switch (c) {
    case ' ': case '"': case '#': case '%': case '/': case '<': case '>': case '?': case '`': case '{': case '}':
      return true;
    default: return false;
  }
}

void append_segment(std::string& out, std::string_view part) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (char ch : part) {
    auto c = static_cast<unsigned char>(ch);
    if (in_segment_set(c)) {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    } else {
      out.push_back(ch);
    }
  }
}

// Calls f on each part of the text split at "/", empty parts kept.
template <typename F>
void for_each_part(std::string_view text, F&& f) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('/', start);
    if (!f(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start))) return;
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

}  // namespace

std::string hub_resolve_url(std::string_view endpoint, RepoKind kind, std::string_view repo,
                            std::string_view revision, std::string_view path) {
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.remove_suffix(1);
  std::string out(endpoint);
  out += '/';
  if (kind == RepoKind::dataset) out += "datasets/";
  out += repo;
  out += "/resolve/";
  append_segment(out, revision);
  out += '/';
  bool first = true;
  for_each_part(path, [&](std::string_view part) {
    if (!first) out += '/';
    first = false;
    append_segment(out, part);
    return true;
  });
  return out;
}

std::optional<std::filesystem::path> safe_relative_path(const std::filesystem::path& base, std::string_view path) {
  std::filesystem::path out = base;
  bool refused = false;
  for_each_part(path, [&](std::string_view part) {
    if (part.empty() || part == "." || part == ".." || part.find(':') != std::string_view::npos ||
        part.find('\\') != std::string_view::npos) {
      refused = true;
      return false;
    }
    out /= engine::naming::sanitize_file_name(part);
    return true;
  });
  if (refused) return std::nullopt;
  return out;
}

}  // namespace nuvex::core::hub
