/*
 * Works out how a video item is written by layering sources: the settings give the base, the
 * stored request's members replace parts of it, and values taken from the item itself are set
 * last. The functions share no state and treat a missing value and one of the wrong type alike, by
 * falling back to the next source.
 */
#include "nuvex-core/manager/jobs/video_options.hpp"

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/capture/name_parts.hpp"
#include "nuvex-core/manager/helpers/text_lists.hpp"

namespace nuvex::core::manager::jobs {

namespace {

using video::records::AudioFormat;
using video::records::Container;
using video::records::OutputOptions;

// Null both when the key is missing and when its value is not a text, so callers need one check to
// fall through.
const std::string* text_member(const json::Value& object, std::string_view key) {
  const json::Value* value = object.find(key);
  return value != nullptr ? value->as_string() : nullptr;
}

video::records::SponsorBlockMode sponsorblock_mode(settings::SponsorBlock mode) {
  switch (mode) {
    case settings::SponsorBlock::mark: return video::records::SponsorBlockMode::mark;
    case settings::SponsorBlock::remove: return video::records::SponsorBlockMode::remove;
    case settings::SponsorBlock::off: break;
  }
  return video::records::SponsorBlockMode::off;
}

OutputOptions options_from_settings(const settings::Video& video) {
  OutputOptions options;
  options.container = container_from_setting(video.container);
  options.audio_format = audio_format_from_setting(video.audio_format);
  options.embed_subtitles = video.embed_subtitles;
  options.embed_thumbnail = video.embed_thumbnail;
  options.embed_metadata = video.embed_metadata;
  options.embed_chapters = video.embed_chapters;
  options.sub_langs = helpers::split_comma_list(video.subtitle_langs);
  options.sponsorblock.mode = sponsorblock_mode(video.sponsorblock);
  return options;
}

// The options with each member of `stored` that they have replaced; unchanged when the result does
// not read.
OutputOptions merged(OutputOptions options, const json::Object& stored) {
  // The options go through JSON so that members can be replaced by name, without a list of fields
  // to keep up to date here.
  auto written = json::write_value(options);
  if (!written || !written->is_object()) return options;
  json::Object& object = *written->as_object();
  // The walk is over the written options' own keys, so a stored key they do not have is ignored.
  for (auto& [key, value] : object) {
    if (auto it = stored.find(key); it != stored.end()) value = it->second;
  }
  // The merged object reads as a whole or not at all: one bad stored value drops the other stored
  // members too.
  auto read = json::read_value<OutputOptions>(*written);
  return read ? std::move(*read) : options;
}

std::string doubled_percents(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

}  // namespace

Container container_from_setting(std::string_view text) {
  if (text == "mkv") return Container::mkv;
  if (text == "webm") return Container::webm;
  return Container::mp4;
}

AudioFormat audio_format_from_setting(std::string_view text) {
  if (text == "mp3") return AudioFormat::mp3;
  if (text == "opus") return AudioFormat::opus;
  if (text == "flac") return AudioFormat::flac;
  if (text == "wav") return AudioFormat::wav;
  return AudioFormat::m4a;
}

OutputOptions video_output_options(const json::Value& stored_request, const store::DownloadItem& item,
                                   const settings::Settings& settings) {
  OutputOptions options = options_from_settings(settings.video);
  if (const json::Value* stored = stored_request.find("options"); stored != nullptr && stored->as_object() != nullptr) {
    options = merged(std::move(options), *stored->as_object());
  }
  // Set after the merge, so that a folder or section inside the stored `options` cannot win over
  // the item's folder and the request's top-level section.
  options.output_dir = item.save_dir;
  options.section.reset();
  if (const json::Value* section = stored_request.find("section"); section != nullptr) {
    if (auto read = json::read_value<video::records::Section>(*section)) options.section = *read;
  }
  const auto stem = nuvex::core::capture::name_stem(item.file_name);
  // yt-dlp expands "%" in a template, so a literal one must be doubled: the stem "50% off" gives
  // "50%% off.%(ext)s". The extension is left for the tool to fill in. Without a stem the template
  // from the merge stays.
  if (!item.file_name.empty() && stem && !stem->empty()) options.file_template = doubled_percents(*stem) + ".%(ext)s";
  return options;
}

Container container_for_options(const json::Value& options, const settings::Settings& settings) {
  // Any text here ends the search: "avi" gives mp4 and does not fall back to the settings.
  if (const std::string* text = text_member(options, "container")) return container_from_setting(*text);
  return container_from_setting(settings.video.container);
}

std::string output_format_for_choice(const json::Value& choice, const json::Value& options,
                                     const settings::Settings& settings) {
  const std::string* kind = text_member(choice, "kind");
  // For audio the choice is asked before the options; below, for the container, the options come
  // first. The text is returned as found, so an unknown name is not mapped to a default as in
  // container_for_options.
  if (kind != nullptr && *kind == "audio") {
    if (const std::string* format = text_member(choice, "audioFormat")) return *format;
    if (const std::string* format = text_member(options, "audioFormat")) return *format;
    return settings.video.audio_format;
  }
  if (const std::string* container = text_member(options, "container")) return *container;
  if (const std::string* container = text_member(choice, "container")) return *container;
  return settings.video.container;
}

}  // namespace nuvex::core::manager::jobs
