#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-video/records/chapter.hpp"
#include "nuvex-video/records/container.hpp"
#include "nuvex-video/sponsorblock/sponsor_query.hpp"

// The post-processing of an accelerated video download: the downloaded pieces joined by one
// ffmpeg run into the file the user asked for.
namespace nuvex::video::postprocess {

// Only a section of the video was downloaded: its length and where it begins in the main and in
// the separate audio input, in seconds.
struct SectionCut {
  double length = 0;
  double main_start = 0;
  double audio_start = 0;
  friend bool operator==(const SectionCut&, const SectionCut&) = default;
};

constexpr auto json_record(std::type_identity<SectionCut>) {
  using json::field;
  using S = SectionCut;
  return json::record<S>("SectionCut", field("length", &S::length), field("mainStart", &S::main_start),
                         field("audioStart", &S::audio_start))
      .defaulted();
}

// The global tags of the output.
struct PostMetadata {
  std::optional<std::string> title{};
  std::optional<std::string> artist{};
  std::optional<std::string> date{};
  std::optional<std::string> comment{};
  std::optional<std::string> description{};
  friend bool operator==(const PostMetadata&, const PostMetadata&) = default;
};

constexpr auto json_record(std::type_identity<PostMetadata>) {
  using json::field;
  using M = PostMetadata;
  return json::record<M>("PostMetadata", field("title", &M::title), field("artist", &M::artist), field("date", &M::date),
                         field("comment", &M::comment), field("description", &M::description))
      .defaulted();
}

// The output holds only the audio; `source_codec` is the downloaded codec as the video tool
// named it (mp4a.40.2, opus, ...).
struct AudioExtract {
  std::optional<std::string> source_codec{};
  friend bool operator==(const AudioExtract&, const AudioExtract&) = default;
};

constexpr auto json_record(std::type_identity<AudioExtract>) {
  using json::field;
  return json::record<AudioExtract>("AudioExtract", field("sourceCodec", &AudioExtract::source_codec)).defaulted();
}

// What a downloaded piece is.
enum class PostFileRole : std::uint8_t { video = 0, audio = 1, muxed = 2, subtitle = 3, thumbnail = 4 };

constexpr auto json_enum(std::type_identity<PostFileRole>) {
  return json::enumeration<PostFileRole>("PostFileRole", {{PostFileRole::video, "video"},
                                                          {PostFileRole::audio, "audio"},
                                                          {PostFileRole::muxed, "muxed"},
                                                          {PostFileRole::subtitle, "subtitle"},
                                                          {PostFileRole::thumbnail, "thumbnail"}});
}

// One downloaded piece: its planned name, where it lies (absent when it was not downloaded) and,
// for subtitles, the track's language tag and title.
struct PostFile {
  std::string name{};
  std::optional<std::filesystem::path> path{};
  std::optional<std::string> language{};
  std::optional<std::string> title{};
  PostFileRole role = PostFileRole::video;
  friend bool operator==(const PostFile&, const PostFile&) = default;
};

constexpr auto json_record(std::type_identity<PostFile>) {
  using json::field;
  using F = PostFile;
  return json::record<F>("PostFile", field("name", &F::name), field("path", &F::path), field("language", &F::language),
                         field("title", &F::title), field("role", &F::role))
      .defaulted();
}

// The request of one post-processing job.
struct PostArgs {
  std::optional<double> duration{};  // of the output: the section's length, else the video's
  std::optional<SectionCut> section{};
  std::vector<PostFile> files{};
  std::filesystem::path output{};
  std::vector<records::Chapter> chapters{};  // empty unless chapters are to be embedded
  std::optional<sponsorblock::SponsorQuery> sponsor_query{};
  std::optional<AudioExtract> audio_extract{};  // present: the audio shape
  std::optional<std::uint32_t> audio_bitrate_kbps{};
  records::AudioFormat audio_format = records::AudioFormat::mp3;
  std::optional<PostMetadata> metadata{};
  bool embed_subtitles = false;
  bool embed_thumbnail = false;
  bool embed_chapters = false;
  bool write_subtitles = false;
  bool write_thumbnail = false;
  bool remove_inputs = true;
  records::Container container = records::Container::mp4;
  friend bool operator==(const PostArgs&, const PostArgs&) = default;
};

constexpr auto json_record(std::type_identity<PostArgs>) {
  using json::field;
  using A = PostArgs;
  return json::record<A>("PostArgs", field("duration", &A::duration), field("section", &A::section),
                         field("files", &A::files), field("output", &A::output), field("chapters", &A::chapters),
                         field("sponsorQuery", &A::sponsor_query), field("audioExtract", &A::audio_extract),
                         field("audioBitrateKbps", &A::audio_bitrate_kbps), field("audioFormat", &A::audio_format),
                         field("metadata", &A::metadata), field("embedSubtitles", &A::embed_subtitles),
                         field("embedThumbnail", &A::embed_thumbnail), field("embedChapters", &A::embed_chapters),
                         field("writeSubtitles", &A::write_subtitles), field("writeThumbnail", &A::write_thumbnail),
                         field("removeInputs", &A::remove_inputs), field("container", &A::container))
      .defaulted();
}

}  // namespace nuvex::video::postprocess
