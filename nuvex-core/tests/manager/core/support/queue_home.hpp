#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "support/core_fixture.hpp"
#include "support/held_streams.hpp"

namespace nuvex::core::manager::core::testing {

// A Core whose jobs are held streams and whose clock (the scheduler's tick, the shutdown's wait)
// moves only when the test advances it. The clock outlives the Core's detached tasks.
struct QueueHome {
  CoreHome home = CoreHome::make();
  HeldStreams held;
  concurrency::ManualClock& clock;
  std::shared_ptr<Core> core;
  std::vector<std::string> ids;

  QueueHome();
  // Lets every held job end and waits until none holds a place, so no job outlives the Core.
  ~QueueHome();
  QueueHome(const QueueHome&) = delete;
  QueueHome& operator=(const QueueHome&) = delete;

  // Stores the items, starts the Core, then adds the queues through `upsert_queue`.
  void start(const std::vector<store::DownloadItem>& items, const std::vector<store::Queue>& queues = {});
  // Moves the clock one scheduler period on once the scheduler waits, so exactly one tick runs,
  // and returns once it has run (throws when the clock tasks do not wait again within a minute).
  void tick();
};

// A held item in the queue at the position.
store::DownloadItem queued_item(std::string id, const std::string& queue, std::int64_t position,
                                const std::filesystem::path& dir);
// A queue with the id, the name "Queue <id>" and the place count.
store::Queue plain_queue(std::string id, std::uint32_t max_concurrent);

}  // namespace nuvex::core::manager::core::testing
