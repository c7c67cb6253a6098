/*
 * Gathers the settings for writing out a video download, with their defaults as member
 * initializers. The JSON description names every member and is marked as defaulted, so the
 * initializers also decide what a missing key means: changing one changes how stored options with
 * that key absent are read.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-video/records/container.hpp"
#include "nuvex-video/records/section.hpp"
#include "nuvex-video/records/sponsor_block_options.hpp"

namespace nuvex::video::records {

// How a video download is written out; missing keys take these defaults. Writing fails when
// `output_dir` is not valid UTF-8.
struct OutputOptions {
  Container container = Container::mp4;
  AudioFormat audio_format = AudioFormat::mp3;
  // Matches the default audio format above, in kbit/s.
  std::uint32_t mp3_bitrate_kbps = 320;
  bool embed_subtitles = false;
  // A list of one language; it has a value even while the three subtitle switches are off.
  std::vector<std::string> sub_langs{"en"};
  bool auto_subtitles = false;
  bool write_subtitles = false;
  bool embed_thumbnail = true;
  bool write_thumbnail = false;
  bool embed_metadata = true;
  bool embed_chapters = true;
  SponsorBlockOptions sponsorblock;
  // The video tool's template syntax: title "Clip", id "a1" and extension "mp4" give "Clip
  // [a1].mp4".
  std::string file_template = "%(title)s [%(id)s].%(ext)s";
  // Empty until set; there is no default folder.
  std::filesystem::path output_dir;
  // Absent means that no section was chosen.
  std::optional<Section> section;
  friend bool operator==(const OutputOptions&, const OutputOptions&) = default;
};

constexpr auto json_record(std::type_identity<OutputOptions>) {
  using json::field;
  using O = OutputOptions;
  // The call to defaulted() at the end applies to the whole record, not to single keys.
  return json::record<O>("OutputOptions", field("container", &O::container), field("audioFormat", &O::audio_format),
                         field("mp3BitrateKbps", &O::mp3_bitrate_kbps), field("embedSubtitles", &O::embed_subtitles),
                         field("subLangs", &O::sub_langs), field("autoSubtitles", &O::auto_subtitles),
                         field("writeSubtitles", &O::write_subtitles), field("embedThumbnail", &O::embed_thumbnail),
                         field("writeThumbnail", &O::write_thumbnail), field("embedMetadata", &O::embed_metadata),
                         field("embedChapters", &O::embed_chapters), field("sponsorblock", &O::sponsorblock),
                         field("fileTemplate", &O::file_template), field("outputDir", &O::output_dir),
                         field("section", &O::section))
      .defaulted();
}

}  // namespace nuvex::video::records
