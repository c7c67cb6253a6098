#include "nuvex-video/template/path_component.hpp"

#include <array>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::templating {
namespace {

char32_t replacement_of(char32_t code) {
  switch (code) {
    case U'"': return 0xFF02;
    case U'*': return 0xFF0A;
    case U'/': return 0x29F8;
    case U':': return 0xFF1A;
    case U'<': return 0xFF1C;
    case U'>': return 0xFF1E;
    case U'?': return 0xFF1F;
    case U'\\': return 0x29F9;
    case U'|': return 0xFF5C;
    default: return code < 0x21 || code == 0x7F ? U' ' : code;
  }
}

// Steps one to three: look-alikes, one space a run, trimmed, no trailing "." or space.
std::string replaced_and_trimmed(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const text::Decoded d = text::decode_at(text, pos);
    if (!d.valid) {
      out += text.substr(pos, d.length);
    } else {
      const char32_t code = replacement_of(d.code);
      if (!(code == U' ' && !out.empty() && out.back() == ' ')) text::append_utf8(out, code);
    }
    pos += d.length;
  }
  return std::string(text::trim(out));
}

void drop_trailing_dots(std::string& text) {
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
}

bool is_device_name(std::string_view name) {
  const std::string upper = text::ascii_upper(name.substr(0, name.find('.')));
  static constexpr std::array<std::string_view, 4> plain{"CON", "PRN", "AUX", "NUL"};
  for (std::string_view device : plain) {
    if (upper == device) return true;
  }
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && text::is_ascii_digit(upper[3]);
}

std::string finish(std::string name) {
  if (is_device_name(name)) name.insert(0, "_");
  if (name.empty() || name == "." || name == "..") return "_";
  return name;
}

}  // namespace

std::string sanitize_path_component(std::string_view text) {
  std::string name = replaced_and_trimmed(text);
  drop_trailing_dots(name);
  if (text::scalar_count(name) > max_component_chars) {
    name.resize(text::first_scalars(name, max_component_chars).size());
    drop_trailing_dots(name);
  }
  return finish(std::move(name));
}

std::string sanitize_file_name(std::string_view text, std::string_view ext) {
  std::string name = replaced_and_trimmed(text);
  drop_trailing_dots(name);
  const std::string suffix = "." + replaced_and_trimmed(ext);
  const std::size_t suffix_chars = text::scalar_count(suffix);
  if (ext.empty() || suffix_chars >= max_component_chars / 2 || !name.ends_with(suffix) ||
      text::scalar_count(name) <= max_component_chars) {
    return sanitize_path_component(text);
  }
  name.resize(name.size() - suffix.size());
  name.resize(text::first_scalars(name, max_component_chars - suffix_chars).size());
  drop_trailing_dots(name);
  return finish(name + suffix);
}

std::string safe_id_stem(const records::VideoInfo& video) {
  if (video.id.empty()) return "video";
  std::string stem;
  std::size_t pos = 0;
  for (std::size_t n = 0; n < 64 && pos < video.id.size(); ++n) {
    const text::Decoded d = text::decode_at(video.id, pos);
    const char c = video.id[pos];
    stem += d.length == 1 && (text::is_ascii_alnum(c) || c == '-') ? c : '_';
    pos += d.length;
  }
  return stem;
}

std::string replace_slashes(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '/') {
      out += "\u29F8";
    } else if (c == '\\') {
      out += "\u29F9";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace nuvex::video::templating
