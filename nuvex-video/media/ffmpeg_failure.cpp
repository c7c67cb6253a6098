/*
 * Reduces any error of a media step to one MediaProblem. classify_ffmpeg_failure chooses by the
 * error's variant: I/O errors go to io_problem, which reads the errno value, failed tools go to
 * classify_tool_message, which searches the text, and a Media error already carries its problem.
 * ffmpeg_failed_error goes the other way and wraps a message as a failed tool, so its wording
 * decides how it is classified later.
 */
#include "nuvex-video/media/ffmpeg_failure.hpp"

#include <cerrno>
#include <initializer_list>

#include "nuvex-base/text/ascii.hpp"

namespace nuvex::video::media {
namespace {

// Joins several lambdas into one callable for std::visit. Without a catch-all among them, a new
// error variant does not compile until it is given a problem in classify_ffmpeg_failure.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out for clang, which does not deduce an aggregate's arguments (the fuzz build).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The phrases must be in lower case, because they are searched for in a lowered message; one with
// a capital would never match.
struct PhraseRow {
  std::initializer_list<std::string_view> phrases;
  MediaProblem problem;
  bool heic_when_heic_like;
};

MediaProblem classify_tool_message(std::string_view message, bool heic_like) {
  // The order is the priority: the first row with a matching phrase wins. A message with both
  // "permission denied" and "error while decoding" is an access problem, even for a heic input.
  static const PhraseRow kRows[] = {
      {{"no space left", "not enough space"}, MediaProblem::no_space, false},
      {{"permission denied", "access is denied"}, MediaProblem::access, false},
      {{"unknown encoder", "encoder not found"}, MediaProblem::encoder, false},
      {{"no such file"}, MediaProblem::missing, false},
      {{"invalid data found", "could not find codec parameters", "no decoder", "decoder not found",
        "moov atom not found", "does not contain any stream", "error while decoding"},
       MediaProblem::unreadable,
       true},
  };
  const std::string lowered = text::ascii_lower(message);
  for (const auto& row : kRows) {
    for (const auto phrase : row.phrases) {
      if (lowered.find(phrase) != std::string::npos) {
        // "Invalid data found when processing input" gives heic for a heic input and unreadable
        // for an mp4; "no space left" gives no_space for both.
        return row.heic_when_heic_like && heic_like ? MediaProblem::heic : row.problem;
      }
    }
  }
  // "ffmpeg wrote no file", for example, matches no row, so it ends here.
  return heic_like ? MediaProblem::heic : MediaProblem::failed;
}

}  // namespace

MediaProblem io_problem(const std::error_code& error) {
  // The value is an errno only in these two categories; elsewhere the same number can mean
  // something else.
  if (error.category() != std::system_category() && error.category() != std::generic_category()) {
    return MediaProblem::failed;
  }
  switch (error.value()) {
    case ENOENT:
      return MediaProblem::missing;
    case EACCES:
    case EPERM:
    case EROFS:
      return MediaProblem::access;
    case ENOSPC:
    case EDQUOT:
      return MediaProblem::no_space;
    default:
      return MediaProblem::failed;
  }
}

MediaProblem classify_ffmpeg_failure(const VideoError& error, std::string_view extension) {
  const bool heic_like = extension == "heic" || extension == "heif";
  using V = VideoError;
  return std::visit(Overloaded{
                        [](const V::Io& e) { return io_problem(e.error); },
                        [](const V::Http&) { return MediaProblem::converter; },
                        [](const V::HttpStatus&) { return MediaProblem::converter; },
                        [](const V::ToolMissing&) { return MediaProblem::converter; },
                        [](const V::ChecksumMismatch&) { return MediaProblem::converter; },
                        [](const V::ChecksumMissing&) { return MediaProblem::converter; },
                        [](const V::Archive&) { return MediaProblem::converter; },
                        [](const V::Json&) { return MediaProblem::failed; },
                        [](const V::Unsupported&) { return MediaProblem::failed; },
                        [](const V::Drm&) { return MediaProblem::failed; },
                        [](const V::Cancelled&) { return MediaProblem::failed; },
                        [](const V::Other&) { return MediaProblem::failed; },
                        [](const V::MissingInput&) { return MediaProblem::missing; },
                        [](const V::Media& e) { return e.problem; },
                        [&](const V::ToolFailed& e) { return classify_tool_message(e.message, heic_like); },
                    },
                    error.variant());
}

VideoError ffmpeg_failed_error(std::string message) {
  return VideoError::ToolFailed{tools::ToolKind::ffmpeg, std::nullopt, std::move(message)};
}

}  // namespace nuvex::video::media
