#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"
#include "nuvex-engine/core/source_kind_registry.hpp"
#include "support/core_fixture.hpp"

namespace nuvex::core::manager::core::testing {

// Stream jobs that run until the test lets them go, so a Core's running places are held without
// a network: each start is recorded by its item's address; a job ends paused when its pause comes
// (unless told to ignore pauses) or failed when released. A job's resume state counts the
// checkpoints that asked for it (`media.completed` holds 1 .. n).
class HeldStreams {
 public:
  HeldStreams();
  // A registry whose stream kind runs these jobs.
  engine::core::SourceKindRegistry registry() const;

  // The addresses of the jobs started so far, in start order.
  std::vector<std::string> started() const;
  std::size_t running() const;
  // Waits (60 s at most) until `n` jobs have started.
  bool wait_started(std::size_t n) const;
  // The bytes the job of the address reports as downloaded from now on (none: 0).
  void set_downloaded(const std::string& url, std::uint64_t bytes);
  // Ends the job of the address (failed).
  void release(const std::string& url);
  void release_all();
  void ignore_pauses(bool ignore);
  // The limiters the job of the address was given.
  std::vector<std::shared_ptr<engine::core::Limiter>> limiters(const std::string& url) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// A DASH item held by `HeldStreams`, at https://example.test/<id>.mpd.
store::DownloadItem held_item(std::string id, const std::filesystem::path& dir);

}  // namespace nuvex::core::manager::core::testing
