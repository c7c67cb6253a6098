/*
 * Defines the reasons a media job cannot be done and ties each to its JSON text. The display names
 * are a separate set, with `no_audio` being "noAudio" in JSON but "NoAudio" on display, so a new
 * reason needs an entry in both.
 */
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"

namespace nuvex::video::errors {

// Why a media file or job cannot be done, in this order.
enum class MediaProblem : std::uint8_t {
  // Numbered from 0 in the order written, so a reason inserted in the middle shifts the numbers of
  // those after it.
  unreadable,
  heic,
  no_audio,
  too_long,
  already_small,
  over_target,
  no_space,
  access,
  missing,
  encoder,
  converter,
  failed,
};

// The unnamed parameter carries only the type. It also lets argument-dependent lookup find this
// function, which works because the function sits in the enum's own namespace.
constexpr auto json_enum(std::type_identity<MediaProblem>) {
  return json::enumeration<MediaProblem>("MediaProblem", {{MediaProblem::unreadable, "unreadable"},
                                                          {MediaProblem::heic, "heic"},
                                                          {MediaProblem::no_audio, "noAudio"},
                                                          {MediaProblem::too_long, "tooLong"},
                                                          {MediaProblem::already_small, "alreadySmall"},
                                                          {MediaProblem::over_target, "overTarget"},
                                                          {MediaProblem::no_space, "noSpace"},
                                                          {MediaProblem::access, "access"},
                                                          {MediaProblem::missing, "missing"},
                                                          {MediaProblem::encoder, "encoder"},
                                                          {MediaProblem::converter, "converter"},
                                                          {MediaProblem::failed, "failed"}});
}

// The capitalised name a media error shows: "Unreadable", "Heic", "NoAudio", "TooLong", ...
std::string_view media_problem_display_name(MediaProblem problem);

}  // namespace nuvex::video::errors
