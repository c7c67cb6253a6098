#include <optional>
#include <utility>

#include "app/commands/add/add_args.hpp"
#include "app/commands/add/add_families.hpp"
#include "app/commands/add/typed_address.hpp"
#include "app/commands/families/common_args.hpp"
#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/manager/capture/capture_decision.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/store/record_json.hpp"

// add_url and the capture window ("Download file"): each takes the Core, reads its arguments, makes
// one Core call and answers once. The capture flow itself (sorting, probing, the decision) is the
// Core's.
namespace nuvex::app::commands::add {

namespace {

using nuvex::core::capture::CaptureSource;
using nuvex::core::capture::PendingCapture;
using core::store::DownloadItem;

// The typed address, trimmed and checked, with its name, referrer and credentials alone; the
// capture flow probes it and holds it for the capture window.
Handled<PendingCapture> add_url(CommandContext& c, const AddUrlCall& a) {
  auto download = typed_download(a.args);
  if (!download) return std::unexpected(std::move(download.error()));
  return c.core->add_url(std::move(*download), CaptureSource::manual);
}

Handled<std::optional<PendingCapture>> get_capture(CommandContext& c, const IdArgs& a) {
  return c.core->get_capture(a.id);
}

Handled<NoValue> reprobe_capture(CommandContext& c, const ReprobeCall& a) {
  c.core->reprobe_capture(a.id, a.username, a.password);
  return NoValue{};
}

// "capture expired" when no capture has the id, "nothing added", or the adding's error.
Handled<DownloadItem> confirm_capture(CommandContext& c, const CaptureDecisionCall& a) {
  return c.core->confirm_capture(a.decision);
}

Handled<NoValue> cancel_capture(CommandContext& c, const IdArgs& a) {
  c.core->cancel_capture(a.id);
  return NoValue{};
}

constexpr CommandDescriptor kCaptureCommands[] = {
    command<&add_url>("add_url", Runs::async),
    command<&get_capture>("get_capture", Runs::async),
    command<&reprobe_capture>("reprobe_capture", Runs::async),
    command<&confirm_capture>("confirm_capture", Runs::async),
    command<&cancel_capture>("cancel_capture", Runs::async),
};

}  // namespace

std::span<const CommandDescriptor> capture_commands() { return kCaptureCommands; }

}  // namespace nuvex::app::commands::add
