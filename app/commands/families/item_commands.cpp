#include <filesystem>
#include <optional>
#include <system_error>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/manager/core/item_details.hpp"
#include "nuvex-core/manager/core/item_patch.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "nuvex-core/zipdir/extract_zip_archive.hpp"

// Items: starting, pausing, deleting, restoring and editing downloads, their details, and opening
// or revealing their files and any path. Each body is one Core or opener call; what it decides
// itself is the file's path, what a missing file or folder gives, and which items the bulk
// removals pick; opening the tools window is the window manager's. Extracting a ZIP item hands
// the unpacking to the blocking pool and opens the folder it made.
namespace nuvex::app::commands {

namespace {

namespace fs = std::filesystem;
using core::manager::core::ItemDetails;
using core::store::DownloadItem;
using core::store::DownloadStatus;

constexpr const char* kUnknownItem = "unknown item";
// Both with U+2019 RIGHT SINGLE QUOTATION MARK.
constexpr const char* kFileGone = "The file isn\xE2\x80\x99t there any more";
constexpr const char* kFolderGone = "The folder isn\xE2\x80\x99t there any more";
constexpr const char* kNotFinishedZip = "not a finished ZIP";

struct DeleteItemsArgs {
  std::vector<std::string> ids;
  bool delete_files = false;
  bool permanent = false;
};
constexpr auto json_record(std::type_identity<DeleteItemsArgs>) {
  using A = DeleteItemsArgs;
  return json::record<A>("DeleteItemsArgs", json::field("ids", &A::ids), json::field("deleteFiles", &A::delete_files),
                         json::field("permanent", &A::permanent));
}

struct UpdateItemArgs {
  std::string id;
  json::Value patch;
};
constexpr auto json_record(std::type_identity<UpdateItemArgs>) {
  using A = UpdateItemArgs;
  return json::record<A>("UpdateItemArgs", json::field("id", &A::id), json::field<ObjectCodec>("patch", &A::patch));
}

// The item's file: its folder joined with its name (never the part file).
fs::path item_file(const DownloadItem& item) { return fs::path(item.save_dir) / item.file_name; }

// What the path is now; an unreadable path counts as missing.
fs::file_status status_of(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  return ec ? fs::file_status(fs::file_type::not_found) : status;
}

Handled<NoValue> opened(std::expected<void, std::string> done) {
  if (!done) return std::unexpected(std::move(done.error()));
  return NoValue{};
}

Handled<NoValue> start_items(CommandContext& c, const IdsArgs& a) {
  c.core->start_items(a.ids);
  return NoValue{};
}

Handled<NoValue> pause_items(CommandContext& c, const IdsArgs& a) {
  c.core->pause_items(a.ids);
  return NoValue{};
}

Handled<NoValue> pause_all(CommandContext& c, const NoArgs&) {
  c.core->pause_all();
  return NoValue{};
}

Handled<NoValue> resume_all(CommandContext& c, const NoArgs&) {
  c.core->resume_all();
  return NoValue{};
}

Handled<NoValue> deleted(std::expected<void, std::string> done) {
  if (!done) return std::unexpected(std::move(done.error()));
  return NoValue{};
}

Handled<NoValue> delete_items(CommandContext& c, const DeleteItemsArgs& a) {
  return deleted(c.core->delete_items(a.ids, a.delete_files, a.permanent));
}

// Asked by the delete dialog before it deletes files with the trash in use.
Handled<std::vector<std::string>> items_without_trash(CommandContext& c, const IdsArgs& a) {
  return c.core->items_without_trash(a.ids);
}

Handled<NoValue> restore_items(CommandContext& c, const IdsArgs& a) {
  c.core->restore_items(a.ids);
  return NoValue{};
}

// The trash's items for good, their files kept.
Handled<NoValue> empty_trash(CommandContext& c, const NoArgs&) {
  auto ids = c.core->item_ids_where([](const DownloadItem& item) { return item.trashed; });
  return deleted(c.core->delete_items(ids, false, true));
}

// The completed items outside the trash, their files kept: into the trash when it is in use.
Handled<NoValue> remove_completed(CommandContext& c, const NoArgs&) {
  auto ids = c.core->item_ids_where(
      [](const DownloadItem& item) { return item.status == DownloadStatus::completed && !item.trashed; });
  return deleted(c.core->delete_items(ids, false, false));
}

Handled<NoValue> redownload(CommandContext& c, const IdArgs& a) {
  auto started = c.core->redownload(a.id);  // "unknown item" from the Core
  if (!started) return std::unexpected(std::move(started.error().message));
  return NoValue{};
}

Handled<DownloadItem> update_item(CommandContext& c, const UpdateItemArgs& a) {
  auto patch = core::manager::core::read_item_patch(json::to_text(a.patch));
  if (!patch) return std::unexpected(std::move(patch.error().message));
  auto updated = c.core->update_item(a.id, *patch);
  if (!updated) return std::unexpected(std::move(updated.error().message));
  return std::move(*updated);
}

Handled<std::optional<ItemDetails>> item_details(CommandContext& c, const IdArgs& a) {
  return c.core->item_details(a.id);
}

// Opened without a look first: a missing file is the opener's verdict.
Handled<NoValue> open_item(CommandContext& c, const IdArgs& a) {
  auto item = c.core->item(a.id);
  if (!item) return std::unexpected(kUnknownItem);
  return opened(c.app.opener().open_path(item_file(*item)));
}

// The file selected in its folder; when it is gone, its folder (made again if need be) opened.
Handled<NoValue> reveal_item(CommandContext& c, const IdArgs& a) {
  auto item = c.core->item(a.id);
  if (!item) return std::unexpected(kUnknownItem);
  fs::path file = item_file(*item);
  if (fs::exists(status_of(file))) return opened(c.app.opener().reveal_path(file));
  std::error_code ignored;
  fs::create_directories(item->save_dir, ignored);
  return opened(c.app.opener().open_path(item->save_dir));
}

// Hands the request to the open tools window, or opens one with a route built from it.
Handled<NoValue> open_tools(CommandContext& c, const RequestArgs& a) {
  if (auto opened = c.app.windows().open_tools_window(a.request); !opened) return std::unexpected(opened.error());
  return NoValue{};
}

Handled<NoValue> open_file(CommandContext& c, const PathArgs& a) {
  fs::file_status status = status_of(a.path);
  if (!fs::exists(status) || fs::is_directory(status)) return std::unexpected(kFileGone);
  return opened(c.app.opener().open_path(a.path));
}

// The path selected in its folder; when it is gone, its parent folder opened.
Handled<NoValue> reveal_path(CommandContext& c, const PathArgs& a) {
  fs::path path(a.path);
  if (fs::exists(status_of(path))) return opened(c.app.opener().reveal_path(path));
  fs::path parent = path.parent_path();
  if (parent.empty() || !fs::is_directory(status_of(parent))) return std::unexpected(kFolderGone);
  return opened(c.app.opener().open_path(parent));
}

// The name's last "." (not its first character) followed by exactly "zip", in any case.
bool is_zip_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot != 4) return false;
  std::string_view ext = name.substr(dot + 1);
  auto is = [&](std::size_t i, char c) { return ext[i] == c || ext[i] == c - 'a' + 'A'; };
  return is(0, 'z') && is(1, 'i') && is(2, 'p');
}

