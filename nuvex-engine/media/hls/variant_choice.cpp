#include "nuvex-engine/media/hls/variant_choice.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "nuvex-engine/media/ladder_choice.hpp"

namespace nuvex::engine::media {

using records::EngineError;

std::expected<std::vector<StreamVariant>, EngineError> parse_hls_playlist(std::string_view text,
                                                                         const url::Url& playlist_url) {
  auto playlist = read_hls_playlist(text);
  if (!playlist) return std::unexpected(EngineError::hls("invalid playlist"));
  const auto* master = std::get_if<HlsMasterPlaylist>(&*playlist);
  if (!master) return std::vector<StreamVariant>{{std::nullopt, std::nullopt, std::nullopt, playlist_url.href()}};
  std::vector<StreamVariant> rows;
  for (const HlsVariantStream& variant : master->variants) {
    if (variant.i_frame) continue;
    StreamVariant row;
    row.bandwidth = variant.bandwidth;
    if (variant.resolution) {
      row.width = variant.resolution->width;
      row.height = variant.resolution->height;
    }
    auto resolved = url::Url::parse(variant.uri, playlist_url);
    row.url = resolved ? resolved->href() : playlist_url.href();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<HlsVariantStream> playable_variants(const HlsMasterPlaylist& master) {
  std::vector<HlsVariantStream> playable;
  std::copy_if(master.variants.begin(), master.variants.end(), std::back_inserter(playable),
               [](const HlsVariantStream& v) { return !v.i_frame; });
  return playable;
}

std::expected<std::size_t, EngineError> choose_hls_variant(const std::vector<HlsVariantStream>& variants,
                                                          const records::VariantSelection& selection) {
  if (variants.empty()) return std::unexpected(EngineError::hls("master playlist has no variants"));
  std::vector<LadderRung> ladder;
  ladder.reserve(variants.size());
  for (const HlsVariantStream& v : variants) {
    ladder.push_back({v.bandwidth, v.resolution ? std::optional(v.resolution->height) : std::nullopt});
  }
  if (const auto chosen = choose_rung(ladder, selection)) return *chosen;
  return std::unexpected(EngineError::hls(fmt::format("variant {} does not exist ({} available)",
                                                      std::get<records::variant_selection::Index>(selection).index,
                                                      variants.size())));
}

std::optional<HlsRendition> choose_hls_audio_rendition(const std::vector<HlsRendition>& renditions,
                                                       std::string_view group_id) {
  // Rank 0: DEFAULT and AUTOSELECT, 1: DEFAULT only, 2: AUTOSELECT only, 3: neither; the first
  // of the best rank wins.
  const HlsRendition* chosen = nullptr;
  int chosen_rank = 4;
  for (const HlsRendition& r : renditions) {
    if (r.type != "AUDIO" || r.group_id != group_id || !r.uri) continue;
    const int rank = (r.is_default ? 0 : 2) + (r.autoselect ? 0 : 1);
    if (rank < chosen_rank) {
      chosen = &r;
      chosen_rank = rank;
    }
  }
  if (!chosen) return std::nullopt;
  return *chosen;
}

}  // namespace nuvex::engine::media
