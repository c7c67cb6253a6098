#include <memory>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/jobs/probe_link.hpp"

namespace nuvex::core::manager::capture {

namespace {

using nuvex::core::capture::BatchEntry;
using nuvex::core::capture::PendingBatch;

bool asks_a_web_server(const std::string& url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

// What the probes ask: the batch's http(s) entries without a size, with the settings of now.
struct Asked {
  std::vector<NewDownload> additions;
  settings::Settings settings;
};

std::optional<Asked> asked_of(const core::Core& core, std::string_view id) {
  const std::optional<PendingBatch> batch = core.get_batch(id);
  if (!batch) return std::nullopt;
  Asked asked{.additions = {}, .settings = core.settings()};
  for (const BatchEntry& entry : batch->entries) {
    if (entry.size || !asks_a_web_server(entry.url)) continue;
    NewDownload addition;
    addition.url = entry.url;
    addition.file_name = entry.file_name;
    addition.referer = entry.referer ? entry.referer : batch->page_url;
    asked.additions.push_back(std::move(addition));
  }
  return asked;
}

// The task's body. The Core is held only to read and to apply, never across a probe (the engine
// is, and only then), whose deadline runs on the steady clock (the Core's may be gone by then).
void probe_sizes(const std::weak_ptr<core::Core>& weak, const std::weak_ptr<engine::core::Engine>& weak_engine,
                 const std::string& id, std::chrono::nanoseconds limit, const std::stop_token& stop) {
  std::optional<Asked> asked;
  if (auto core = weak.lock()) asked = asked_of(*core, id);
  if (!asked) return;
  for (const NewDownload& addition : asked->additions) {
    if (stop.stop_requested()) return;
    if (auto core = weak.lock(); !core || !core->get_batch(id)) return;  // the window answered
    const std::shared_ptr<engine::core::Engine> engine = weak_engine.lock();
    if (!engine) return;
    const ProbeOutcome outcome = jobs::probe_link(*engine, link_record(addition, addition.file_name), asked->settings,
                                                  jobs::ProbeOptions{.deadline = limit, .stop = stop});
    if (!outcome || !outcome->total) continue;
    auto core = weak.lock();
    if (!core) return;
    core->capture().take_batch_size(id, addition.url, *outcome->total);
  }
}

}  // namespace

void CaptureFlow::take_batch_size(std::string_view id, std::string_view url, std::uint64_t size) {
  PendingBatch updated;
  bool changed = false;
  const bool held = pending_.change_batch(id, [&](PendingBatch& batch) {
    for (BatchEntry& entry : batch.entries) {
      if (entry.url != url || entry.size) continue;
      entry.size = size;
      changed = true;
    }
    if (changed) updated = batch;
  });
  if (held && changed) core_.emit(core::event::BatchUpdated{std::move(updated)});
}

void CaptureFlow::probe_batch_sizes(std::string_view id) {
  if (!pending_.batch(id) || !batch_probes_.claim(id)) return;
  start_batch_probe(std::string(id));
}

void CaptureFlow::start_batch_probe(std::string id) {
  std::shared_ptr<BatchProbeTasks::Shared> tasks = batch_probes_.add();
  auto task = concurrency::spawn_detached(
      "nuvex-batch-probe", core::kLogTarget,
      [weak = core_.weak_from_this(), engine = std::weak_ptr<engine::core::Engine>(core_.engine()), id,
       limit = limits_.probe, tasks]() {
        tasks->begin();
        // Ended however the body ends, so the Core's end never waits for a task that threw; the
        // engine and the Core are let go before.
        struct Ending {
          BatchProbeTasks::Shared& tasks;
          ~Ending() { tasks.end(); }
        } ending{*tasks};
        probe_sizes(weak, engine, id, limit, tasks->stop_token());
      });
  if (!task) {
    tasks->forget();
    log::error(core::kLogTarget, "batch sizes not probed", {{"batch", id}, {"error", task.error().message}});
  }
}

}  // namespace nuvex::core::manager::capture
