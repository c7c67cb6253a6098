/*
 * Builds the address of a segment lookup without sending anything, putting a hash prefix in the
 * path and the filters in the query string.
 */
#include "nuvex-video/sponsorblock/sponsor_query.hpp"

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-base/url/form_urlencoded.hpp"
#include "nuvex-video/media/sha256_text.hpp"

namespace nuvex::video::sponsorblock {

std::string query_sponsor_segments(std::string_view base, std::string_view video_id,
                                   const std::vector<std::string>& categories) {
  while (base.ends_with('/')) base.remove_suffix(1);
  // Other ids can share these four digits, so the answer may hold other videos;
  // parse_sponsor_response picks out the right one by its full id.
  const std::string prefix = media::sha256_hex(video_id).substr(0, 4);
  json::Array list;
  for (const std::string& category : categories) list.emplace_back(category);
  const std::string query = url::serialize_form_urlencoded(
      {{"categories", json::to_text(json::Value(std::move(list)))}, {"actionTypes", R"(["skip","mute"])"}});
  return std::string(base) + "/api/skipSegments/" + prefix + "?" + query;
}

}  // namespace nuvex::video::sponsorblock
