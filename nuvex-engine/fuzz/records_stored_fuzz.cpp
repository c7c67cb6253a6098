// Feeds arbitrary bytes to the readers of the stored engine records. Whatever reads from a value
// tree must write and read back to the same record; base64 text must decode without fault, and
// the bytes themselves must survive encoding and decoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-engine/records/base64.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/playlist_place.hpp"
#include "nuvex-engine/records/proxy_config.hpp"
#include "nuvex-engine/records/resume_state.hpp"
#include "nuvex-engine/records/torrent_source.hpp"
#include "nuvex-engine/records/variant_selection.hpp"

namespace {

namespace json = nuvex::json;
namespace er = nuvex::engine::records;

template <typename T>
void round_trip(const json::Value& tree) {
  auto r = json::read_value<T>(tree);
  if (!r) return;
  auto written = json::write_value(*r);
  if (!written) std::abort();  // every path read from JSON text is UTF-8
  auto back = json::read_value<T>(*written);
  if (!back || !(*back == *r)) std::abort();
  auto text = json::write_text(*r);
  if (!text) std::abort();
  auto from_text = json::read_text<T>(*text);
  if (!from_text || !(*from_text == *r)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)er::decode_base64(text);
  const std::vector<std::uint8_t> raw(data, data + size);
  if (er::decode_base64(er::encode_base64(raw)) != raw) std::abort();

  auto tree = json::parse(text);
  if (!tree) return 0;
  round_trip<er::DownloadRequest>(*tree);
  round_trip<er::ProxyConfig>(*tree);
  round_trip<er::ResumeState>(*tree);
  round_trip<er::TorrentSource>(*tree);
  round_trip<er::VariantSelection>(*tree);
  round_trip<er::PlaylistPlace>(*tree);
  return 0;
}
