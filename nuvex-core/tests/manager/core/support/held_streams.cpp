/*
 * Stream jobs block on one condition variable until a test releases their address or a pause stops
 * them, so no network is needed. The registry's factory hands the same shared state to each job it
 * makes, and the test's calls and the jobs' threads meet there under its mutex. A job sets its
 * source, records its start, waits, and leaves the running set before it returns, with an error
 * result either way. Released addresses stay released, so a later job at the same address ends
 * without waiting.
 */
#include "support/held_streams.hpp"

#include <algorithm>
#include <chrono>
#include <set>
#include <stop_token>

#include "nuvex-base/json/parse.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core::testing {

namespace ec = engine::core;
using engine::records::EngineError;

struct HeldStreams::State {
  mutable std::mutex mutex;
  // The _any variant is needed for the wait that takes a stop token.
  std::condition_variable_any changed;
  // A restarted address appears here once per start, while `running` is a set and holds it once.
  std::vector<std::string> started;
  std::set<std::string> running;
  std::set<std::string> released;
  // The latest start of an address replaces the limiters of the one before.
  std::map<std::string, std::vector<std::shared_ptr<ec::Limiter>>> limiters;
  std::map<std::string, std::uint64_t> downloaded;
  bool ignore_pauses = false;
};

namespace {

// The job's resume state: one more completed segment per checkpoint.
class CountingSource final : public ec::MediaSource {
 public:
  CountingSource(std::string url, std::shared_ptr<HeldStreams::State> state)
      : url_(std::move(url)), state_(std::move(state)) {}
  ec::Result<ec::SourceProgress> progress() const override {
    ec::SourceProgress progress;
    std::lock_guard lock(state_->mutex);
    if (auto it = state_->downloaded.find(url_); it != state_->downloaded.end()) progress.downloaded = it->second;
    return progress;
  }
  // The count goes up before the list is built, so the first call gives {1} and the third {1, 2,
  // 3}. It belongs to this source, hence the separate mutex: a restarted job gets a new source and
  // counts from 1 again.
  ec::Result<std::optional<engine::records::ResumeState>> resume_state(const ec::JobMeta&) const override {
    std::lock_guard lock(mutex_);
    engine::records::ResumeState state;
    state.kind = engine::records::ResumeKind::Media;
    state.url = url_;
    state.part_path = "/held/part";
    state.final_path = "/held/file.mp4";
    engine::records::MediaResumeState media;
    media.kind = "dash";
    media.tracks = {"video"};
    media.segment_counts = {1000};
    media.work_dir = "/held/work";
    ++asked_;
    for (std::uint32_t i = 1; i <= asked_; ++i) media.completed.push_back(i);
    state.media = std::move(media);
    return state;
  }

 private:
  std::string url_;
  std::shared_ptr<HeldStreams::State> state_;
  mutable std::mutex mutex_;
  mutable std::uint32_t asked_ = 0;
};

class HeldStream final : public ec::StreamJob {
 public:
  explicit HeldStream(std::shared_ptr<HeldStreams::State> state) : state_(std::move(state)) {}

  ec::StreamResult run(ec::StreamRun run) override {
    const std::string url = run.request.url;
    (void)run.job->set_source(std::make_shared<CountingSource>(url, state_));
    // Locked only after the source is set: a test that sees the address in started() knows
    // set_source has returned, and progress() takes this same mutex.
    std::unique_lock lock(state_->mutex);
    state_->started.push_back(url);
    state_->running.insert(url);
    state_->limiters[url] = run.limiters;
    state_->changed.notify_all();
    std::stop_token stop = run.job->stop_token();
    bool paused = false;
    // The release is looked at before the stop, so a job that is both released and stopped ends as
    // released.
    while (!state_->released.contains(url)) {
      if (stop.stop_requested() && !state_->ignore_pauses) {
        paused = true;
        break;
      }
      // The stop wakes the wait only while pauses count; an ignored pause waits for the release.
      if (state_->ignore_pauses) {
        // With a stop already requested, the stop-aware wait below would return at once and this
        // loop would spin. ignore_pauses(false) notifies, so the loop then sees the pending stop.
        state_->changed.wait(lock);
      } else {
        state_->changed.wait(lock, stop, [&] { return state_->released.contains(url); });
      }
    }
    state_->running.erase(url);
    state_->changed.notify_all();
    if (paused) return ec::StreamResult{std::unexpected(EngineError(engine::records::engine_error::Paused{})), std::nullopt};
    return ec::StreamResult{std::unexpected(EngineError::unsupported("released")), std::nullopt};
  }

 private:
  std::shared_ptr<HeldStreams::State> state_;
};

}  // namespace

HeldStreams::HeldStreams() : state_(std::make_shared<State>()) {}

// The factory copies the shared pointer, so jobs can still be made and run after this object is
// gone.
ec::SourceKindRegistry HeldStreams::registry() const {
  ec::SourceKindRegistry registry;
  (void)registry.install(ec::SourceKindId::Stream,
                         ec::StreamFactory([state = state_] { return std::make_unique<HeldStream>(state); }));
  return registry;
}

std::vector<std::string> HeldStreams::started() const {
  std::lock_guard lock(state_->mutex);
  return state_->started;
}

std::size_t HeldStreams::running() const {
  std::lock_guard lock(state_->mutex);
  return state_->running.size();
}

bool HeldStreams::wait_started(std::size_t n) const {
  // Only a hang takes a minute; a busy machine can keep a job's thread waiting for seconds.
  return nuvex::testing::fixtures::eventually([&] { return started().size() >= n; }, std::chrono::seconds(60));
}

void HeldStreams::set_downloaded(const std::string& url, std::uint64_t bytes) {
  std::lock_guard lock(state_->mutex);
  state_->downloaded[url] = bytes;
}

// The address need not have started yet: a job that starts there later finds itself released and
// ends at once.
void HeldStreams::release(const std::string& url) {
  std::lock_guard lock(state_->mutex);
  state_->released.insert(url);
  state_->changed.notify_all();
}

// Covers only addresses that have started; a job at a new address still holds afterwards. Pauses
// count again from here, so such a job can be ended by one.
void HeldStreams::release_all() {
  std::lock_guard lock(state_->mutex);
  for (const std::string& url : state_->started) state_->released.insert(url);
  state_->ignore_pauses = false;
  state_->changed.notify_all();
}

void HeldStreams::ignore_pauses(bool ignore) {
  std::lock_guard lock(state_->mutex);
  state_->ignore_pauses = ignore;
  state_->changed.notify_all();
}

std::vector<std::shared_ptr<ec::Limiter>> HeldStreams::limiters(const std::string& url) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->limiters.find(url);
  return it == state_->limiters.end() ? std::vector<std::shared_ptr<ec::Limiter>>{} : it->second;
}

// The id is used again after plain_item, so it is not moved. It enters the JSON text unescaped and
// must hold no quote or backslash.
store::DownloadItem held_item(std::string id, const std::filesystem::path& dir) {
  store::DownloadItem item = plain_item(id, dir);
  item.kind = engine::records::DownloadKind::dash;
  item.url = "https://example.test/" + id + ".mpd";
  item.request = json::parse(R"({"url":")" + item.url + R"(","destination":{"dir":"/held"}})").value();
  return item;
}

}  // namespace nuvex::core::manager::core::testing
