/*
 * Asks a pending capture's link for its name, size and type and writes the answer into the
 * capture. start_capture_probe runs run_capture_probe on a detached thread; that copies the
 * addition out of the table, probes with no lock held and passes the outcome to
 * apply_capture_probe, which updates the entry and emits CaptureUpdated. The capture can be
 * confirmed or cancelled at any moment, so both steps look it up anew by id and end quietly when
 * it is gone.
 */
#include <string>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/capture/server_given_name.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/capture/detail/entry_exists.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/jobs/probe_link.hpp"
#include "nuvex-core/manager/placement/category_choice.hpp"
#include "nuvex-engine/naming/mime_extension.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::capture {

namespace {

namespace capture_rules = nuvex::core::capture;

// The name an answer gives the capture, when it gives one: the server's (or the fallback, when
// the server only repeats an address) for a addition without a name, else the name with the type's
// extension when it has none.
std::optional<std::string> answered_name(const CaptureEntry& entry, const jobs::ProbeFacts& facts) {
  const capture_rules::PendingCapture& capture = entry.capture;
  if (!entry.addition.file_name && !facts.file_name.empty()) {
    if (!entry.fallback_name ||
        capture_rules::is_server_given_name({facts.final_url, facts.file_name, facts.content_type}, capture.url)) {
      return engine::naming::sanitize_file_name(facts.file_name);
    }
    return *entry.fallback_name;
  }
  // Also reached when neither the user nor the server gave a name; the name proposed for the
  // capture is then the one completed.
  return engine::naming::add_extension_for_mime(capture.file_name, facts.content_type);
}

}  // namespace

void CaptureFlow::run_capture_probe(const std::string& id) {
  NewDownload addition;
  // Only reads: the copy is made under the table's lock so that the probe below can run without
  // it.
  const bool held = pending_.change_capture(id, [&](const CaptureEntry& entry) { addition = entry.addition; });
  if (!held) return;  // confirmed or cancelled before its probe began
  // One snapshot serves both the probe and the folder choice, so settings changed during the probe
  // do not mix into its result.
  const settings::Settings snapshot = core_.settings();
  std::optional<std::string> name;
  if (addition.file_name) name = engine::naming::sanitize_file_name(*addition.file_name);
  const ProbeOutcome outcome = jobs::probe_link(*core_.engine(), link_record(addition, name), snapshot,
                                                jobs::ProbeOptions{.deadline = limits_.probe, .clock = &core_.clock()});
  apply_capture_probe(id, outcome, snapshot);
}

void CaptureFlow::start_capture_probe(std::string id) {
  // The task holds the Core, and with it this flow, until the probe is applied.
  auto task = concurrency::spawn_detached("nuvex-cap-probe", core::kLogTarget,
                                          [held = core_.shared_from_this(), id]() mutable {
                                            // Moved out of the closure, which is why the lambda is
                                            // mutable: the hold on the Core ends with this body,
                                            // not when the closure is destroyed.
                                            const std::shared_ptr<core::Core> working = std::move(held);
                                            working->capture().run_capture_probe(id);
                                          });
  if (!task) {
    log::error(core::kLogTarget, "capture probe not started", {{"capture", id}, {"error", task.error().message}});
  }
}

void CaptureFlow::apply_capture_probe(std::string_view id, const ProbeOutcome& outcome,
                                      const settings::Settings& settings) {
  capture_rules::PendingCapture updated;
  // Read before the entry is locked, because the pending additions lock must not be held across a
  // call into the Core.
  const std::vector<store::Category> known_categories = core_.categories();
  const bool held = pending_.change_capture(id, [&](CaptureEntry& entry) {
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
        // The folder follows only a change of category: a new name that again picks "other" leaves
        // save_dir as it was.
        if (category != capture.category) {
          capture.save_dir = folder_among(known_categories, settings, category);
          capture.category = std::move(category);
        }
      }
      // An answer without a total keeps the size already known, while the fields below are
      // overwritten by every answer.
      if (facts.total) capture.size = facts.total;
      capture.mime = facts.content_type;
      capture.final_url = facts.final_url;
      capture.resumable = facts.accepts_ranges;
    }
    // Checked last, once name and folder are settled, and after a failed probe too, then with the
    // name the capture already had.
    capture.exists = detail::entry_exists(capture.save_dir / capture.file_name);
    // Copied under the lock so that the event can be emitted after it is released.
    updated = capture;
  });
  if (!held) return;  // confirmed or cancelled meanwhile
  core_.emit(core::event::CaptureUpdated{std::move(updated)});
}

}  // namespace nuvex::core::manager::capture
