#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"

// Queues, schedules and categories. Their Core operations come with their own work; until then
// each reads its arguments and refuses.
namespace nuvex::app::commands {

namespace {

struct AssignToQueueArgs {
  std::vector<std::string> ids;
  std::optional<std::string> queue_id;
};
constexpr auto json_record(std::type_identity<AssignToQueueArgs>) {
  using A = AssignToQueueArgs;
  return json::record<A>("AssignToQueueArgs", json::field("ids", &A::ids), json::field("queueId", &A::queue_id));
}

struct MoveToFolderArgs {
  std::vector<std::string> ids;
  std::string dir;
};
constexpr auto json_record(std::type_identity<MoveToFolderArgs>) {
  using A = MoveToFolderArgs;
  return json::record<A>("MoveToFolderArgs", json::field("ids", &A::ids), json::field("dir", &A::dir));
}

struct MoveInQueueArgs {
  std::vector<std::string> ids;
  std::int64_t delta = 0;
};
constexpr auto json_record(std::type_identity<MoveInQueueArgs>) {
  using A = MoveInQueueArgs;
  return json::record<A>("MoveInQueueArgs", json::field("ids", &A::ids), json::field("delta", &A::delta));
}

struct QueueArgs {
  json::Value queue;
};
constexpr auto json_record(std::type_identity<QueueArgs>) {
  return json::record<QueueArgs>("QueueArgs", json::field<ObjectCodec>("queue", &QueueArgs::queue));
}

struct CategoryArgs {
  json::Value category;
};
constexpr auto json_record(std::type_identity<CategoryArgs>) {
  return json::record<CategoryArgs>("CategoryArgs", json::field<ObjectCodec>("category", &CategoryArgs::category));
}

constexpr CommandDescriptor kCommands[] = {
    unavailable<AssignToQueueArgs>("assign_to_queue"),
    unavailable<MoveToFolderArgs>("move_to_folder"),
    unavailable<MoveInQueueArgs>("move_in_queue"),
    unavailable<QueueArgs>("upsert_queue"),
    unavailable<IdArgs>("delete_queue"),
    unavailable<IdArgs>("start_queue"),
    unavailable<IdArgs>("stop_queue"),
    unavailable("next_schedule_runs"),
    unavailable("cancel_post_action"),
    unavailable<CategoryArgs>("upsert_category"),
    unavailable<IdArgs>("delete_category"),
};

}  // namespace

std::span<const CommandDescriptor> queue_commands() { return kCommands; }

}  // namespace nuvex::app::commands
