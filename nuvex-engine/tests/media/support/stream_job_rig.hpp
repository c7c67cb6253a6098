#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/core/job/stream_job_request.hpp"
#include "nuvex-engine/core/source_kind_registry.hpp"
#include "testing/fixtures/temp_dir.hpp"

// Stream jobs started the way the job runners start them, on a loopback engine whose registry
// has the stream download, with their events kept.
namespace nuvex::engine::media::test {

struct StartedStream {
  std::shared_ptr<core::JobHandle> job;
  core::JobEventReceiver events;
  std::vector<core::JobEvent> seen;

  // Waits for the outcome (bounded by the job's own end) and keeps the events sent until then.
  core::JobOutcome finish();
  // The content type of the job's transfer-information event, once it was sent.
  std::optional<std::string> announced_type();
};

struct StreamJobRig {
  testing::fixtures::TempDir dir;
  std::shared_ptr<core::Engine> engine;
  core::SourceKindRegistry registry;

  // `ffmpeg` is the engine's configured program (none: "ffmpeg" through PATH).
  static StreamJobRig make(std::optional<std::filesystem::path> ffmpeg = std::nullopt);

  std::filesystem::path out() const { return dir / "out"; }
  // A request for `url` into out(), remux allowed.
  core::StreamJobRequest request(std::string url) const;
  StartedStream start(core::StreamJobRequest request, std::optional<records::ResumeState> saved = std::nullopt) const;
};

// A media playlist of `count` TS segments "seg<i>.ts" of two seconds each, ended.
std::string media_playlist(std::size_t count);

// A program that answers "-version" and otherwise writes `stderr_lines` lines ("line 1" ...) to
// standard error and exits with `code`; it notes every run in "<script>.runs".
std::filesystem::path fake_ffmpeg(const std::filesystem::path& folder, int stderr_lines, int code);

}  // namespace nuvex::engine::media::test
