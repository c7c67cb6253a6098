/*
 * Turns a video's streams into the rows the user chooses from. Usable picture streams are keyed by
 * height and HDR, sorted, and cut into runs of equal keys; each run is reduced to its best stream,
 * which becomes one row. One separate audio stream is picked beforehand and shared by the rows
 * whose stream is video-only. A row can end up in another container than the requested one when
 * its codecs do not fit there. The audio rows are added last, even when no picture stream
 * qualifies.
 */
#include "nuvex-video/choices/format_choices.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <string>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-video/choices/audio_rows.hpp"
#include "nuvex-video/choices/detail/best_of.hpp"
#include "nuvex-video/choices/stream_measures.hpp"

namespace nuvex::video::choices {

namespace {

using records::ChoiceKind;
using records::Format;
using records::FormatKind;

// Inclusive: a stream of height 4320 still gets a row, a taller one is left out.
constexpr std::uint32_t kTallestOffered = 4320;
constexpr int kFixedLast = 20;  // a position the preferred codec does not lift

// The codec positions (lower is better) by column: MP4 SDR, MP4 HDR, MKV, WebM.
constexpr std::array<std::array<int, 4>, 7> kCodecPositions{{
    {1, 7, 3, kFixedLast},           // H.264
    {4, 3, 4, kFixedLast},           // HEVC
    {2, 1, 2, 2},                    // AV1
    {3, 2, 1, 1},                    // VP9
    {kFixedLast, 7, 5, 3},           // VP8
    {kFixedLast, 7, 7, kFixedLast},  // other
    {6, 6, 6, 6},                    // missing
}};

// The table's positions start at 1, so the 0 given to a preferred codec beats every other family.
// The lift is refused where the table says kFixedLast: H.264 in WebM stays at 20 even when
// preferred. An empty preference equals no family.
int codec_position(VideoCodecFamily family, Container container, bool hdr, PreferredCodec preferred) {
  std::size_t column = 0;
  switch (container) {
    case Container::mp4:
      column = hdr ? 1 : 0;
      break;
    case Container::mkv:
      column = 2;
      break;
    case Container::webm:
      column = 3;
      break;
  }
  const int position = kCodecPositions[static_cast<std::size_t>(family)][column];
  if (preferred == family && position != kFixedLast) return 0;
  return position;
}

// A row's key: height (0 when the stream gives none) and whether it is HDR.
struct RowKey {
  std::uint32_t height = 0;
  bool hdr = false;
  // Tallest first; at one height the HDR row first.
  bool before(const RowKey& o) const { return height != o.height ? height > o.height : hdr && !o.hdr; }
  // Must agree with `before`: two keys are equal exactly when neither comes before the other. That
  // makes equal keys neighbours after sorting, which the grouping in format_choices relies on.
  bool operator==(const RowKey&) const = default;
};

// A stream that names no dynamic range counts as SDR.
bool is_hdr(const Format& f) { return f.dynamic_range && !text::ascii_iequal(*f.dynamic_range, "sdr"); }

// Rounding lets 29.97 and 30 tie, so that the codec decides between them and not a tiny difference
// in rate.
double rounded_fps(const Format& f) { return std::round(f.fps.value_or(0)); }

// The rounded frame rate shown after the height, when above 30.5.
std::string fps_suffix(const Format& f) {
  // 30.5 itself gets no suffix; 59.94 does, as its rounded value 60.
  if (!f.fps || !(*f.fps > 30.5)) return {};
  return fmt::format("{}", rounded_fps(f));
}

// "1080p", "720p60": digits, the letter p, then digits only.
bool is_height_note(std::string_view note) {
  const auto p = note.find('p');
  if (p == std::string_view::npos || p == 0) return false;
  const auto digits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
  // The part after the p may be empty, so "1080p" passes. "1080p60 HDR" fails on the space, and a
  // note starting with p was refused above.
  return digits(note.substr(0, p)) && digits(note.substr(p + 1));
}

// A note that reads as a height is used as it stands, without adding the frame rate. Otherwise the
// height is preferred to a free-form note. With no note, height 1080, 59.94 fps, HDR and VP9 the
// label is "1080p60 · HDR · VP9".
std::string row_label(const Format& best, const RowKey& key, VideoCodecFamily family) {
  std::string label;
  if (best.format_note && is_height_note(*best.format_note)) {
    label = *best.format_note;
  } else if (key.height != 0) {
    label = fmt::format("{}p{}", key.height, fps_suffix(best));
  } else if (best.format_note && !best.format_note->empty()) {
    label = *best.format_note;
  } else {
    label = "Original quality";
  }
  if (key.hdr) label += " · HDR";
  if (auto name = video_family_name(family)) label += fmt::format(" · {}", *name);
  return label;
}

// Gives for example "v1080p60-hdr", or "vbest" when the height is unknown. Since each key makes
// one row, height and HDR keep the video rows' ids distinct.
std::string row_id(const Format& best, const RowKey& key) {
  return fmt::format("v{}{}{}", key.height != 0 ? fmt::format("{}p", key.height) : std::string("best"), fps_suffix(best),
                     key.hdr ? "-hdr" : "");
}

// A muxed stream of no known video codec is written as its extension says.
Container muxed_container(std::string_view ext, Container requested) {
  if (ext == "mp4" || ext == "m4v" || ext == "mov") return Container::mp4;
  if (ext == "mkv") return Container::mkv;
  if (ext == "webm") return Container::webm;
  return requested;
}

std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) {
  // Compares before adding, because unsigned addition would wrap round to a small size.
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Borrows the video, and `partner` points into its formats, so a context must not outlive the
// format_choices call.
struct RowContext {
  const VideoInfo& video;
  Container container;
  const Format* partner;
};

Choice video_choice(const RowContext& ctx, const RowKey& key, const Format& best) {
  const bool muxed = best.kind == FormatKind::muxed;
  // A muxed stream brings its own sound, so the shared partner is dropped for it.
  const Format* audio = muxed ? nullptr : ctx.partner;
  const VideoCodecFamily video_family = video_codec_family(best.vcodec);
  const AudioCodecFamily audio_family = muxed ? audio_codec_family(best.acodec)
                                        : audio  ? audio_codec_family(audio->acodec)
                                                 : AudioCodecFamily::missing;
  const bool has_audio = muxed || audio != nullptr;

  // One misfit is enough to move the row to MKV: VP9 fits WebM, but paired with AAC it does not
  // stay there.
  Container container = video_fits(video_family, ctx.container, key.hdr) && (!has_audio || audio_fits(audio_family, ctx.container))
                            ? ctx.container
                            : Container::mkv;
  // This overrides the fit check above, as a missing family fits every container and says nothing
  // about the real one.
  if (muxed && video_family == VideoCodecFamily::missing) container = muxed_container(best.ext, ctx.container);

  std::optional<std::uint64_t> size = stream_size(best, ctx.video.duration);
  // An audio stream of unknown size adds 0, so the estimate may be too low. If the picture's size
  // is unknown, the row shows none at all.
  if (size && audio) size = saturating_sum(*size, stream_size(*audio, ctx.video.duration).value_or(0));

  Choice c;
  c.id = row_id(best, key);
  c.kind = ChoiceKind::video;
  c.label = row_label(best, key, video_family);
  c.sub_label = std::string(container_name(container));
  if (size) c.sub_label += " · ~" + size_text(*size);
  // Taken from the stream and not from the key, so an unknown height stays empty instead of
  // becoming 0.
  c.height = best.height;
  c.width = best.width;
  c.fps = best.fps;
  c.hdr = key.hdr;
  c.dynamic_range = best.dynamic_range;
  if (auto name = video_family_name(video_family)) c.vcodec = std::string(*name);
  if (auto name = audio_family_name(audio_family)) c.acodec = std::string(*name);
  c.est_size = size;
  // A muxed row fills only `format_id`; a video-only row fills `video_format_id`, plus
  // `audio_format_id` when it has a partner.
  if (muxed) {
    c.format_id = best.format_id;
  } else {
    c.video_format_id = best.format_id;
  }
  if (audio) c.audio_format_id = audio->format_id;
  c.container = container;
  c.accelerable = is_accelerable(best) && (audio == nullptr || is_accelerable(*audio));
  return c;
}

}  // namespace

std::vector<Choice> format_choices(const VideoInfo& video, Container container, PreferredCodec preferred) {
  if (video.has_drm) return {};
  const Format* partner = audio_partner_for(video.formats, container);
  // With nothing fitting the requested container, sound that fits MKV is better than silence;
  // video_choice then moves the row to MKV if needed.
  if (partner == nullptr) partner = audio_partner_for(video.formats, Container::mkv);
  const bool audio_only_streams =
      std::any_of(video.formats.begin(), video.formats.end(), [](const Format& f) { return f.usable && f.kind == FormatKind::audio; });

  // The offered picture streams with their row keys, in the row order (stable: the video's order
  // within a row).
  std::vector<std::pair<RowKey, const Format*>> pictures;
  for (const Format& f : video.formats) {
    if (!f.usable || (f.kind != FormatKind::video && f.kind != FormatKind::muxed)) continue;
    const RowKey key{f.height.value_or(0), is_hdr(f)};
    if (key.height > kTallestOffered) continue;
    // Only pointers are kept, valid because the video's formats are not changed during the call.
    pictures.emplace_back(key, &f);
  }
  std::stable_sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) { return a.first.before(b.first); });

  const RowContext ctx{video, container, partner};
  std::vector<Choice> out;
  for (auto row = pictures.begin(); row != pictures.end();) {
    const RowKey key = row->first;
    // Finds the first key that differs, so row to end is one run. It holds at least one stream,
    // hence `best` is not null below.
    const auto end = std::find_if(row, pictures.end(), [&](const auto& p) { return !(p.first == key); });
    // Frame rate, codec position, a video-only stream when separate audio exists, accelerable, bit rate.
    const Format* best = detail::best_of(
        std::ranges::subrange(row, end) | std::views::transform([](const auto& p) -> const Format& { return *p.second; }),
        [](const Format&) { return true; },
        [&](const Format& f) {
          // Compared from left to right, with the position negated because lower is better there.
          // In MKV without a preference, H.264 at 60 fps beats VP9 at 30, while at equal rates VP9
          // (-1) beats AV1 (-2). A preferred codec therefore does not outweigh a higher frame
          // rate.
          return std::tuple(rounded_fps(f), -codec_position(video_codec_family(f.vcodec), container, key.hdr, preferred),
                            audio_only_streams && f.kind == FormatKind::video, is_accelerable(f), f.tbr.value_or(0));
        });
    out.push_back(video_choice(ctx, key, *best));
    row = end;
  }
  auto audio = audio_choices(video);
  out.insert(out.end(), std::make_move_iterator(audio.begin()), std::make_move_iterator(audio.end()));
  return out;
}

Container container_from_setting(std::string_view text) {
  // Case matters here: "MKV" in capitals gives MP4.
  if (text == "webm") return Container::webm;
  if (text == "mkv") return Container::mkv;
  return Container::mp4;
}

}  // namespace nuvex::video::choices
