#include <string>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/capture/server_given_name.hpp"
#include "nuvex-core/manager/capture/capture_tasks.hpp"
#include "nuvex-core/manager/capture/detail/entry_exists.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/pending_additions.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/jobs/probe_link.hpp"
#include "nuvex-core/manager/placement/category_choice.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/naming/mime_extension.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::core {

namespace {

namespace capture_rules = nuvex::core::capture;

// The name an answer gives the capture, when it gives one: the server's (or the fallback, when
// the server only repeats an address) for a addition without a name, else the name with the type's
// extension when it has none.
std::optional<std::string> answered_name(const capture::CaptureEntry& entry, const jobs::ProbeFacts& facts) {
  const capture_rules::PendingCapture& capture = entry.capture;
  if (!entry.addition.file_name && !facts.file_name.empty()) {
    if (!entry.fallback_name ||
        capture_rules::is_server_given_name({facts.final_url, facts.file_name, facts.content_type}, capture.url)) {
      return engine::naming::sanitize_file_name(facts.file_name);
    }
    return *entry.fallback_name;
  }
  return engine::naming::add_extension_for_mime(capture.file_name, facts.content_type);
}

const store::Category* category_by_id(const std::vector<store::Category>& categories, std::string_view id) {
  for (const store::Category& category : categories) {
    if (category.id == id) return &category;
  }
  return nullptr;
}

}  // namespace

void capture_probe_task(std::shared_ptr<Core> core, std::string id) {
  capture::NewDownload addition;
  const bool held = detail::members(*core).pending_->change_capture(
      id, [&](const capture::CaptureEntry& entry) { addition = entry.addition; });
  if (!held) return;  // confirmed or cancelled before its probe began
  const settings::Settings snapshot = core->settings();
  std::optional<std::string> name;
  if (addition.file_name) name = engine::naming::sanitize_file_name(*addition.file_name);
  const capture::ProbeOutcome outcome =
      jobs::probe_link(*core->engine(), capture::link_record(addition, name), snapshot,
                       jobs::ProbeOptions{.deadline = core->capture_probe_limit(), .clock = &core->clock()});
  core->apply_capture_probe(id, outcome, snapshot);
}

void start_capture_probe(const std::shared_ptr<Core>& core, std::string id) {
  auto task = concurrency::spawn_detached("nuvex-cap-probe", kLogTarget,
                                          [core, id]() mutable { capture_probe_task(std::move(core), std::move(id)); });
  if (!task) log::error(kLogTarget, "capture probe not started", {{"capture", id}, {"error", task.error().message}});
}

void Core::apply_capture_probe(std::string_view id, const capture::ProbeOutcome& outcome,
                               const settings::Settings& settings) {
  capture_rules::PendingCapture updated;
  const std::vector<store::Category> known_categories = categories();
  const bool held = m_->pending_->change_capture(id, [&](capture::CaptureEntry& entry) {
    capture_rules::PendingCapture& capture = entry.capture;
    capture.probing = false;
    if (!outcome) {
      capture.probe_error = outcome.error().message;
      capture.needs_auth = outcome.error().needs_credentials;
    } else {
      const jobs::ProbeFacts& facts = *outcome;
      if (auto name = answered_name(entry, facts)) {
        capture.file_name = std::move(*name);
        std::string category = placement::pick_category(known_categories, capture.file_name);
        if (category != capture.category) {
          capture.save_dir = placement::category_save_dir(category_by_id(known_categories, category),
                                                          settings.downloads.default_dir,
                                                          settings.downloads.use_category_folders);
          capture.category = std::move(category);
        }
      }
      if (facts.total) capture.size = facts.total;
      capture.mime = facts.content_type;
      capture.final_url = facts.final_url;
      capture.resumable = facts.accepts_ranges;
    }
    capture.exists = capture::detail::entry_exists(capture.save_dir / capture.file_name);
    updated = capture;
  });
  if (!held) return;  // confirmed or cancelled meanwhile
  emit(event::CaptureUpdated{std::move(updated)});
}

}  // namespace nuvex::core::manager::core
