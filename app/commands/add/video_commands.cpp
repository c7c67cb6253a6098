#include <cstdint>
#include <optional>

#include "app/commands/add/add_args.hpp"
#include "app/commands/add/add_families.hpp"
#include "app/commands/families/common_args.hpp"
#include "nuvex-core/manager/core/pending_video.hpp"
#include "nuvex-core/store/record_json.hpp"

// Pending video requests and the detected streams of a page: each reads its arguments, makes one
// Core call and answers once. confirm_video comes with the video confirmation.
namespace nuvex::app::commands::add {

namespace {

using core::manager::core::PendingVideo;
using core::store::DownloadItem;

constexpr CommandDescriptor kCommands[] = {
    unavailable<IdArgs, std::optional<PendingVideo>>("get_video"),
    unavailable<UrlArgs, PendingVideo>("open_video_url"),
    unavailable<IdArgs>("cancel_video"),
    unavailable<StreamCall, DownloadItem>("add_stream"),
};

}  // namespace

std::span<const CommandDescriptor> video_commands() { return kCommands; }

}  // namespace nuvex::app::commands::add
