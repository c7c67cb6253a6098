/*
 * Reduces a DASH manifest to one static period and lists its audio or video representations,
 * either as probe rows or as a plan of tracks. Both entry points flatten the adaptation sets into
 * candidates, which are pairs of pointers into the Mpd. Planning also resolves the base URLs
 * downwards from the manifest, settles the duration and passes the chosen candidates to
 * plan_track. The probe's rows and the planner's ladder come from the same predicate in the same
 * document order, so a position in one matches the same position in the other.
 */
#include "nuvex-engine/media/dash/selection.hpp"

#include <fmt/format.h>

#include <array>

#include "nuvex-engine/media/dash/addressing.hpp"
#include "nuvex-engine/media/ladder_choice.hpp"
#include "nuvex-engine/naming/url_name.hpp"

namespace nuvex::engine::media {
namespace {

using records::EngineError;

// An absent attribute matches no prefix, so callers need no separate check for it.
bool starts_with(const std::optional<std::string>& value, std::string_view prefix) {
  return value && value->starts_with(prefix);
}

// The first hit decides, and the set's codecs are asked before its types: a set with codecs
// "mp4a.40.2" is audio even when its MIME type is "video/mp4".
bool is_audio_set(const MpdAdaptationSet& set) {
  static constexpr std::array<std::string_view, 17> audio_codecs = {
      "mp4a", "aac", "vorbis", "opus", "ogg", "webm", "flac", "mp3", "mpeg",
      "3gpp", "wav", "ec-3", "ac-4", "dtsc", "aptx", "aiff", "mha1"};
  // Prefixes are compared because codec strings carry profile suffixes. Just the start of the
  // set's own attribute counts, so a muxed "avc1.64001f,mp4a.40.2" does not match here.
  for (const std::string_view codec : audio_codecs) {
    if (starts_with(set.codecs, codec)) return true;
  }
  if (set.content_type == "audio" || starts_with(set.mime_type, "audio/")) return true;
  // One audio representation is enough to make the whole set audio.
  for (const MpdRepresentation& r : set.representations) {
    if (r.content_type == "audio" || starts_with(r.mime_type, "audio/")) return true;
  }
  return false;
}

bool is_video_set(const MpdAdaptationSet& set) {
  // Audio is excluded first, so no set can appear in both the video and the audio list.
  if (is_audio_set(set)) return false;
  if (set.content_type == "video" || starts_with(set.mime_type, "video/")) return true;
  for (const MpdRepresentation& r : set.representations) {
    if (r.content_type == "video") return true;
    const std::optional<std::string>& c = r.codecs;
    // A subtitle codec rules out the whole set, and must be tested before the MIME type because
    // timed text may travel in a "video/" container. A content type of "video" on this or an
    // earlier representation has already won by then.
    if (c && (*c == "wvtt" || *c == "c608" || *c == "stpp" || *c == "tx3g" || c->starts_with("stpp."))) return false;
    if (starts_with(r.mime_type, "video/")) return true;
  }
  return false;
}

// A representation with the adaptation set it belongs to.
struct Candidate {
  // Both pointers borrow from the Mpd, which must outlive the candidate and keep its vectors
  // unchanged.
  const MpdAdaptationSet* set;
  const MpdRepresentation* rep;
  // A missing bandwidth counts as 0 and so loses to any stated positive one.
  std::uint64_t bandwidth() const { return rep->bandwidth.value_or(0); }
  // The representation's own size overrides the one it would inherit from its set.
  std::optional<std::uint64_t> width() const { return rep->width ? rep->width : set->width; }
  std::optional<std::uint64_t> height() const { return rep->height ? rep->height : set->height; }
};

template <typename IsKind>
std::vector<Candidate> candidates(const MpdPeriod& period, IsKind is_kind) {
  // Document order is kept, and a matching set without representations adds nothing, so an empty
  // result means there is nothing to choose from.
  std::vector<Candidate> found;
  for (const MpdAdaptationSet& set : period.adaptation_sets) {
    if (!is_kind(set)) continue;
    for (const MpdRepresentation& rep : set.representations) found.push_back({&set, &rep});
  }
  return found;
}

// The manifest's one period; live and multi-period manifests are refused.
std::expected<const MpdPeriod*, EngineError> single_period(const Mpd& mpd) {
  if (mpd.type == "dynamic") return std::unexpected(EngineError::unsupported("live DASH streams"));
  if (mpd.periods.empty()) return std::unexpected(EngineError::dash("manifest has no period"));
  if (mpd.periods.size() > 1) return std::unexpected(EngineError::unsupported("multi-period DASH manifests"));
  return &mpd.periods.front();
}

// The ladder mirrors `video` index for index, so the position that choose_rung returns can be used
// on `video` directly.
std::expected<std::size_t, EngineError> choose_video(const std::vector<Candidate>& video,
                                                     const records::VariantSelection& selection) {
  std::vector<LadderRung> ladder;
  ladder.reserve(video.size());
  for (const Candidate& c : video) ladder.push_back({c.bandwidth(), c.height()});
  if (const auto chosen = choose_rung(ladder, selection)) return *chosen;
  // std::get throws when `selection` holds another alternative, so this line relies on choose_rung
  // finding nothing for an Index alone, given a ladder that is not empty.
  return std::unexpected(EngineError::dash(fmt::format("representation {} does not exist ({} available)",
                                                       std::get<records::variant_selection::Index>(selection).index,
                                                       video.size())));
}

std::expected<TrackPlan, EngineError> plan_track(const MpdPeriod& period, const Candidate& chosen,
                                                 const url::Url& period_base, std::optional<double> period_seconds,
                                                 std::string_view fallback_label, std::string extension) {
  // Protection may be declared on either level. The check covers the chosen representation and its
  // set, so protected alternatives do not block a clear choice.
  if (chosen.rep->content_protection || chosen.set->content_protection) {
    return std::unexpected(EngineError::unsupported("DRM-protected DASH (ContentProtection)"));
  }
  auto segments = build_dash_segments(period, *chosen.set, *chosen.rep, period_base, period_seconds);
  if (!segments) return std::unexpected(segments.error());
  return TrackPlan{chosen.rep->id.value_or(std::string(fallback_label)), std::move(*segments), std::move(extension)};
}

}  // namespace

std::expected<std::vector<StreamVariant>, EngineError> parse_mpd(std::string_view text, const url::Url& manifest_url) {
  auto mpd = read_mpd(text);
  if (!mpd) return std::unexpected(EngineError::dash("invalid MPD: " + mpd.error()));
  auto period = single_period(*mpd);
  if (!period) return std::unexpected(period.error());
  const std::vector<Candidate> video = candidates(**period, is_video_set);
  if (video.empty()) return std::unexpected(EngineError::unsupported("DASH manifest without video representations"));
  std::vector<StreamVariant> rows;
  rows.reserve(video.size());
  // The bandwidth is copied as an optional, so an unstated one stays absent in the row instead of
  // becoming the 0 used for comparisons.
  for (const Candidate& c : video) rows.push_back({c.rep->bandwidth, c.width(), c.height(), manifest_url.href()});
  return rows;
}

std::expected<StreamPlan, EngineError> select_dash_representations(const Mpd& mpd, const url::Url& manifest_url,
                                                                  const records::VariantSelection& selection) {
  auto period_found = single_period(mpd);
  if (!period_found) return std::unexpected(period_found.error());
  const MpdPeriod& period = **period_found;
  // The period's own duration takes precedence over the manifest's; with neither, the value stays
  // empty and is passed on that way.
  std::optional<double> period_seconds;
  if (period.duration) {
    period_seconds = period.duration->in_seconds();
  } else if (mpd.media_presentation_duration) {
    period_seconds = mpd.media_presentation_duration->in_seconds();
  }
  // The order matters: the period's base may be relative to the manifest's base, which may itself
  // be relative to the manifest's address.
  auto mpd_base = resolve_dash_base_url(manifest_url, mpd.base_url);
  if (!mpd_base) return std::unexpected(mpd_base.error());
  auto period_base = resolve_dash_base_url(*mpd_base, period.base_url);
  if (!period_base) return std::unexpected(period_base.error());

  StreamPlan plan;
  plan.kind = ManifestKind::Dash;
  plan.base_name = naming::media_base_name(manifest_url);
  const std::vector<Candidate> video = candidates(period, is_video_set);
  // Unlike in parse_mpd, a lack of video is no error here, because an audio-only manifest still
  // gives a plan.
  if (!video.empty()) {
    auto chosen = choose_video(video, selection);
    if (!chosen) return std::unexpected(chosen.error());
    auto track = plan_track(period, video[*chosen], *period_base, period_seconds, "video", "mp4");
    if (!track) return std::unexpected(track.error());
    plan.tracks.push_back(std::move(*track));
  }
  const std::vector<Candidate> audio = candidates(period, is_audio_set);
  if (!audio.empty()) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < audio.size(); ++i) {
      // The strict comparison keeps the earliest of equals: bandwidths 96000, 128000 and 128000
      // choose index 1.
      if (audio[i].bandwidth() > audio[best].bandwidth()) best = i;
    }
    auto track = plan_track(period, audio[best], *period_base, period_seconds, "audio", "m4a");
    if (!track) return std::unexpected(track.error());
    plan.tracks.push_back(std::move(*track));
  }
  if (plan.tracks.empty()) {
    return std::unexpected(EngineError::unsupported("DASH manifest without audio or video representations"));
  }
  return plan;
}

}  // namespace nuvex::engine::media
