#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-core/hub_api/api_records.hpp"

// The model window's search: up to twelve repositories for a text, or the trending ones.
namespace nuvex::core::hub {

struct HubFetch;

// One search result, in the hub's order. JSON keys in this order.
struct HfSearchHit {
  std::string id;
  std::optional<std::uint64_t> downloads;
  std::optional<std::uint64_t> likes;
  std::optional<std::string> pipeline_tag;
  bool gguf = false;
  bool gated = false;
  bool operator==(const HfSearchHit&) const = default;
};
constexpr auto json_record(std::type_identity<HfSearchHit>) {
  using json::field;
  using H = HfSearchHit;
  return json::record<H>("HfSearchHit", field("id", &H::id), field("downloads", &H::downloads),
                         field("likes", &H::likes), field("pipelineTag", &H::pipeline_tag), field("gguf", &H::gguf),
                         field("gated", &H::gated));
}

// Every byte of the UTF-8 text as "%XX" except ASCII letters and digits.
std::string encode_all_but_alphanumeric(std::string_view text);

// The search address: the trending list for a text that is blank after trimming Unicode white
// space, else the trimmed text by downloads; twelve at most.
std::string search_address(std::string_view endpoint, std::string_view query);

// The hits whose id holds a "/", in order.
std::vector<HfSearchHit> search_hits(const std::vector<ApiHit>& hits);

// One search request (never with the token); the hits, or a code of fetch_hub_json.
std::expected<std::vector<HfSearchHit>, std::string> hf_search(const HubFetch& fetch, std::string_view query);

}  // namespace nuvex::core::hub
