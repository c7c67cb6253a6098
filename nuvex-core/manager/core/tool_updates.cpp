/*
 * Installs, updates and reads the external video tools for the Core, handing its shutdown token to
 * the installs, the update and the status read so that the exit can end them. Installs also obey
 * the caller's token and publish their progress as events. After a successful install the tools
 * check runs, so the Core takes up what is now there.
 */
#include "nuvex-core/manager/core/tool_updates.hpp"

#include <memory>
#include <utility>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::core::manager::core {

namespace {

// Lower case without punctuation: "ytdlp".
std::string event_tool_name(video::tools::ToolKind kind) {
  std::string name;
  // Only hyphens are dropped, so "yt-dlp" becomes "ytdlp"; the letters' case stays as tool_name
  // gives it.
  for (const char c : video::tools::tool_name(kind))
    if (c != '-') name.push_back(c);
  return name;
}

// Stops when the caller's token or the shutdown's does.
class EitherStop {
 public:
  EitherStop(std::stop_token caller, std::stop_token shutdown)
      : on_caller_(std::move(caller), Request{&either_}), on_shutdown_(std::move(shutdown), Request{&either_}) {}
  // The token hears the caller and the shutdown only while this object lives, so the object must
  // stay in scope for the whole call that uses the token.
  std::stop_token token() const { return either_.get_token(); }

 private:
  struct Request {
    std::stop_source* source;
    void operator()() const { source->request_stop(); }
  };
  // Must stay declared before the two callbacks: they hold its address, and a callback runs during
  // its own construction if its token is already stopped. Being first, the source is also
  // destroyed last.
  std::stop_source either_;
  std::stop_callback<Request> on_caller_;
  std::stop_callback<Request> on_shutdown_;
};

}  // namespace

video::tools::ToolProgressSink tool_progress_event(const Core& core) {
  // The const is cast away because the sink keeps a shared handle through which it emits later,
  // possibly after this call has returned.
  return [core = std::const_pointer_cast<Core>(core.shared_from_this())](const video::tools::ToolProgress& report) {
    core->emit(CoreEvent(event::ToolsProgress{event_tool_name(report.tool), report.downloaded, report.total}));
  };
}

std::expected<video::tools::ToolsStatus, std::string> ensure_tools(Core& core, std::stop_token stop) {
  detail::CoreMembers& m = detail::members(core);
  const EitherStop either(std::move(stop), m.tools_stop_.get_token());
  auto status = m.video_tools()->install_video_tool(tool_progress_event(core), either.token());
  if (!status) return std::unexpected(status.error().message());
  m.refresh_tools();
  return std::move(*status);
}

std::expected<video::tools::ToolUpdate, std::string> update_ytdlp(Core& core) {
  detail::CoreMembers& m = detail::members(core);
  // There is no caller's token here, so only the shutdown can stop the update.
  auto update = m.video_tools()->update_ytdlp(m.tools_stop_.get_token());
  if (!update) return std::unexpected(update.error().message());
  return std::move(*update);
}

std::expected<void, std::string> ensure_ffmpeg(Core& core, std::stop_token stop) {
  detail::CoreMembers& m = detail::members(core);
  const auto& tools = m.video_tools();
  // When ffmpeg is there already, the tools check is skipped as well.
  if (tools->ffmpeg_available()) return {};
  // Either the caller's cancel or the shutdown ends the install.
  const EitherStop either(std::move(stop), m.tools_stop_.get_token());
  if (auto installed = tools->install_ffmpeg_when_missing(tool_progress_event(core), either.token()); !installed) {
    return std::unexpected(installed.error().message());
  }
  m.refresh_tools();
  return {};
}

video::tools::ToolsStatus tool_status(const Core& core) {
  const detail::CoreMembers& m = detail::members(core);
  return m.video_tools()->status(m.tools_stop_.get_token());
}

void refresh_tools(Core& core) { detail::members(core).refresh_tools(); }

}  // namespace nuvex::core::manager::core
