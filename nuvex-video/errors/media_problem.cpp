/*
 * Maps each media problem to the fixed name that a VideoError holding one shows as its whole
 * message.
 */
#include "nuvex-video/errors/media_problem.hpp"

namespace nuvex::video::errors {

std::string_view media_problem_display_name(MediaProblem problem) {
  // There is no default label, so the compiler can warn when a new enumerator has no case.
  switch (problem) {
    case MediaProblem::unreadable:
      return "Unreadable";
    case MediaProblem::heic:
      return "Heic";
    case MediaProblem::no_audio:
      return "NoAudio";
    case MediaProblem::too_long:
      return "TooLong";
    case MediaProblem::already_small:
      return "AlreadySmall";
    case MediaProblem::over_target:
      return "OverTarget";
    case MediaProblem::no_space:
      return "NoSpace";
    case MediaProblem::access:
      return "Access";
    case MediaProblem::missing:
      return "Missing";
    case MediaProblem::encoder:
      return "Encoder";
    case MediaProblem::converter:
      return "Converter";
    case MediaProblem::failed:
      return "Failed";
  }
  // Reached for a value outside the enumerators, such as one cast from a number, which then reads
  // as a general failure.
  return "Failed";
}

}  // namespace nuvex::video::errors
