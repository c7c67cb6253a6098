/*
 * Converts the tool's JSON into info records and back along two routes. Text goes through the
 * record codec and can end in an error, while an already parsed value goes through the lenient
 * converters and ends in a default record at worst. Playlist entries take the second route:
 * add_entry calls info_record_from_value, so an object that cannot be read stays in the list as an
 * empty record.
 */
#include "nuvex-video/tool_json/raw_info.hpp"

#include <utility>


namespace nuvex::video::tool_json {

SubtitleMap subtitle_map(json::Value&& v) {
  SubtitleMap out;
  if (auto* members = v.as_object()) {
    for (auto& [language, files] : *members) out.emplace(language, record_list<RawSubtitle>(std::move(files)));
  }
  return out;
}

void add_entry(std::vector<RawInfo>& out, json::Value&& element) {
  if (element.is_object()) out.push_back(info_record_from_value(std::move(element)));
}

std::vector<RawInfo> entry_list(json::Value&& v) { return converted_list<RawInfo, &add_entry>(std::move(v)); }

json::Status SubtitleMapCodec::write(json::Output& out, const SubtitleMap& v) {
  out.begin_object();
  for (const auto& [language, files] : v) {
    out.key(language);
    // A failed write returns at once and leaves the object open, so the output is then incomplete.
    NUVEX_JSON_TRY(RecordListCodec<RawSubtitle>::write(out, files));
  }
  out.end_object();
  return {};
}

json::Status EntryListCodec::write(json::Output& out, const std::vector<RawInfo>& v) {
  out.begin_array();
  for (const RawInfo& entry : v) NUVEX_JSON_TRY(json::Codec<RawInfo>::write(out, entry));
  out.end_array();
  return {};
}

json::Result<RawInfo> read_info_record(json::TextInput& in) {
  RawInfo out;
  NUVEX_JSON_TRY(json::Codec<RawInfo>::read(in, out));
  return out;
}

json::Result<RawInfo> info_record_from_text(std::string_view text) {
  json::TextInput in(text);
  auto record = read_info_record(in);
  // The record's own error is returned before finish() can look at the rest of the text.
  if (!record) return record;
  NUVEX_JSON_TRY(in.finish());
  return record;
}

RawInfo info_record_from_value(json::Value&& v) {
  json::Value taken = std::move(v);  // released here, whatever the record did not take
  auto record = take_record<RawInfo>(std::move(taken));
  return record ? std::move(*record) : RawInfo{};
}

}  // namespace nuvex::video::tool_json
