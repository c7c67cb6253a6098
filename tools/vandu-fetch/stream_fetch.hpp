#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-engine/records/proxy_config.hpp"
#include "nuvex-engine/records/variant_selection.hpp"

// The stream road of vandu-fetch: an HLS playlist or a DASH manifest downloaded by the engine's
// stream job, joined and remuxed into MP4 by ffmpeg (unless --no-remux).
namespace nuvex::tools::fetch {

struct StreamFetch {
  std::string url;  // from the state when resuming
  std::filesystem::path dir;
  std::optional<std::string> name;
  std::string conflict = "rename";
  engine::records::ProxyConfig proxy;
  std::optional<unsigned> connections;
  engine::records::VariantSelection variant;
  bool remux = true;
  std::optional<double> stop_after;  // percent of the segments
  std::optional<std::filesystem::path> state_file;
  std::optional<std::filesystem::path> ca_file;
  std::optional<unsigned> retries;
  bool quiet = false;
};

// Whether the address names a playlist or manifest by its path (.m3u8, .m3u, .mpd, any case).
bool is_stream_address(std::string_view url);

// "best", "height:N" (the tallest variant up to N pixels) or "index:N".
std::expected<engine::records::VariantSelection, std::string> parse_variant(std::string_view text);

// Runs the download and prints the final path; 0 on success, 3 when paused (the state written),
// 1 on failure.
int run_stream_fetch(const StreamFetch& options);

}  // namespace nuvex::tools::fetch
