// Feeds arbitrary bytes to the HLS side of stream media: the playlist reader, the planner of a
// media playlist (as video and as audio), the probe's list, the variant and rendition choices,
// the attribute and IV readers and the segment decryption. Nothing may crash; every planned
// range is non-empty or zero-length with start <= end; no plan passes its item cap; a
// decryption never grows the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "nuvex-engine/media/hls/attribute.hpp"
#include "nuvex-engine/media/hls/decrypt.hpp"
#include "nuvex-engine/media/hls/iv.hpp"
#include "nuvex-engine/media/hls/media_plan.hpp"
#include "nuvex-engine/media/hls/variant_choice.hpp"
#include "nuvex-engine/media/segment_list.hpp"

using namespace nuvex::engine::media;
namespace vs = nuvex::engine::records::variant_selection;

namespace {

void check(const TrackPlan& plan) {
  if (plan.segments.size() > max_planned_segments) std::abort();
  for (const PlannedSegment& s : plan.segments) {
    if (s.url.empty()) std::abort();
    if (s.range && s.range->end < s.range->start) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  static const auto base = nuvex::url::Url::parse("https://cdn.example/show/index.m3u8").value();

  (void)hls_attribute(input, "URI");
  (void)parse_hls_iv(input);
  const AesKey key{};
  if (auto plain = decrypt_hls_segment(key, Iv{}, std::string(input)); plain && plain->size() >= size) std::abort();

  (void)parse_hls_playlist(input, base);
  auto playlist = read_hls_playlist(input);
  if (!playlist) return 0;
  if (const auto* media = std::get_if<HlsMediaPlaylist>(&*playlist)) {
    for (const bool audio : {false, true}) {
      if (auto plan = plan_hls_media_playlist("t", audio, input, *media, base)) check(*plan);
    }
    return 0;
  }
  const auto& master = std::get<HlsMasterPlaylist>(*playlist);
  const auto playable = playable_variants(master);
  for (const nuvex::engine::records::VariantSelection& selection :
       {nuvex::engine::records::VariantSelection{vs::Best{}}, nuvex::engine::records::VariantSelection{vs::MaxHeight{720}},
        nuvex::engine::records::VariantSelection{vs::Index{1}}}) {
    auto chosen = choose_hls_variant(playable, selection);
    if (chosen && *chosen >= playable.size()) std::abort();
    if (chosen && playable[*chosen].audio) (void)choose_hls_audio_rendition(master.renditions, *playable[*chosen].audio);
  }
  return 0;
}
