#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"

// Items: starting, pausing, deleting, restoring and editing downloads, their details, and opening
// their files; extracting a finished ZIP item. Their Core operations come with their own work;
// until then each reads its arguments and refuses.
namespace nuvex::app::commands {

namespace {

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

constexpr CommandDescriptor kCommands[] = {
    unavailable<IdsArgs>("start_items"),
    unavailable<IdsArgs>("pause_items"),
    unavailable("pause_all"),
    unavailable("resume_all"),
    unavailable<DeleteItemsArgs>("delete_items"),
    unavailable<IdsArgs>("restore_items"),
    unavailable("empty_trash"),
    unavailable("remove_completed"),
    unavailable<IdArgs>("redownload"),
    unavailable<UpdateItemArgs>("update_item"),
    unavailable<IdArgs>("item_details"),
    unavailable<IdArgs>("open_item"),
    unavailable<IdArgs>("reveal_item"),
    unavailable<PathArgs>("open_file"),
    unavailable<PathArgs>("reveal_path"),
    unavailable<RequestArgs>("open_tools"),
    unavailable<IdArgs>("extract_item"),
};

}  // namespace

std::span<const CommandDescriptor> item_commands() { return kCommands; }

}  // namespace nuvex::app::commands
