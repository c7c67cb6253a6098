#include <filesystem>
#include <string>
#include <vector>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "nuvex-core/manager/capture/hub_model.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/zip_entry_view.hpp"
#include "nuvex-core/manager/peek/peek_error.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "nuvex-video/tools/tool_status.hpp"

// Adding downloads beside the add windows' own families (app/commands/add/): the video decision,
// torrents, ZIP entries, model files, media jobs and the video tools. The ZIP entries' and the
// model files' commands are built; of the others, not in this build, each reads its arguments and
// refuses (those whose answer's record exists name it).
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

struct SourceArgs {
  json::Value source;
};
constexpr auto json_record(std::type_identity<SourceArgs>) {
  return json::record<SourceArgs>("SourceArgs", json::field<ObjectCodec>("source", &SourceArgs::source));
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

constexpr CommandDescriptor kAddCommands[] = {
    command<&zip_contents>("zip_contents", Runs::async),
    command<&extract_zip_file>("extract_zip_file", Runs::async),
    command<&cancel_zip_file>("cancel_zip_file", Runs::async),
    unavailable<UrlArgs>("probe_video"),
    unavailable<DecisionArgs>("confirm_video"),
    unavailable<SourceArgs>("inspect_torrent"),
    unavailable<PathArgs>("read_torrent_file"),
    unavailable<ObjectArgs, DownloadItem>("add_torrent"),
    command<&hf_context>("hf_context", Runs::async),
    command<&hf_present>("hf_present", Runs::async),
    command<&hf_add>("hf_add", Runs::async),
    unavailable<PathsArgs>("media_inspect"),
    unavailable<RequestArgs>("media_start"),
    unavailable<NoArgs, video::tools::ToolsStatus>("tool_status"),
    unavailable<NoArgs, video::tools::ToolsStatus>("ensure_tools"),
};

}  // namespace

std::span<const CommandDescriptor> add_commands() { return kAddCommands; }

}  // namespace nuvex::app::commands
