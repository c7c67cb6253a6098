#include <cstdint>
#include <optional>

#include "app/commands/add/add_args.hpp"
#include "app/commands/add/add_families.hpp"
#include "app/commands/families/common_args.hpp"
#include "nuvex-core/manager/core/pending_capture.hpp"
#include "nuvex-core/store/record_json.hpp"

// add_url and the capture window ("Download file"): each reads its arguments, makes one Core call
// and answers once.
namespace nuvex::app::commands::add {

namespace {

using core::manager::core::PendingCapture;
using core::store::DownloadItem;

constexpr CommandDescriptor kCommands[] = {
    unavailable<AddUrlCall, PendingCapture>("add_url"),
    unavailable<IdArgs, std::optional<PendingCapture>>("get_capture"),
    unavailable<ReprobeCall>("reprobe_capture"),
    unavailable<CaptureDecisionCall, DownloadItem>("confirm_capture"),
    unavailable<IdArgs>("cancel_capture"),
};

}  // namespace

std::span<const CommandDescriptor> capture_commands() { return kCommands; }

}  // namespace nuvex::app::commands::add
