#include <cstdint>
#include <optional>
#include <string>

#include "app/commands/add/add_args.hpp"
#include "app/commands/add/add_families.hpp"
#include "app/commands/families/common_args.hpp"
#include "nuvex-core/capture/pending_video.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/store/record_json.hpp"

// Pending video requests and the detected streams of a page: each takes the Core, reads its
// arguments, makes one Core call and answers once.
namespace nuvex::app::commands::add {

namespace {

using nuvex::core::capture::PendingVideo;
using core::store::DownloadItem;

Handled<std::optional<PendingVideo>> get_video(CommandContext& c, const IdArgs& a) { return c.core->get_video(a.id); }

// A new request for the page address exactly as it came: no title, streams, choice or context.
Handled<PendingVideo> open_video_url(CommandContext& c, const UrlArgs& a) {
  return c.core->open_video_url(a.url, std::nullopt, {}, std::nullopt, std::nullopt);
}

// The number of downloads made; the items reach the pages as events.
Handled<std::uint64_t> confirm_video(CommandContext& c, const VideoDecisionCall& a) {
  auto added = c.core->confirm_video(a.decision);
  if (!added) return std::unexpected(std::move(added.error()));
  return static_cast<std::uint64_t>(added->size());
}

Handled<NoValue> cancel_video(CommandContext& c, const IdArgs& a) {
  c.core->cancel_video(a.id);
  return NoValue{};
}

// The stream as a download of its own, started now (no queue); "nothing added" or the adding's
// error.
Handled<DownloadItem> add_stream(CommandContext& c, const StreamCall& a) { return c.core->add_stream(a.args); }

constexpr CommandDescriptor kVideoCommands[] = {
    command<&get_video>("get_video", Runs::async),
    command<&open_video_url>("open_video_url", Runs::async),
    command<&confirm_video>("confirm_video", Runs::async),
    command<&cancel_video>("cancel_video", Runs::async),
    command<&add_stream>("add_stream", Runs::async),
};

}  // namespace

std::span<const CommandDescriptor> video_commands() { return kVideoCommands; }

}  // namespace nuvex::app::commands::add
