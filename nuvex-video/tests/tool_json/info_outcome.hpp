#pragma once

#include <string>
#include <string_view>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/tool_json/raw_info.hpp"

// What reading an info record gives, as comparable text, for tables of cases.
namespace nuvex::video::tool_json::test {

// Straight from the text (info_record_from_text), or parsed first and taken from the tree
// (info_record_from_value).
enum class Road { text, tree };

inline json::Result<RawInfo> read_info(std::string_view text, Road road) {
  if (road == Road::text) return info_record_from_text(text);
  auto tree = json::parse(text);
  if (!tree) return std::unexpected(tree.error());
  return info_record_from_value(std::move(*tree));
}

// `v` without the members of its objects that are null or an empty list of the info record, at any
// depth (absent fields and empty lists of nested records).
inline json::Value without_nulls(json::Value v) {
  if (auto* members = v.as_object()) {
    json::Object kept;
    for (auto& [k, m] : *members) {
      const auto* list = m.as_array();
      const bool record_list = k == "artists" || k == "creators" || k == "thumbnails" || k == "chapters" || k == "formats" || k == "entries";
      if (!m.is_null() && !(record_list && list && list->empty())) kept.emplace(k, without_nulls(std::move(m)));
    }
    return json::Value(std::move(kept));
  }
  if (auto* list = v.as_array()) {
    for (auto& e : *list) e = without_nulls(std::move(e));
  }
  return v;
}

// "ok " and member `key` of the record read from `text`, written back compact (nested records
// without their absent fields and empty lists); or the message.
inline std::string info_field(std::string_view text, std::string_view key, Road road = Road::text) {
  auto r = read_info(text, road);
  if (!r) return r.error().message();
  auto tree = json::write_value(*r);
  if (!tree) return "write failed: " + tree.error().message();
  const json::Value* member = tree->find(key);
  return member ? "ok " + json::to_text(without_nulls(*member)) : "no member " + std::string(key);
}

// "ok " and the whole record written back compact (every member, in field order), or the message.
inline std::string info_text(std::string_view text, Road road = Road::text) {
  auto r = read_info(text, road);
  if (!r) return r.error().message();
  auto out = json::write_text(*r);
  return out ? "ok " + *out : "write failed: " + out.error().message();
}

}  // namespace nuvex::video::tool_json::test
