#pragma once

#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"

namespace nuvex::video::records {

// The output container of a video download (also of an audio-only choice).
enum class Container { mp4, mkv, webm };

constexpr auto json_enum(std::type_identity<Container>) {
  return json::enumeration<Container>("Container", {{Container::mp4, "mp4"}, {Container::mkv, "mkv"}, {Container::webm, "webm"}});
}

// The audio target of an audio-only download.
enum class AudioFormat { mp3, m4a, opus, flac, wav };

constexpr auto json_enum(std::type_identity<AudioFormat>) {
  return json::enumeration<AudioFormat>("AudioFormat", {{AudioFormat::mp3, "mp3"},
                                                        {AudioFormat::m4a, "m4a"},
                                                        {AudioFormat::opus, "opus"},
                                                        {AudioFormat::flac, "flac"},
                                                        {AudioFormat::wav, "wav"}});
}

}  // namespace nuvex::video::records
