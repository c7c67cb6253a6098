#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/antivirus/scan_file.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/job_finished.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

namespace {

// The title of the one notice a run gives when a scan the user asked for did not run.
constexpr std::string_view kScanNotRunTitle = "Antivirus scan did not run";

std::optional<std::string> file_name_of(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  if (name.empty()) return std::nullopt;
  return text::to_valid_utf8(name);
}

}  // namespace

void detail::CoreMembers::handle_job_finished(JobFinished finished) {
  const std::string id = finished.id;
  {
    std::optional<jobs::JobSlot> removed;  // released after the lock, with the job handle it holds
    std::lock_guard lock(state_mutex_);
    removed = state_.jobs.take(id, finished.generation);
    ++ends_being_recorded_;
  }
  // Told once the item holds the end and its row is written, on every path out.
  struct Recorded {
    CoreMembers& members;
    ~Recorded() {
      std::lock_guard lock(members.state_mutex_);
      --members.ends_being_recorded_;
    }
  } recorded{*this};
  update_keep_awake();

  if (auto* paused = std::get_if<job_end::Paused>(&finished.end)) {
    mark_item_paused(id, std::move(paused->resume));
  } else if (auto* failed = std::get_if<job_end::Failed>(&finished.end)) {
    if (auto item = fail_item(id, std::move(failed->error), std::move(failed->resume), failed->resumable)) {
      const settings::Sounds sounds = core_.settings().sounds;
      if (sounds.enabled && sounds.on_failed) core_.emit(event::PlaySound{"failed"});
      core_.emit(event::Failed{std::move(*item)});
    }
  } else if (auto* completed = std::get_if<job_end::Completed>(&finished.end)) {
    settle_completed(id, completed->path, completed->size);
  }
  // A stopped end changes nothing on the item.

  // The last write; its result is not looked at.
  (void)write_item_row(id);
}

void detail::CoreMembers::settle_completed(const std::string& id, const std::filesystem::path& path,
                                           std::uint64_t size) {
  core_.mark_item_processing(id, file_name_of(path), path, size);
  const antivirus::ScanVerdict verdict = antivirus::scan_file(core_.settings().antivirus, path);
  if (const auto* failed = std::get_if<antivirus::verdict::Error>(&verdict)) {
    // The item stays completed, but a user who asked for scans is told, once a run, that the scan
    // did not run (no scanner installed, one that cannot start or answers oddly).
    log::warn("nuvex_core::manager", "antivirus scan failed", {{"id", id}, {"error", failed->message}});
    if (!scan_failure_told_.exchange(true)) {
      core_.emit(event::Notify{std::string(kScanNotRunTitle),
                               failed->message + ". Downloads are completed without a scan until the scanner in "
                                                 "Settings → Security runs."});
    }
  }
  auto item = core_.finish_item(id, antivirus::threat_error_text(verdict));
  if (!item) return;
  const settings::Sounds sounds = core_.settings().sounds;
  if (item->status == store::DownloadStatus::completed) {
    if (sounds.enabled && sounds.on_complete) core_.emit(event::PlaySound{"complete"});
    core_.emit(event::Completed{std::move(*item)});
  } else {
    core_.emit(event::Failed{std::move(*item)});  // a threat: no sound
  }
}

void detail::CoreMembers::update_keep_awake() {
  std::lock_guard awake(keep_awake_mutex_);
  bool running = false;
  {
    std::lock_guard lock(state_mutex_);
    running = !state_.jobs.empty();
  }
  keep_awake_->set(running);
}

}  // namespace nuvex::core::manager::core
