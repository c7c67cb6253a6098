#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The progress records of a video job: what the video tool's lines and the media code's ffmpeg
// runs report, carried on an unbounded channel to the job, which shows them as stage texts.
namespace nuvex::video::progress {

// What a record is about. The numbers are part of the interface: the job turns them into its
// stage texts.
enum class YtdlpStage : std::uint8_t {
  Starting = 0,
  Downloading = 1,
  Merging = 2,
  CuttingSection = 3,
  ExtractingAudio = 4,
  Converting = 5,
  Subtitles = 6,
  Thumbnail = 7,
  Metadata = 8,
  SponsorBlock = 9,
  MovingFiles = 10,
  PostProcessing = 11,
  Finished = 12,
};

// One progress report; every field but `stage` and `total_is_estimate` may be unknown. Every
// member has its own initializer, so records can be written with designated initializers.
struct YtdlpProgress {
  YtdlpStage stage = YtdlpStage::Starting;
  std::optional<std::string> status{};  // "downloading", "processing", "finished", ...
  std::optional<std::uint64_t> downloaded_bytes{};
  std::optional<std::uint64_t> total_bytes{};
  bool total_is_estimate = false;  // never set without `total_bytes`
  std::optional<double> percent{};   // of the current step, normally 0 to 100
  std::optional<double> speed{};     // bytes per second
  std::optional<std::uint64_t> eta{};  // seconds left
  std::optional<std::uint64_t> fragment_index{};
  std::optional<std::uint64_t> fragment_count{};
  std::optional<std::string> filename{};
  std::optional<std::string> postprocessor{};
  friend bool operator==(const YtdlpProgress&, const YtdlpProgress&) = default;
};

}  // namespace nuvex::video::progress
