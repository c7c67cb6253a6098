#include "nuvex-core/hub_api/hub_search.hpp"

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/hub/hub_endpoint.hpp"
#include "nuvex-core/hub_api/fetch_hub_json.hpp"

namespace nuvex::core::hub {

std::string encode_all_but_alphanumeric(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    const bool kept = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    if (kept) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    }
  }
  return out;
}

std::string search_address(std::string_view endpoint, std::string_view query) {
  const std::string_view words = text::trim(query);
  std::string address(endpoint);
  if (words.empty()) return address + "/api/models?sort=trendingScore&direction=-1&limit=12";
  return address + "/api/models?search=" + encode_all_but_alphanumeric(words) + "&sort=downloads&direction=-1&limit=12";
}

std::vector<HfSearchHit> search_hits(const std::vector<ApiHit>& hits) {
  std::vector<HfSearchHit> out;
  for (const ApiHit& hit : hits) {
    if (hit.id.find('/') == std::string::npos) continue;
    out.push_back(HfSearchHit{.id = hit.id,
                              .downloads = hit.downloads,
                              .likes = hit.likes,
                              .pipeline_tag = hit.pipeline_tag,
                              .gguf = has_gguf_tag(hit.tags),
                              .gated = gated_flag(hit.gated)});
  }
  return out;
}

std::expected<std::vector<HfSearchHit>, std::string> hf_search(const HubFetch& fetch, std::string_view query) {
  const std::string address = search_address(hub_endpoint(fetch.settings.hugging_face, fetch.env), query);
  auto hits = fetch_hub_json<std::vector<ApiHit>>(fetch, address, false);
  if (!hits) return std::unexpected(std::move(hits.error()));
  return search_hits(*hits);
}

}  // namespace nuvex::core::hub
