/*
 * Reduces two parts of the hub's answer, the `gated` value and the tags, to yes or no.
 */
#include "nuvex-core/hub_api/api_records.hpp"

#include <algorithm>

namespace nuvex::core::hub {

bool gated_flag(const json::Value& gated) {
  if (gated.is_null()) return false;
  if (const bool* flag = gated.as_bool()) return *flag;
  // Even 0 or an empty string counts as yes.
  return true;
}

bool has_gguf_tag(const std::vector<std::string>& tags) {
  return std::find(tags.begin(), tags.end(), "gguf") != tags.end();
}

}  // namespace nuvex::core::hub
