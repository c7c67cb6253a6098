/*
 * Reads the tool's JSON answer and returns the address it defers to, checking each step so that an
 * unexpected shape yields none.
 */
#include "nuvex-video/command_line/probe_redirect.hpp"

#include "nuvex-base/json/parse.hpp"

namespace nuvex::video::command_line {

std::optional<std::string> probe_redirect_url(std::string_view answer) {
  auto value = json::parse(answer);
  if (!value || !value->is_object()) return std::nullopt;
  const json::Value* type = value->find("_type");
  // A missing "_type" and one that is not text both end as null, so one test covers them.
  const std::string* type_text = type ? type->as_string() : nullptr;
  if (type_text == nullptr || (*type_text != "url" && *type_text != "url_transparent")) return std::nullopt;
  const json::Value* address = value->find("url");
  const std::string* address_text = address ? address->as_string() : nullptr;
  if (address_text == nullptr) return std::nullopt;
  return *address_text;
}

}  // namespace nuvex::video::command_line
