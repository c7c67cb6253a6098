#include "nuvex-video/probe/media_selectors.hpp"

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::probe {

std::vector<records::Chapter> chapters_from_raw(const std::vector<tool_json::RawChapter>& raw, std::optional<double> default_end) {
  std::vector<records::Chapter> out;
  for (const tool_json::RawChapter& c : raw) {
    if (!c.start_time) continue;
    const std::optional<double> end = c.end_time ? c.end_time : default_end;
    if (!end || !(*end > *c.start_time)) continue;
    out.push_back({*c.start_time, *end, c.title.value_or("")});
  }
  return out;
}

std::vector<std::reference_wrapper<const records::Format>> listed_formats(const std::vector<records::Format>& formats) {
  std::vector<std::reference_wrapper<const records::Format>> out;
  for (const records::Format& f : formats) {
    if (f.kind != records::FormatKind::other) out.emplace_back(f);
  }
  return out;
}

std::vector<std::string> trimmed_texts(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& t : texts) {
    const std::string_view trimmed = text::trim(t);
    if (!trimmed.empty()) out.emplace_back(trimmed);
  }
  return out;
}

}  // namespace nuvex::video::probe
