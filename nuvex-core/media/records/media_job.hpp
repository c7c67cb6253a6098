#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "nuvex-base/concurrency/stop_source.hpp"
#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/tagged_union.hpp"
#include "nuvex-video/errors/media_problem.hpp"
#include "nuvex-video/media/conversion_target.hpp"
#include "nuvex-video/media/convert/quality.hpp"
#include "nuvex-video/media/media_outcome.hpp"

// One conversion, shrink or ZIP job of the tools window, as the job list keeps it in memory and
// the pages receive it whole with every change.
namespace nuvex::core::media {

using video::errors::MediaProblem;
using video::media::Target;
using video::media::convert::Quality;

namespace media_op {
struct Convert {
  Target target = Target::mp4;
  Quality quality = Quality::standard;
  friend bool operator==(const Convert&, const Convert&) = default;
};
struct Shrink {
  std::uint64_t target_bytes = 0;
  std::string label;
  friend bool operator==(const Shrink&, const Shrink&) = default;
};
struct Zip {
  friend bool operator==(const Zip&, const Zip&) = default;
};

constexpr auto json_record(std::type_identity<Convert>) {
  using json::field;
  return json::record<Convert>("ConvertOp", field("target", &Convert::target), field("quality", &Convert::quality));
}
constexpr auto json_record(std::type_identity<Shrink>) {
  using json::field;
  return json::record<Shrink>("ShrinkOp", field("targetBytes", &Shrink::target_bytes), field("label", &Shrink::label));
}
}  // namespace media_op

// What a job does: an object whose "type" names the operation, followed by its fields.
struct MediaOp : std::variant<media_op::Convert, media_op::Shrink, media_op::Zip> {
  using variant::variant;
  MediaOp() : variant(media_op::Zip{}) {}
};

constexpr auto json_union(std::type_identity<MediaOp>) {
  using json::record_variant;
  namespace o = media_op;
  return json::internal_union<MediaOp>("MediaOp", "type", record_variant<o::Convert>("convert", "Convert"),
                                       record_variant<o::Shrink>("shrink", "Shrink"),
                                       json::unit_variant<o::Zip>("zip", "Zip"));
}

// The job's state; the last three are final.
enum class MediaJobState : std::uint8_t { queued, preparing, running, done, failed, cancelled };
constexpr auto json_enum(std::type_identity<MediaJobState>) {
  using S = MediaJobState;
  return json::enumeration<S>("MediaJobState", {{S::queued, "queued"},
                                                {S::preparing, "preparing"},
                                                {S::running, "running"},
                                                {S::done, "done"},
                                                {S::failed, "failed"},
                                                {S::cancelled, "cancelled"}});
}

// done, failed or cancelled.
bool is_finished(MediaJobState state);

// One job. Written as 15 keys in this order, every one present (null for an absent value).
struct MediaJob {
  std::string id;  // a random version 4 UUID, lower case
  MediaOp op;
  std::vector<std::filesystem::path> inputs;  // one for convert and shrink; every dropped path for zip
  std::string name;                           // shown while the job has no output
  std::optional<std::filesystem::path> output;
  MediaJobState state = MediaJobState::queued;
  std::optional<double> progress;  // 0 to 1
  bool retrying = false;
  std::optional<MediaProblem> problem;
  std::optional<std::string> detail;
  std::uint64_t before = 0;  // the inputs' bytes at creation
  std::optional<std::uint64_t> after;
  std::int64_t created_at = 0;  // milliseconds since the Unix epoch
  std::optional<std::int64_t> started_at;
  std::optional<std::int64_t> finished_at;
  friend bool operator==(const MediaJob&, const MediaJob&) = default;
};

constexpr auto json_record(std::type_identity<MediaJob>) {
  using json::field;
  using J = MediaJob;
  return json::record<J>("MediaJob", field("id", &J::id), field("op", &J::op), field("inputs", &J::inputs),
                         field("name", &J::name), field("output", &J::output), field("state", &J::state),
                         field("progress", &J::progress), field("retrying", &J::retrying),
                         field("problem", &J::problem), field("detail", &J::detail), field("before", &J::before),
                         field("after", &J::after), field("createdAt", &J::created_at),
                         field("startedAt", &J::started_at), field("finishedAt", &J::finished_at));
}

// Why a job's cancel signal fired: the user asked (media_cancel), or the program ends.
enum class MediaStop : std::uint8_t { cancelled, shutdown };
// A job's cancel signal: fired once, it wakes every waiter and stays fired; copies share it.
using MediaCancel = concurrency::StopSource<MediaStop>;

// The success of a convert, shrink or ZIP job: where the result lies and its size.
using MediaJobOutcome = video::media::MediaOutcome;

}  // namespace nuvex::core::media
