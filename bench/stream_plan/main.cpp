// Plans a large stream in memory and reports the time of reading and planning and the peak
// memory of the process: a DASH SegmentTimeline of 200000 S elements, or an HLS media playlist
// of 100000 encrypted segments with byte ranges.
//   bench-stream-plan dash [segments]   (default 200000)
//   bench-stream-plan hls [segments]    (default 100000)
#include <fmt/format.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "nuvex-engine/media/dash/selection.hpp"
#include "nuvex-engine/media/hls/media_plan.hpp"

namespace media = nuvex::engine::media;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double peak_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is in KiB, so one division gives MiB. It is the highest value so far and
  // never falls when memory is freed, so only the growth between two calls tells what a stage
  // added.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::string dash_text(std::size_t segments) {
  std::string text =
      "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\">\n"
      "<BaseURL>https://media.example.net/vod/2f9a41c0/</BaseURL><Period><AdaptationSet contentType=\"video\">\n"
      "<Representation id=\"video-1080p\" bandwidth=\"6000000\" width=\"1920\" height=\"1080\">\n"
      "<SegmentTemplate timescale=\"90000\" "
      "media=\"$RepresentationID$/seg-$Number%06d$-$Time$.m4s\" startNumber=\"1\"><SegmentTimeline>\n";
  // One S line takes 16 bytes, such as <S d="540000"/> and its newline, so 24 per segment keeps
  // the loop from reallocating. A regrown string would raise the peak before planning starts.
  text.reserve(text.size() + segments * 24);
  // At timescale 90000, 540000 is exactly 6 s and 539999 one tick less. One long element is
  // followed by six short ones, and none carries a repeat count, so the reader meets one S per
  // segment.
  for (std::size_t i = 0; i < segments; ++i) text += fmt::format("<S d=\"{}\"/>\n", i % 7 == 0 ? 540000 : 539999);
  text += "</SegmentTimeline></SegmentTemplate></Representation></AdaptationSet></Period></MPD>\n";
  return text;
}

std::string hls_text(std::size_t segments) {
  std::string text =
      "#EXTM3U\n#EXT-X-VERSION:4\n#EXT-X-TARGETDURATION:6\n#EXT-X-MEDIA-SEQUENCE:0\n"
      "#EXT-X-KEY:METHOD=AES-128,URI=\"https://keys.example.net/vod/2f9a41c0/key.bin\"\n";
  text.reserve(text.size() + segments * 60);
  // The byte range has no offset, so by the HLS rules each starts where the previous one of the
  // same URI ended: segment 2 starts at 2 x 1048576 = 2097152. That holds only while the URI stays
  // the same. The three lines take 55 bytes, within the 60 reserved.
  for (std::size_t i = 0; i < segments; ++i) text += "#EXTINF:6.000,\n#EXT-X-BYTERANGE:1048576\nmedia-1080p.ts\n";
  text += "#EXT-X-ENDLIST\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view kind = argc > 1 ? argv[1] : "dash";
  const bool dash = kind == "dash";
  const std::size_t segments = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : (dash ? 200'000 : 100'000);
  const std::string text = dash ? dash_text(segments) : hls_text(segments);
  const double text_mib = static_cast<double>(text.size()) / (1 << 20);
  // Taken once the text exists, so the text counts in both printed peaks and their difference is
  // what reading and planning added.
  const double before = peak_mib();

  const auto start = Clock::now();
  std::size_t items = 0;
  if (dash) {
    const auto base = nuvex::url::Url::parse("https://cdn.example.net/show/manifest.mpd").value();
    auto mpd = media::read_mpd(text);
    if (!mpd) return fmt::print(stderr, "invalid MPD: {}\n", mpd.error()), 1;
    auto plan = media::select_dash_representations(*mpd, base, nuvex::engine::records::variant_selection::Best{});
    if (!plan) return fmt::print(stderr, "{}\n", nuvex::engine::records::debug_text(plan.error())), 1;
    // The text holds a single Representation, so track 0 has all the segments. The count is copied
    // out because the plan and the MPD are destroyed at the end of this block, which is before the
    // clock is read: the time includes freeing them.
    items = plan->tracks[0].segments.size();
  } else {
    const auto base = nuvex::url::Url::parse("https://cdn.example.net/show/index.m3u8").value();
    auto playlist = media::parse_hls_media_playlist(text);
    if (!playlist) return fmt::print(stderr, "{}\n", nuvex::engine::records::debug_text(playlist.error())), 1;
    auto plan = media::plan_hls_media_playlist(base.href(), false, text, *playlist, base);
    if (!plan) return fmt::print(stderr, "{}\n", nuvex::engine::records::debug_text(plan.error())), 1;
    items = plan->segments.size();
  }
  const double elapsed = seconds_since(start);
  fmt::print("{}: {} segments, text {:.1f} MiB, {} items planned in {:.3f} s, peak memory {:.1f} MiB ({:.1f} MiB before planning)\n",
             kind, segments, text_mib, items, elapsed, peak_mib(), before);
  return 0;
}
