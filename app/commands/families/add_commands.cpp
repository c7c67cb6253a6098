#include <filesystem>
#include <string>
#include <vector>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "app/commands/families/torrent_file.hpp"
#include "nuvex-core/manager/capture/hub_model.hpp"
#include "nuvex-core/manager/capture/torrent_addition.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/tool_updates.hpp"
#include "nuvex-core/manager/core/zip_entry_view.hpp"
#include "nuvex-core/manager/peek/peek_error.hpp"
#include "nuvex-core/manager/core/media_inspect.hpp"
#include "nuvex-core/media/jobs/media_start.hpp"
#include "nuvex-core/media/records/media_request.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "nuvex-engine/records/torrent_source.hpp"
#include "nuvex-torrent/metainfo/torrent_info.hpp"
#include "nuvex-video/media/probe/media_file.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "nuvex-video/tools/tool_status.hpp"

// Adding downloads beside the add windows' own families (app/commands/add/): the video decision,
// torrents, ZIP entries, model files, media jobs and the video tools.
namespace nuvex::app::commands {

namespace {

using core::manager::core::ZipEntryView;
using core::store::DownloadItem;

struct ZipEntryArgs {
  std::string id;
  std::uint32_t index = 0;
};
constexpr auto json_record(std::type_identity<ZipEntryArgs>) {
  using A = ZipEntryArgs;
  return json::record<A>("ZipEntryArgs", json::field("id", &A::id), json::field("index", &A::index));
}

struct ExtractZipFileArgs {
  std::string id;
  std::uint32_t index = 0;
  std::string dir;
};
constexpr auto json_record(std::type_identity<ExtractZipFileArgs>) {
  using A = ExtractZipFileArgs;
  return json::record<A>("ExtractZipFileArgs", json::field("id", &A::id), json::field("index", &A::index),
                         json::field("dir", &A::dir));
}

// The archive peek's failures reach the page as their texts alone.
std::string peek_failure(core::manager::peek::PeekError error) {
  return std::string(core::manager::peek::peek_error_text(error));
}

// The listing is read from the server unless the capture keeps one.
Handled<std::vector<ZipEntryView>> zip_contents(CommandContext& c, const IdArgs& a) {
  auto views = c.core->zip_contents(a.id);
  if (!views) return std::unexpected(peek_failure(views.error()));
  return std::move(*views);
}

// The saved file's path; a path that is not UTF-8 cannot be answered (the file stays saved).
Handled<std::filesystem::path> extract_zip_file(CommandContext& c, const ExtractZipFileArgs& a) {
  auto saved = c.core->extract_zip_file(a.id, a.index, a.dir);
  if (!saved) return std::unexpected(peek_failure(saved.error()));
  return std::move(*saved);
}

Handled<NoValue> cancel_zip_file(CommandContext& c, const ZipEntryArgs& a) {
  c.core->cancel_zip_file(a.id, a.index);
  return NoValue{};
}

using core::manager::capture::TorrentAddition;
using engine::records::TorrentSource;
using torrent::TorrentInfo;

struct SourceArgs {
  TorrentSource source;
};
constexpr auto json_record(std::type_identity<SourceArgs>) {
  return json::record<SourceArgs>("SourceArgs", json::field("source", &SourceArgs::source));
}

struct AddTorrentCall {
  TorrentAddition args;
};
constexpr auto json_record(std::type_identity<AddTorrentCall>) {
  return json::record<AddTorrentCall>("AddTorrentCall", json::field("args", &AddTorrentCall::args));
}

// The file's bytes as a file source, read on the blocking pool.
Handled<TorrentSource> read_torrent_file(CommandContext& c, const PathArgs& a) {
  auto bytes = c.app.blocking_pool().run([path = a.path] { return read_torrent_file_bytes(path); });
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (!*bytes) return std::unexpected(std::move(bytes->error()));
  return TorrentSource(engine::records::torrent_source::File{std::move(**bytes)});
}

Handled<TorrentInfo> inspect_torrent(CommandContext& c, const SourceArgs& a) {
  auto info = c.core->inspect_torrent(a.source);
  if (!info) return std::unexpected(std::move(info.error()));
  return std::move(*info);
}

Handled<DownloadItem> add_torrent(CommandContext& c, const AddTorrentCall& a) {
  auto added = c.core->add_torrent(a.args);
  if (!added) return std::unexpected(std::move(added.error()));
  return std::move(*added);
}

struct PathsArgs {
  std::vector<std::string> paths;
};
constexpr auto json_record(std::type_identity<PathsArgs>) {
  return json::record<PathsArgs>("PathsArgs", json::field("paths", &PathsArgs::paths));
}

using core::manager::capture::AddModel;
using core::manager::capture::HfContext;
using core::manager::capture::HfPresence;
using core::manager::capture::HfPresentArgs;

struct HfPresentCall {
  HfPresentArgs args;
};
constexpr auto json_record(std::type_identity<HfPresentCall>) {
  return json::record<HfPresentCall>("HfPresentCall", json::field("args", &HfPresentCall::args));
}

struct HfAddCall {
  AddModel args;
};
constexpr auto json_record(std::type_identity<HfAddCall>) {
  return json::record<HfAddCall>("HfAddCall", json::field("args", &HfAddCall::args));
}

Handled<HfContext> hf_context(CommandContext& c, const NoArgs&) { return c.core->hf_context(); }

// The files' metadata is read on the blocking pool.
Handled<HfPresence> hf_present(CommandContext& c, const HfPresentCall& a) {
  auto presence = c.app.blocking_pool().run([core = c.core, args = a.args] { return core->hf_present(args); });
  if (!presence) return std::unexpected(std::move(presence.error()));
  return std::move(*presence);
}

// The number of downloads added; the items reach the pages as events.
Handled<std::uint64_t> hf_add(CommandContext& c, const HfAddCall& a) {
  auto added = c.core->hf_add(a.args);
  if (!added) return std::unexpected(std::move(added.error()));
  return static_cast<std::uint64_t>(*added);
}

namespace mc = core::manager::core;

// The page's context from the pending video request of that address (cookies, user agent, the
// page as referrer); none pending: an empty context. Then the probe, its choices rebuilt.
Handled<json::Value> probe_video(CommandContext& c, const UrlArgs& a) {
  video::records::RequestContext context = c.core->video_request_context(a.url);
  auto probe = c.app.blocking_pool().run([core = c.core, url = a.url, context] { return core->probe_video(url, context); });
  if (!probe) return std::unexpected(std::move(probe.error()));
  if (!*probe) return std::unexpected(std::move(probe->error()));
  return c.core->refresh_probe_choices(std::move(**probe));
}

// The status, or null when it cannot be written (a path that is not UTF-8). The tools run on the
// blocking pool.
Handled<std::optional<video::tools::ToolsStatus>> tool_status(CommandContext& c, const NoArgs&) {
  auto status = c.app.blocking_pool().run([core = c.core] { return mc::tool_status(*core); });
  if (!status) return std::unexpected(std::move(status.error()));
  if (!status->to_value()) return std::optional<video::tools::ToolsStatus>();
  return std::optional(std::move(*status));
}

// The set-up run, then the status it read; its failure text, or the writer's.
Handled<video::tools::ToolsStatus> ensure_tools(CommandContext& c, const NoArgs&) {
  auto ready = c.app.blocking_pool().run([core = c.core] { return mc::ensure_tools(*core); });
  if (!ready) return std::unexpected(std::move(ready.error()));
  if (!*ready) return std::unexpected(std::move(ready->error()));
  if (auto written = (*ready)->to_value(); !written) return std::unexpected(written.error().message());
  return std::move(**ready);
}

// One record per path, in their order; a file's failure is its record's problem. The probes run
// on the blocking pool.
Handled<std::vector<video::media::MediaFile>> media_inspect(CommandContext& c, const PathsArgs& a) {
  std::vector<std::filesystem::path> paths(a.paths.begin(), a.paths.end());
  auto files = c.app.blocking_pool().run(
      [core = c.core, paths = std::move(paths)] { return core::manager::core::media_inspect(*core, paths); });
  if (!files) return std::unexpected(std::move(files.error()));
  return std::move(*files);
}

struct MediaStartArgs {
  core::media::MediaRequest request;
};
constexpr auto json_record(std::type_identity<MediaStartArgs>) {
  return json::record<MediaStartArgs>("MediaStartArgs", json::field("request", &MediaStartArgs::request));
}

// The new jobs, already announced and started; "no files" or "the size limit is too small".
Handled<std::vector<core::media::MediaJob>> media_start(CommandContext& c, const MediaStartArgs& a) {
  return core::media::media_start(c.core, a.request);
}

constexpr CommandDescriptor kAddCommands[] = {
    command<&zip_contents>("zip_contents", Runs::async),
    command<&extract_zip_file>("extract_zip_file", Runs::async),
    command<&cancel_zip_file>("cancel_zip_file", Runs::async),
    command<&probe_video>("probe_video", Runs::async),
    command<&inspect_torrent>("inspect_torrent", Runs::async),
    command<&read_torrent_file>("read_torrent_file", Runs::async, false),
    command<&add_torrent>("add_torrent", Runs::async),
    command<&hf_context>("hf_context", Runs::async),
    command<&hf_present>("hf_present", Runs::async),
    command<&hf_add>("hf_add", Runs::async),
    command<&media_inspect>("media_inspect", Runs::async),
    command<&media_start>("media_start", Runs::async),
    command<&tool_status>("tool_status", Runs::async),
    command<&ensure_tools>("ensure_tools", Runs::async),
};

}  // namespace

std::span<const CommandDescriptor> add_commands() { return kAddCommands; }

}  // namespace nuvex::app::commands
