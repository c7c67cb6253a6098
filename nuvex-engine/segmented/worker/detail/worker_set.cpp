/*
 * Runs segment workers on named threads and hands ended ones back joined. An ending worker lists
 * its id under the lock and then notifies; `take_ended` pops one id, joins that task and forgets
 * it. Only the id list is locked, so the task map belongs to the one thread that calls `spawn` and
 * `take_ended`.
 */
#include "nuvex-engine/segmented/worker/detail/worker_set.hpp"

#include <fmt/format.h>

namespace nuvex::engine::segmented::detail {
namespace {

constexpr std::string_view kTarget = "nuvex_engine::segmented::worker";

}  // namespace

WorkerSet::WorkerSet(RunContext& transfer) : transfer_(transfer) {}

WorkerSet::~WorkerSet() {
  // Workers still running watch the transfer's stop token; stop them before joining.
  if (!tasks_.empty()) transfer_.stop.request_stop(core::StopReason::None);
}

std::expected<void, std::string> WorkerSet::spawn(WorkerInputs inputs) {
  // Copied first, because the lambda below moves `inputs` away and the map still needs the id.
  const WorkerId id = inputs.id;
  auto task = concurrency::spawn_scoped(
      fmt::format("nuvex-worker-{}", id), kTarget,
      [inputs = std::move(inputs), &ended = ended_, &transfer = transfer_](std::stop_token) mutable {
        // Runs on every way out, a throw included, so the supervisor always hears of the end.
        struct Report {
          WorkerId id;
          EndedList& list;
          RunContext& transfer;
          ~Report() {
            {
              // Unlocked again before the notify, so the woken supervisor need not wait for this
              // lock.
              std::lock_guard guard(list.mutex);
              list.ids.push_back(id);
            }
            transfer.activity.notify_all();
          }
        } report{inputs.id, ended, transfer};
        return segment_worker(std::move(inputs));
      });
  if (!task) return std::unexpected(task.error().message);
  tasks_.emplace(id, std::move(*task));
  return {};
}

std::optional<WorkerSet::Ended> WorkerSet::take_ended() {
  WorkerId id;
  {
    std::lock_guard guard(ended_.mutex);
    if (ended_.ids.empty()) return std::nullopt;
    id = ended_.ids.front();
    ended_.ids.pop_front();
  }
  auto found = tasks_.find(id);
  if (found == tasks_.end()) return std::nullopt;
  // The id is listed while its thread is still unwinding, so this may block briefly; the list lock
  // is free by then for other workers that end.
  auto outcome = found->second.wait();
  tasks_.erase(found);
  return Ended{id, std::move(outcome)};
}

}  // namespace nuvex::engine::segmented::detail
