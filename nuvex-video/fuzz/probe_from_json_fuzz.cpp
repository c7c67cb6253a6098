// Feeds arbitrary bytes to the probe building. Whatever builds must write and read back as the
// same probe, and the quality rows of a video for every container and preferred codec must name
// only streams of that video.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/choices/format_choices.hpp"
#include "nuvex-video/probe/probe_from_json.hpp"

namespace {

using namespace nuvex;
using video::records::VideoInfo;

bool names_a_stream(const VideoInfo& v, const std::optional<std::string>& id) {
  if (!id) return true;
  for (const auto& f : v.formats) {
    if (f.format_id == *id) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto probe = video::probe::probe_from_ytdlp_json(text);
  if (!probe) return 0;
  auto written = json::write_text(*probe);
  if (!written) std::abort();
  auto back = json::read_text<video::records::Probe>(*written);
  if (!back) std::abort();
  auto again = json::write_text(*back);
  if (!again || *again != *written) std::abort();  // text, so that a NaN compares as its null
  const auto* video = std::get_if<VideoInfo>(&*probe);
  if (video == nullptr) return 0;
  for (auto container : {video::records::Container::mp4, video::records::Container::mkv, video::records::Container::webm}) {
    for (video::choices::PreferredCodec codec : {video::choices::PreferredCodec{}, video::choices::PreferredCodec{video::choices::VideoCodecFamily::vp9}}) {
      for (const auto& c : video::choices::format_choices(*video, container, codec)) {
        if (c.id.empty() || !names_a_stream(*video, c.video_format_id) || !names_a_stream(*video, c.audio_format_id) ||
            !names_a_stream(*video, c.format_id)) {
          std::abort();
        }
      }
    }
  }
  return 0;
}
