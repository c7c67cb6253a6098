/*
 * Builds the ffmpeg argument list that turns the downloaded pieces into one output file, in an
 * audio-only or a video shape. Both shapes first add their inputs, keeping the index each one
 * gets, then write the stream maps that use those indexes, then codecs, tags and chapters, and
 * last the muxer and the output path. A shared counter numbers the inputs, so adding one in
 * between shifts the later indexes but not the maps built from them.
 */
#include "nuvex-video/postprocess/postprocess_args.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-video/ffmpeg/base_args.hpp"
#include "nuvex-video/media/file_name_parts.hpp"
#include "nuvex-video/postprocess/subtitle_language.hpp"

namespace nuvex::video::postprocess {
namespace {

using records::AudioFormat;
using records::Container;

std::vector<std::string> base_list() {
  return {ffmpeg::FFMPEG_BASE_ARGS.begin(), ffmpeg::FFMPEG_BASE_ARGS.end()};
}

// An input behind "-ss" start "-t" length when a section is cut.
std::size_t add_cut_input(std::size_t& counter, std::vector<std::string>& list, const std::filesystem::path& path,
                          const std::optional<SectionCut>& section, double start) {
  // Without a section the input is read whole, and the start value is ignored.
  if (!section) return media::add_ffmpeg_input(counter, list, path);
  // The main and the separate audio input may begin at different points but share one length,
  // which keeps picture and sound together. A negative start is raised to 0.
  const std::string start_text = seconds_text(std::max(start, 0.0));
  const std::string length_text = seconds_text(section->length);
  return media::add_ffmpeg_input(counter, list, path, {"-ss", start_text, "-t", length_text});
}

std::optional<std::size_t> add_metadata_input(std::size_t& counter, std::vector<std::string>& list,
                                              const PostInputs& inputs) {
  if (!inputs.metadata_file) return std::nullopt;
  // The format is forced, so ffmpeg does not have to recognize the text file by its content or
  // name.
  return media::add_ffmpeg_input(counter, list, *inputs.metadata_file, {"-f", "ffmetadata"});
}

// Input 1 with ":a:0" gives "1:a:0", the first audio stream of the second input.
std::string index_text(std::size_t input, std::string_view suffix) { return std::to_string(input) + std::string(suffix); }

// By Container (mp4, mkv, webm): the subtitle codec and the muxer's options.
constexpr std::array<std::string_view, 3> kSubtitleCodec{"mov_text", "copy", "webvtt"};
// Rows are found by the number of the Container value, so their order must follow that enum.
// Shorter rows are filled up with empty strings, which video_shape leaves out of the list.
constexpr std::array<std::array<std::string_view, 4>, 3> kVideoMuxer{{
    {"-movflags", "+faststart", "-f", "mp4"}, {"-f", "matroska", "", ""}, {"-f", "webm", "", ""}}};
// By AudioFormat (mp3, m4a, opus, flac, wav): the muxer.
constexpr std::array<std::string_view, 5> kAudioMuxer{"mp3", "ipod", "opus", "flac", "wav"};

// A cover file named with the extension png in any case (the dot not leading the name).
bool is_png(const std::filesystem::path& cover) {
  const auto extension = media::extension_of(cover);
  return extension && text::ascii_iequal(*extension, "png");
}

// AAC as the video tool names it: "aac", or "mp4a.40" and at least one more character.
bool is_aac(const std::optional<std::string>& codec) {
  return codec && (*codec == "aac" || (codec->size() >= 7 && codec->starts_with("mp4a.40")));
}

bool is_opus(const std::optional<std::string>& codec) { return codec && codec->starts_with("opus"); }

std::string kbps(std::uint32_t rate) { return std::to_string(rate) + "k"; }

// Needs audio_extract to be set, since it is read without a check; build_postprocess_args takes
// the audio shape only then.
void push_audio_codec(std::vector<std::string>& list, const PostArgs& args) {
  const auto& codec = args.audio_extract->source_codec;
  const auto rate = args.audio_bitrate_kbps;
  auto push = [&](std::initializer_list<std::string> items) { list.insert(list.end(), items); };
  switch (args.audio_format) {
    case AudioFormat::mp3:
      push({"-c:a", "libmp3lame"});
      if (rate) {
        push({"-b:a", kbps(*rate)});
      } else {
        // With no bitrate requested, quality 0 selects LAME's best variable bitrate setting.
        push({"-q:a", "0"});
      }
      push({"-id3v2_version", "3"});
      break;
    case AudioFormat::m4a:
      // AAC is copied without loss only when no bitrate was requested, because a copy cannot
      // change the rate. An Opus source without a requested rate is encoded at 256k, and an AAC
      // source with a rate of 128 at 128k.
      if (!rate && is_aac(codec)) {
        push({"-c:a", "copy"});
      } else {
        push({"-c:a", "aac", "-b:a", kbps(rate.value_or(256))});
      }
      // Moves the index to the front of the file, so that playback can begin before all of it has
      // arrived.
      push({"-movflags", "+faststart"});
      break;
    case AudioFormat::opus:
      // The same rule as for m4a: copy a source that already fits, unless a bitrate was requested.
      if (!rate && is_opus(codec)) {
        push({"-c:a", "copy"});
      } else {
        push({"-c:a", "libopus", "-b:a", kbps(rate.value_or(160))});
      }
      break;
    case AudioFormat::flac:
      // A requested bitrate has no effect here or for wav, as neither case reads it.
      push({"-c:a", "flac"});
      break;
    case AudioFormat::wav:
      push({"-c:a", "pcm_s16le"});
      break;
  }
}

std::vector<std::string> audio_shape(const PostArgs& args, const PostInputs& inputs, const std::filesystem::path& output) {
  std::vector<std::string> list = base_list();
  std::size_t counter = 0;
  const double main_start = args.section ? args.section->main_start : 0;
  const std::size_t main = add_cut_input(counter, list, inputs.main, args.section, main_start);
  // For opus and wav the cover is left out even when embedding is requested.
  const bool cover_format = args.audio_format == AudioFormat::mp3 || args.audio_format == AudioFormat::m4a ||
                            args.audio_format == AudioFormat::flac;
  std::optional<std::size_t> cover;
  if (cover_format && args.embed_thumbnail && inputs.cover) cover = media::add_ffmpeg_input(counter, list, *inputs.cover);
  const std::optional<std::size_t> metadata = add_metadata_input(counter, list, inputs);
  // The map has no "?", so ffmpeg fails when the main input has no sound instead of writing a file
  // without any.
  list.insert(list.end(), {"-map", index_text(main, ":a:0")});
  if (cover) {
    // The picture of the main input is not mapped, which makes the cover the first video stream of
    // the output, v:0.
    list.insert(list.end(), {"-map", index_text(*cover, ":v:0"), "-c:v", "copy", "-disposition:v:0", "attached_pic"});
    // ffmpeg's mp3 muxer turns these two tags into the description and the picture type of the ID3
    // cover frame.
    if (args.audio_format == AudioFormat::mp3) {
      list.insert(list.end(), {"-metadata:s:v", "title=Album cover", "-metadata:s:v", "comment=Cover (front)"});
    }
  }
  push_audio_codec(list, args);
  push_metadata_maps(list, args, metadata, args.audio_format != AudioFormat::wav);
  // Naming the muxer makes the result independent of the extension of the output path.
  list.insert(list.end(), {"-f", std::string(kAudioMuxer[static_cast<std::size_t>(args.audio_format)])});
  // The output has to come last, because ffmpeg applies output options to the file that follows
  // them.
  list.push_back(output.string());
  return list;
}

std::vector<std::string> video_shape(const PostArgs& args, const PostInputs& inputs, const std::filesystem::path& output) {
  std::vector<std::string> list = base_list();
  std::size_t counter = 0;
  const double main_start = args.section ? args.section->main_start : 0;
  const std::size_t main = add_cut_input(counter, list, inputs.main, args.section, main_start);
  std::optional<std::size_t> audio;
  if (inputs.audio) {
    audio = add_cut_input(counter, list, *inputs.audio, args.section, args.section ? args.section->audio_start : 0);
  }
  std::vector<media::SubtitleMap> subtitles;
  // Takes the same counter, so the inputs added after the subtitles continue its numbering.
  if (args.embed_subtitles) subtitles = media::subtitle_inputs(inputs.subtitles, counter, list);
  std::optional<std::size_t> cover;
  // Only mp4 takes the cover as an input with a stream of its own; mkv attaches the file further
  // down, and webm gets none.
  if (args.container == Container::mp4 && args.embed_thumbnail && inputs.cover) {
    cover = media::add_ffmpeg_input(counter, list, *inputs.cover);
  }
  const std::optional<std::size_t> metadata = add_metadata_input(counter, list, inputs);

  // With separate audio and an mp4 cover but no subtitles, the inputs are 0 main, 1 audio, 2 cover
  // and 3 metadata, and the maps read "0:v:0", "1:a:0" and "2:0".
  list.insert(list.end(), {"-map", index_text(main, ":v:0")});
  if (audio) {
    list.insert(list.end(), {"-map", index_text(*audio, ":a:0")});
  } else {
    // The "?" lets a video without sound pass, where a plain map would stop ffmpeg.
    list.insert(list.end(), {"-map", index_text(main, ":a?")});
  }
  for (const media::SubtitleMap& subtitle : subtitles) list.insert(list.end(), {"-map", index_text(subtitle.input, ":0")});
  if (cover) list.insert(list.end(), {"-map", index_text(*cover, ":0")});
  // Copying is the default for all streams and must stand before the section's arguments and
  // "-c:s", since the last matching codec option wins in ffmpeg.
  list.insert(list.end(), {"-c", "copy"});
  if (args.section) list.insert(list.end(), inputs.cut_args.begin(), inputs.cut_args.end());
  if (!subtitles.empty()) {
    list.insert(list.end(), {"-c:s", std::string(kSubtitleCodec[static_cast<std::size_t>(args.container)])});
    for (std::size_t k = 0; k < subtitles.size(); ++k) {
      // k counts the subtitle streams of the output. It fits because they were mapped in this same
      // order and none are mapped from the main input.
      const std::string stream = "-metadata:s:s:" + std::to_string(k);
      if (subtitles[k].language) {
        list.insert(list.end(), {stream, "language=" + subtitle_language_code(*subtitles[k].language)});
      }
      if (subtitles[k].title) list.insert(list.end(), {stream, "title=" + *subtitles[k].title});
    }
  }
  if (cover) {
    // The main picture is v:0 here, so the cover, mapped after it, is v:1.
    list.insert(list.end(), {"-disposition:v:1", "attached_pic"});
  } else if (args.container == Container::mkv && args.embed_thumbnail && inputs.cover) {
    // Any cover without a png extension is declared as JPEG.
    const bool png = is_png(*inputs.cover);
    list.insert(list.end(), {"-attach", inputs.cover->string(), "-metadata:s:t:0",
                             png ? "mimetype=image/png" : "mimetype=image/jpeg", "-metadata:s:t:0",
                             png ? "filename=cover.png" : "filename=cover.jpg"});
  }
  push_metadata_maps(list, args, metadata, true);
  for (std::string_view option : kVideoMuxer[static_cast<std::size_t>(args.container)]) {
    if (!option.empty()) list.emplace_back(option);
  }
  list.push_back(output.string());
  return list;
}

}  // namespace

std::string seconds_text(double seconds) {
  char buffer[64];
  // to_chars ignores the locale, so the decimal sign is always a point, as ffmpeg expects: 12.5
  // gives "12.500".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 3);
  std::string text(buffer, result.ptr);
  // A tiny negative value such as -0.0001 rounds to "-0.000" and loses its sign here.
  if (text == "-0.000") text = "0.000";
  return text;
}

void push_metadata_maps(std::vector<std::string>& list, const PostArgs& args, std::optional<std::size_t> metadata_input,
                        bool chapters_allowed) {
  if (metadata_input) {
    // Without this option ffmpeg keeps its default of taking the global tags from the first input.
    if (args.metadata) list.insert(list.end(), {"-map_metadata", std::to_string(*metadata_input)});
    if (chapters_allowed && args.embed_chapters && !args.chapters.empty()) {
      list.insert(list.end(), {"-map_chapters", std::to_string(*metadata_input)});
      return;
    }
  }
  // Reached whenever no chapters are to be embedded. The -1 stops ffmpeg from copying chapters
  // that an input happens to carry.
  list.insert(list.end(), {"-map_chapters", "-1"});
}

std::vector<std::string> build_postprocess_args(const PostArgs& args, const PostInputs& inputs,
                                                const std::filesystem::path& output) {
  return args.audio_extract ? audio_shape(args, inputs, output) : video_shape(args, inputs, output);
}

}  // namespace nuvex::video::postprocess
