/*
 * Holds one entry of a video's quality list and describes its JSON form. The json_enum and
 * json_record overloads are told apart by their std::type_identity argument, and lookup by that
 * argument finds them in the namespace of the type they describe, so they must stay beside it.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-video/records/container.hpp"

namespace nuvex::video::records {

// Whether a quality choice keeps the picture or only the sound.
enum class ChoiceKind { video, audio };

constexpr auto json_enum(std::type_identity<ChoiceKind>) {
  // These texts are the JSON spelling; renaming an enumerator leaves them unchanged, and a new one
  // needs its own pair here.
  return json::enumeration<ChoiceKind>("ChoiceKind", {{ChoiceKind::video, "video"}, {ChoiceKind::audio, "audio"}});
}

// One entry of the quality list of a video: the streams it takes and the output it makes.
struct Choice {
  std::string id;
  ChoiceKind kind = ChoiceKind::video;
  std::string label;
  std::string sub_label;
  std::optional<std::uint32_t> height;
  std::optional<std::uint32_t> width;
  std::optional<double> fps;
  bool hdr = false;
  std::optional<std::string> dynamic_range;
  std::optional<std::string> vcodec;
  std::optional<std::string> acodec;
  std::optional<std::uint64_t> est_size;
  std::optional<std::string> video_format_id;
  std::optional<std::string> audio_format_id;
  std::optional<std::string> format_id;
  // Unlike the audio format, this always has a value, so an audio entry carries a container too.
  Container container = Container::mp4;
  std::optional<AudioFormat> audio_format;
  std::optional<std::uint32_t> audio_bitrate_kbps;
  bool accelerable = false;
  // Compares every member, so a new one counts at once.
  friend bool operator==(const Choice&, const Choice&) = default;
};

constexpr auto json_record(std::type_identity<Choice>) {
  using json::field;
  using C = Choice;
  // A new member must be added here by hand; keys are camel case, as in subLabel for sub_label.
  return json::record<C>(
      "Choice", field("id", &C::id), field("kind", &C::kind), field("label", &C::label), field("subLabel", &C::sub_label),
      field("height", &C::height), field("width", &C::width), field("fps", &C::fps), field("hdr", &C::hdr),
      field("dynamicRange", &C::dynamic_range), field("vcodec", &C::vcodec), field("acodec", &C::acodec),
      field("estSize", &C::est_size), field("videoFormatId", &C::video_format_id), field("audioFormatId", &C::audio_format_id),
      field("formatId", &C::format_id), field("container", &C::container), field("audioFormat", &C::audio_format),
      field("audioBitrateKbps", &C::audio_bitrate_kbps), field("accelerable", &C::accelerable));
}

}  // namespace nuvex::video::records