// A completed ZIP item unpacked into a new folder beside it (on the blocking pool), then that
// folder opened. Whether the file is still there is the extraction's to find.
Handled<NoValue> extract_item(CommandContext& c, const IdArgs& a) {
  auto item = c.core->item(a.id);
  if (!item) return std::unexpected(kUnknownItem);
  if (item->status != DownloadStatus::completed || !is_zip_name(item->file_name)) {
    return std::unexpected(kNotFinishedZip);
  }
  auto extracted = c.app.blocking_pool().run([zip = item_file(*item)] { return core::zipdir::extract_zip_archive(zip); });
  if (!extracted) return std::unexpected(std::move(extracted.error()));
  if (!*extracted) return std::unexpected(extracted->error().chain());
  return opened(c.app.opener().open_path(**extracted));
}

constexpr CommandDescriptor kItemCommands[] = {
    command<&start_items>("start_items", Runs::async),
    command<&pause_items>("pause_items", Runs::async),
    command<&pause_all>("pause_all", Runs::async),
    command<&resume_all>("resume_all", Runs::async),
    command<&delete_items>("delete_items", Runs::async),
    command<&items_without_trash>("items_without_trash", Runs::async),
    command<&restore_items>("restore_items", Runs::async),
    command<&empty_trash>("empty_trash", Runs::async),
    command<&remove_completed>("remove_completed", Runs::async),
    command<&redownload>("redownload", Runs::async),
    command<&update_item>("update_item", Runs::async),
    command<&item_details>("item_details", Runs::async),
    command<&open_item>("open_item", Runs::async),
    command<&reveal_item>("reveal_item", Runs::async),
    command<&open_file>("open_file", Runs::async, false),
    command<&reveal_path>("reveal_path", Runs::async, false),
    command<&open_tools>("open_tools", Runs::async, false),
    command<&extract_item>("extract_item", Runs::async),
};

}  // namespace

std::span<const CommandDescriptor> item_commands() { return kItemCommands; }

}  // namespace nuvex::app::commands
