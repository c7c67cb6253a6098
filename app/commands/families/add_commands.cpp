#include <optional>
#include <vector>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "nuvex-core/manager/core/pending_batch.hpp"
#include "nuvex-core/manager/core/pending_capture.hpp"
#include "nuvex-core/manager/core/pending_video.hpp"
#include "nuvex-core/manager/core/zip_entry.hpp"
#include "nuvex-core/store/record_json.hpp"

// Adding downloads: links, captures, batches, videos, streams, torrents, ZIP entries, model files,
// media jobs and the video tools. Not in this build: each command reads its arguments and refuses;
// those whose answer's record exists name it.
namespace nuvex::app::commands {

namespace {

using core::manager::core::PendingBatch;
using core::manager::core::PendingCapture;
using core::manager::core::PendingVideo;
using core::manager::core::ZipEntry;
using core::store::DownloadItem;

struct ReprobeArgs {
  std::string id;
  std::string username;
  std::string password;
};
constexpr auto json_record(std::type_identity<ReprobeArgs>) {
  using A = ReprobeArgs;
  return json::record<A>("ReprobeArgs", json::field("id", &A::id), json::field("username", &A::username),
                         json::field("password", &A::password));
}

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

struct PatternArgs {
  std::string pattern;
};
constexpr auto json_record(std::type_identity<PatternArgs>) {
  return json::record<PatternArgs>("PatternArgs", json::field("pattern", &PatternArgs::pattern));
}

struct TextArgs {
  std::string text;
};
constexpr auto json_record(std::type_identity<TextArgs>) {
  return json::record<TextArgs>("TextArgs", json::field("text", &TextArgs::text));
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

constexpr CommandDescriptor kCommands[] = {
    unavailable<ObjectArgs, PendingCapture>("add_url"),
    unavailable<IdArgs, std::optional<PendingCapture>>("get_capture"),
    unavailable<DecisionArgs, DownloadItem>("confirm_capture"),
    unavailable<IdArgs>("cancel_capture"),
    unavailable<ReprobeArgs>("reprobe_capture"),
    unavailable<IdArgs, std::vector<ZipEntry>>("zip_contents"),
    unavailable<ExtractZipFileArgs>("extract_zip_file"),
    unavailable<ZipEntryArgs>("cancel_zip_file"),
    unavailable<PatternArgs, PendingBatch>("batch_from_pattern"),
    unavailable<TextArgs, PendingBatch>("batch_from_text"),
    unavailable<IdArgs, PendingBatch>("get_batch"),
    unavailable<DecisionArgs>("confirm_batch"),
    unavailable<IdArgs>("cancel_batch"),
    unavailable<IdArgs, PendingVideo>("get_video"),
    unavailable<UrlArgs, PendingVideo>("open_video_url"),
    unavailable<UrlArgs>("probe_video"),
    unavailable<DecisionArgs>("confirm_video"),
    unavailable<IdArgs>("cancel_video"),
    unavailable<ObjectArgs, DownloadItem>("add_stream"),
    unavailable<SourceArgs>("inspect_torrent"),
    unavailable<PathArgs>("read_torrent_file"),
    unavailable<ObjectArgs, DownloadItem>("add_torrent"),
    unavailable("hf_context"),
    unavailable<ObjectArgs>("hf_present"),
    unavailable<ObjectArgs>("hf_add"),
    unavailable<PathsArgs>("media_inspect"),
    unavailable<RequestArgs>("media_start"),
    unavailable("tool_status"),
    unavailable("ensure_tools"),
};

}  // namespace

std::span<const CommandDescriptor> add_commands() { return kCommands; }

}  // namespace nuvex::app::commands
