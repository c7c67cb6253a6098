#include "support/queue_home.hpp"

#include <chrono>
#include <deque>
#include <stdexcept>

#include "support/job_fixture.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core::testing {

namespace {

// How long the test waits for the clock tasks: only a hang takes this long, a busy machine that
// keeps the process off the processors for seconds does not.
constexpr std::chrono::seconds kTaskWaitBound{60};

}  // namespace

QueueHome::QueueHome() : clock(lasting_clock()) {}

QueueHome::~QueueHome() {
  held.release_all();
  if (!core) return;
  (void)settle(*core, ids);
}

void QueueHome::start(const std::vector<store::DownloadItem>& items, const std::vector<store::Queue>& queues) {
  {
    store::Store store = home.open_store();
    if (auto put = store.upsert_downloads(items); !put) throw std::runtime_error(put.error().message());
  }
  for (const store::DownloadItem& item : items) ids.push_back(item.id);
  CoreOptions options = home.options();
  options.sources = held.registry();
  options.steady_clock = &clock;
  auto started = start_core(std::move(options));
  if (!started) throw std::runtime_error(started.error());
  core = *started;
  // The clock tasks' first passes come at once; the tests move on once all wait for their second.
  if (!clock.wait_blocked(kClockTasks, kTaskWaitBound)) throw std::runtime_error("the clock tasks do not wait on the clock");
  for (const store::Queue& queue : queues) core->upsert_queue(queue);
}

void QueueHome::tick() {
  if (!clock.wait_blocked(kClockTasks, kTaskWaitBound)) {
    throw std::runtime_error("the clock tasks do not wait on the clock before the tick");
  }
  clock.advance(std::chrono::seconds(1));
  // The tick has run once every task waits again: nothing the test does next overtakes it. A wait
  // that ran out and went on would let a late tick come after the test's next steps.
  if (!clock.wait_blocked(kClockTasks, kTaskWaitBound)) {
    throw std::runtime_error("the clock tasks do not wait on the clock again after the tick");
  }
}

store::DownloadItem queued_item(std::string id, const std::string& queue, std::int64_t position,
                                const std::filesystem::path& dir) {
  store::DownloadItem item = held_item(std::move(id), dir);
  item.queue_id = queue;
  item.position = position;
  return item;
}

store::Queue plain_queue(std::string id, std::uint32_t max_concurrent) {
  store::Queue queue;
  queue.name = "Queue " + id;
  queue.id = std::move(id);
  queue.max_concurrent = max_concurrent;
  return queue;
}

}  // namespace nuvex::core::manager::core::testing
