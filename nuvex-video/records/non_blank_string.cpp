/*
 * Reads an optional text with the ordinary codec and then drops a blank result; the value-tree
 * function runs the same codec over an input made from the value, so both follow one rule.
 */
#include "nuvex-video/records/non_blank_string.hpp"

#include "nuvex-base/json/value_input.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::records {

json::Status NonBlankStringCodec::read(json::Input& in, std::optional<std::string>& out) {
  std::optional<std::string> v;
  NUVEX_JSON_TRY(json::Codec<std::optional<std::string>>::read(in, v));
  if (v && text::trim(*v).empty()) v.reset();
  out = std::move(v);
  return {};
}

json::Result<std::optional<std::string>> non_blank_string_from_value(const json::Value& v) {
  json::ValueInput in(v);
  std::optional<std::string> out;
  NUVEX_JSON_TRY(NonBlankStringCodec::read(in, out));
  return out;
}

}  // namespace nuvex::video::records
