#include <vector>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "nuvex-core/manager/capture/hub_model.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/zip_entry_view.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "nuvex-video/tools/tool_status.hpp"

// Adding downloads beside the add windows' own families (app/commands/add/): the video decision,
// torrents, ZIP entries, model files, media jobs and the video tools. The model files' commands
// are built; of the others, not in this build, each reads its arguments and refuses (those whose
// answer's record exists name it).
namespace nuvex::app::commands {

namespace {

using core::manager::core::ZipEntryView;
using core::store::DownloadItem;

struct ZipEntryArgs {
  std::string id;
  std::uint64_t index = 0;
};
constexpr auto json_record(std::type_identity<ZipEntryArgs>) {
  using A = ZipEntryArgs;
  return json::record<A>("ZipEntryArgs", json::field("id", &A::id), json::field<json::UsizeCodec>("index", &A::index));
}

struct ExtractZipFileArgs {
  std::string id;
  std::uint64_t index = 0;
  std::string dir;
};
constexpr auto json_record(std::type_identity<ExtractZipFileArgs>) {
  using A = ExtractZipFileArgs;
  return json::record<A>("ExtractZipFileArgs", json::field("id", &A::id),
                         json::field<json::UsizeCodec>("index", &A::index), json::field("dir", &A::dir));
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
    unavailable<IdArgs, std::vector<ZipEntryView>>("zip_contents"),
    unavailable<ExtractZipFileArgs>("extract_zip_file"),
    unavailable<ZipEntryArgs>("cancel_zip_file"),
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
