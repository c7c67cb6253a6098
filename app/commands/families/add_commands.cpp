#include <vector>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "nuvex-video/tools/tool_status.hpp"
#include "nuvex-core/manager/core/zip_entry.hpp"
#include "nuvex-core/store/record_json.hpp"

// Adding downloads beside the add windows' own families (app/commands/add/): the video decision,
// torrents, ZIP entries, model files, media jobs and the video tools. Not in this build: each
// command reads its arguments and refuses; those whose answer's record exists name it.
namespace nuvex::app::commands {

namespace {

using core::manager::core::ZipEntry;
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

constexpr CommandDescriptor kAddCommands[] = {
    unavailable<IdArgs, std::vector<ZipEntry>>("zip_contents"),
    unavailable<ExtractZipFileArgs>("extract_zip_file"),
    unavailable<ZipEntryArgs>("cancel_zip_file"),
    unavailable<UrlArgs>("probe_video"),
    unavailable<DecisionArgs>("confirm_video"),
    unavailable<SourceArgs>("inspect_torrent"),
    unavailable<PathArgs>("read_torrent_file"),
    unavailable<ObjectArgs, DownloadItem>("add_torrent"),
    unavailable("hf_context"),
    unavailable<ObjectArgs>("hf_present"),
    unavailable<ObjectArgs>("hf_add"),
    unavailable<PathsArgs>("media_inspect"),
    unavailable<RequestArgs>("media_start"),
    unavailable<NoArgs, video::tools::ToolsStatus>("tool_status"),
    unavailable<NoArgs, video::tools::ToolsStatus>("ensure_tools"),
};

}  // namespace

std::span<const CommandDescriptor> add_commands() { return kAddCommands; }

}  // namespace nuvex::app::commands
