#include "nuvex-video/template/output_name.hpp"

#include <optional>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-video/template/name_separators.hpp"
#include "nuvex-video/template/path_component.hpp"
#include "nuvex-video/template/render_field.hpp"

namespace nuvex::video::templating {
namespace {

char closer_of(char open) {
  switch (open) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    default: return '\0';
  }
}

bool ends_with_opener(std::string_view text) { return !text.empty() && closer_of(text.back()) != '\0'; }

// Removes every occurrence of the pair in one left-to-right pass.
std::string without_pair(std::string_view text, std::string_view pair) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    if (text.substr(pos, 2) == pair) {
      pos += 2;
    } else {
      out += text[pos++];
    }
  }
  return out;
}

// Runs of white space as one space.
std::string collapse_white_space(std::string_view text) {
  std::string out;
  bool in_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const text::Decoded d = text::decode_at(text, pos);
    if (d.valid && text::is_white_space(d.code)) {
      if (!in_space) out += ' ';
      in_space = true;
    } else {
      out += text.substr(pos, d.length);
      in_space = false;
    }
    pos += d.length;
  }
  return out;
}

// The stem of the rendered pieces, before the brackets and the white space are tidied.
std::string build_stem(std::vector<RenderedPiece>& pieces) {
  std::string stem;
  bool strip_next = false;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (auto* literal = std::get_if<LiteralPiece>(&pieces[i])) {
      stem += strip_next ? drop_leading_separators(literal->text) : literal->text;
      strip_next = false;
      continue;
    }
    const auto& field = std::get<RenderedField>(pieces[i]);
    if (field.value && !field.value->empty()) {
      stem += replace_slashes(*field.value);
      strip_next = false;
      continue;
    }
    // A missing field: its bracket pair, then the separators before it, go.
    const std::string_view before = text::trim_end(stem);
    auto* next = i + 1 < pieces.size() ? std::get_if<LiteralPiece>(&pieces[i + 1]) : nullptr;
    if (ends_with_opener(before) && next != nullptr) {
      const std::string_view after = text::trim_start(next->text);
      if (!after.empty() && after.front() == closer_of(before.back())) {
        next->text = after.substr(1);
        stem.resize(before.size() - 1);
      }
    }
    const std::size_t kept = drop_trailing_separators(stem).size();
    const bool removed = kept != stem.size();
    stem.resize(kept);
    if (stem.empty() || (!removed && ends_with_opener(stem))) strip_next = true;
  }
  return stem;
}

}  // namespace

std::string normalize_output_template(std::string_view template_text, const records::VideoInfo& video,
                                      std::string_view ext) {
  std::string_view trimmed = text::trim(template_text);
  if (trimmed.ends_with(".%(ext)s")) trimmed.remove_suffix(8);
  if (trimmed.empty()) return video.title;
  std::vector<RenderedPiece> pieces = render_template_pieces(trimmed, video, ext);
  std::string stem = build_stem(pieces);
  stem = without_pair(without_pair(without_pair(stem, "[]"), "()"), "{}");
  stem = std::string(trim_separators(text::trim(collapse_white_space(stem))));
  return stem.empty() ? video.title : stem;
}

std::filesystem::path render_output_path(std::string_view template_text, const records::VideoInfo& video,
                                         std::string_view ext) {
  const std::string_view text = text::trim(template_text).empty() ? default_output_template : template_text;
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t cut = text.find_first_of("/\\", start);
    const std::string_view segment = text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    std::string joined;
    for (const RenderedPiece& piece : render_template_pieces(segment, video, ext)) {
      if (const auto* literal = std::get_if<LiteralPiece>(&piece)) {
        joined += literal->text;
      } else if (const auto& value = std::get<RenderedField>(piece).value) {
        joined += replace_slashes(*value);
      } else {
        joined += "NA";
      }
    }
    if (!joined.empty() && joined != "." && joined != "..") names.push_back(std::move(joined));
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  if (names.empty()) return sanitize_path_component(video.id) + "." + std::string(ext);
  std::filesystem::path path;
  for (std::size_t i = 0; i < names.size(); ++i) {
    path /= i + 1 == names.size() ? sanitize_file_name(names[i], ext) : sanitize_path_component(names[i]);
  }
  return path;
}

}  // namespace nuvex::video::templating
