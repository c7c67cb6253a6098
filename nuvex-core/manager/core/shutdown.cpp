#include <chrono>
#include <mutex>
#include <stop_token>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

namespace nuvex::core::manager::core {

namespace {

// The wait for the paused jobs: at most this many looks, each followed by one sleep.
constexpr int kEndLooks = 20;
constexpr auto kEndLookPause = std::chrono::milliseconds(100);

}  // namespace

void Core::shutdown() {
  // 1. From here on nothing launches a job: the pump, the scheduler and item starts leave their
  // items queued, so no download starts that this sequence would not pause.
  std::vector<std::string> running;
  {
    std::lock_guard lock(m_->state_mutex_);
    m_->shutting_down_.store(true);
    running.reserve(m_->state_.jobs.size());
    for (const auto& [id, slot] : m_->state_.jobs) running.push_back(id);
    // Running crawls end at their next batch (their threads would hold up the end of the process).
    for (const auto& [id, flag] : m_->state_.running_grabbers) flag->store(true);
  }
  // A check of the video tools still running ends: its version probes are killed.
  m_->tools_stop_.request_stop();
  // An inspection waiting for a magnet's metadata ends; its scratch torrent goes.
  m_->inspect_stop_.request_stop();
  // The media jobs end: a queued one stops waiting for the media lock, a running one stops ffmpeg
  // or its packing.
  cancel_media_jobs_for_shutdown();
  // 2. The jobs still run: their resume states and progress are stored first.
  checkpoint_jobs();
  // 3. Every job is asked to pause; its end stores the paused item with its resume state.
  pause_items(running);
  // 4. Their ends, recorded on their items, for at most 20 sleeps of 100 ms; jobs still running
  // then are left running.
  for (int look = 0; look < kEndLooks; ++look) {
    {
      std::lock_guard lock(m_->state_mutex_);
      if (m_->state_.jobs.empty() && m_->ends_being_recorded_ == 0) break;
    }
    concurrency::sleep_for(*m_->clock_, kEndLookPause, std::stop_token{});
  }
  // 5. What the jobs left running reached, and every item changed during the wait.
  checkpoint_jobs();
  // 6. A started torrent session stops (within its bound); a session never started stays so.
  m_->stop_torrent_session();
  // 7. The loopback endpoint, with its ipc.json.
  m_->stop_endpoint();
  // 8. The computer may sleep again.
  {
    std::lock_guard awake(m_->keep_awake_mutex_);
    m_->keep_awake_->set(false);
  }
  // 9. The write-ahead log into the database file (a failure is logged by the store).
  m_->store_.checkpoint();
}

}  // namespace nuvex::core::manager::core
