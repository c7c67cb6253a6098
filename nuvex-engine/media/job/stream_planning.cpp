/*
 * Turns a stream's address into tracks of segments. The first fetch decides the kind: an HLS media
 * playlist becomes one track directly, an HLS master playlist leads to further fetches for the
 * chosen variant and its audio, and a DASH manifest is planned from the text already fetched. The
 * first error ends the planning. Addresses found in a manifest are resolved against where its
 * fetch ended, so redirects are taken into account.
 */
#include "nuvex-engine/media/job/stream_planning.hpp"

#include "nuvex-engine/media/dash/mpd.hpp"
#include "nuvex-engine/media/dash/selection.hpp"
#include "nuvex-engine/media/fetch_manifest.hpp"
#include "nuvex-engine/media/hls/media_plan.hpp"
#include "nuvex-engine/media/hls/playlist.hpp"
#include "nuvex-engine/media/hls/variant_choice.hpp"
#include "nuvex-engine/naming/url_name.hpp"

namespace nuvex::engine::media {

namespace {

using records::EngineError;

// Headers are built anew for each address, since a variant's playlist may live on another host
// than the master.
std::expected<FetchedManifest, EngineError> fetch(const http::HttpClient& client, const HeadersFor& headers,
                                                  const url::Url& url, std::stop_token stop) {
  return fetch_manifest(client, headers(url.href()), url, std::move(stop));
}

// A variant's or rendition's playlist as a track.
std::expected<TrackPlan, EngineError> plan_rendition(const http::HttpClient& client, const HeadersFor& headers,
                                                     const url::Url& base, const std::string& uri, bool audio,
                                                     std::string_view bad_uri, std::stop_token stop) {
  auto address = url::Url::parse(uri, base);
  if (!address) return std::unexpected(EngineError::hls(std::string(bad_uri) + uri));
  auto fetched = fetch(client, headers, *address, stop);
  if (!fetched) return std::unexpected(fetched.error());
  auto playlist = parse_hls_media_playlist(fetched->text);
  if (!playlist) return std::unexpected(playlist.error());
  // The base handed on is this playlist's own final address, not the master's: "s1.ts" listed in
  // /a/hd/v.m3u8 belongs under /a/hd/, even if the master is /a/master.m3u8.
  return plan_hls_media_playlist(fetched->final_url.href(), audio, fetched->text, *playlist, fetched->final_url);
}

std::expected<StreamPlan, EngineError> plan_hls(const http::HttpClient& client, const HeadersFor& headers,
                                                const FetchedManifest& manifest,
                                                const records::VariantSelection& variant, std::stop_token stop) {
  auto read = read_hls_playlist(manifest.text);
  if (!read) return std::unexpected(EngineError::hls("invalid playlist"));
  StreamPlan plan;
  plan.kind = ManifestKind::Hls;
  plan.base_name = naming::media_base_name(manifest.final_url);
  // A media playlist offers nothing to choose from, so `variant` is not consulted and even an
  // index selection is accepted.
  if (auto* media = std::get_if<HlsMediaPlaylist>(&*read)) {
    auto track = plan_hls_media_playlist(manifest.final_url.href(), false, manifest.text, *media, manifest.final_url);
    if (!track) return std::unexpected(track.error());
    plan.tracks.push_back(std::move(*track));
    return plan;
  }
  const auto& master = std::get<HlsMasterPlaylist>(*read);
  // The chosen index counts within this filtered list, not within the master's own. `stream` below
  // refers into it, so the list must outlive that reference.
  const auto variants = playable_variants(master);
  auto chosen = choose_hls_variant(variants, variant);
  if (!chosen) return std::unexpected(chosen.error());
  const HlsVariantStream& stream = variants[*chosen];
  auto video = plan_rendition(client, headers, manifest.final_url, stream.uri, false, "bad variant URI: ", stop);
  if (!video) return std::unexpected(video.error());
  // Track order matters later: the video goes first and the separate audio second, which is how
  // the remux maps its inputs and placement names its files.
  plan.tracks.push_back(std::move(*video));
  if (stream.audio) {
    // Without a matching rendition the plan keeps the video track alone and no error is raised.
    // The rendition returned must have a URI, as it is dereferenced here.
    if (auto rendition = choose_hls_audio_rendition(master.renditions, *stream.audio)) {
      auto audio = plan_rendition(client, headers, manifest.final_url, *rendition->uri, true, "bad audio URI: ", stop);
      if (!audio) return std::unexpected(audio.error());
      plan.tracks.push_back(std::move(*audio));
    }
  }
  return plan;
}

}  // namespace

std::expected<PlannedStream, EngineError> plan_stream(const http::HttpClient& client, const HeadersFor& headers,
                                                      const url::Url& url, std::optional<ManifestKind> hint,
                                                      const records::VariantSelection& variant, std::stop_token stop) {
  auto manifest = fetch(client, headers, url, stop);
  if (!manifest) return std::unexpected(manifest.error());
  auto kind = detect_manifest_kind(hint, manifest->final_url, manifest->text);
  if (!kind) return std::unexpected(kind.error());
  // Both branches below replace this starting error.
  std::expected<StreamPlan, EngineError> plan = std::unexpected(EngineError::internal("no plan"));
  if (*kind == ManifestKind::Hls) {
    plan = plan_hls(client, headers, *manifest, variant, stop);
  } else {
    auto mpd = read_mpd(manifest->text);
    if (!mpd) return std::unexpected(EngineError::dash("invalid MPD: " + mpd.error()));
    plan = select_dash_representations(*mpd, manifest->final_url, variant);
  }
  if (!plan) return std::unexpected(plan.error());
  // The sum runs over all tracks, so 0 and 120 segments pass while 0 and 0 are refused.
  std::uint64_t segments = 0;
  for (const auto& track : plan->tracks) segments += track.segments.size();
  if (segments == 0) return std::unexpected(EngineError::unsupported("the stream has no segments"));
  return PlannedStream{std::move(*plan), std::move(manifest->final_url)};
}

}  // namespace nuvex::engine::media
