#pragma once

#include <string>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/download_item.hpp"
#include "nuvex-video/records/container.hpp"
#include "nuvex-video/records/output_options.hpp"

// What a video item is written as: its output options, its container and the format name a choice
// shows. Pure functions of the stored request, the item and a settings copy; what does not read is
// left out, nothing fails.
namespace nuvex::core::manager::jobs {

// The settings' container text: "mkv" and "webm" are themselves, any other text mp4.
video::records::Container container_from_setting(std::string_view text);
// The settings' audio format text: "mp3", "opus", "flac" and "wav" are themselves, any other m4a.
video::records::AudioFormat audio_format_from_setting(std::string_view text);

// The item's options: the settings' container, audio format, embed switches, subtitle languages
// (video.subtitleLangs split at commas) and SponsorBlock mode over the defaults; then each member
// the stored request's `options` object has (when the merged object still reads); the output
// folder always the item's save folder; the section the request's own top-level `section` (none
// when it does not read); and, when the item's file name has a stem, the template that stem with
// every "%" doubled and ".%(ext)s". video.fileTemplate is not read.
video::records::OutputOptions video_output_options(const json::Value& stored_request, const store::DownloadItem& item,
                                                   const settings::Settings& settings);

// The `container` text of the options object, else video.container, read as a container.
video::records::Container container_for_options(const json::Value& options, const settings::Settings& settings);

// The format name shown for a choice, as found: for an audio choice ("kind" "audio") the first
// text among the choice's `audioFormat`, the options' `audioFormat` and video.audioFormat; for any
// other the first among the options' `container`, the choice's `container` and video.container.
std::string output_format_for_choice(const json::Value& choice, const json::Value& options,
                                     const settings::Settings& settings);

}  // namespace nuvex::core::manager::jobs
