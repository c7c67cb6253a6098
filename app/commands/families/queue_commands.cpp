#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "nuvex-core/store/record_json.hpp"

// Queues, schedules and categories: each body calls one Core operation and answers the list
// after it, or null. `move_to_folder` hands its whole work to the blocking pool; a queue's edit or
// removal re-arms the wake timers.
namespace nuvex::app::commands {

namespace {

using core::store::Category;
using core::store::Queue;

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
  Queue queue;
};
constexpr auto json_record(std::type_identity<QueueArgs>) {
  return json::record<QueueArgs>("QueueArgs", json::field("queue", &QueueArgs::queue));
}

struct CategoryArgs {
  Category category;
};
constexpr auto json_record(std::type_identity<CategoryArgs>) {
  return json::record<CategoryArgs>("CategoryArgs", json::field("category", &CategoryArgs::category));
}

Handled<NoValue> assign_to_queue(CommandContext& c, const AssignToQueueArgs& a) {
  c.core->assign_to_queue(a.ids, a.queue_id);
  return NoValue{};
}

// [moved, kept]; the task only waits while the blocking pool moves the files.
Handled<std::vector<std::uint64_t>> move_to_folder(CommandContext& c, const MoveToFolderArgs& a) {
  auto counts = c.app.blocking_pool().run(
      [core = c.core, ids = a.ids, dir = std::filesystem::path(a.dir)] { return core->move_to_folder(ids, dir); });
  if (!counts) return std::unexpected(std::move(counts.error()));
  return std::vector<std::uint64_t>{counts->first, counts->second};
}

Handled<NoValue> move_in_queue(CommandContext& c, const MoveInQueueArgs& a) {
  c.core->move_in_queue(a.ids, a.delta);
  return NoValue{};
}

// The wake timers follow an edited or removed schedule at once.
Handled<std::vector<Queue>> upsert_queue(CommandContext& c, const QueueArgs& a) {
  auto queues = c.core->upsert_queue(a.queue);
  c.core->arm_wake_timers();
  return queues;
}

Handled<std::vector<Queue>> delete_queue(CommandContext& c, const IdArgs& a) {
  auto queues = c.core->delete_queue(a.id);
  if (!queues) return std::unexpected(std::move(queues.error().message));
  c.core->arm_wake_timers();
  return std::move(*queues);
}

// Each queue's id with its next start ("%Y-%m-%d %H:%M") or null, in list order.
Handled<std::vector<std::pair<std::string, std::optional<std::string>>>> next_schedule_runs(CommandContext& c,
                                                                                           const NoArgs&) {
  return c.core->next_schedule_runs();
}

// Whether the system lets this program set wake timers: the scheduler sheet says when a schedule's
// "Wake the computer to start" cannot wake it.
Handled<bool> wake_timers_allowed(CommandContext& c, const NoArgs&) { return c.core->wake_timers_allowed(); }

// Whether a power countdown was waiting (it is ended).
Handled<bool> cancel_post_action(CommandContext& c, const NoArgs&) { return c.core->cancel_post_action(); }

Handled<NoValue> start_queue(CommandContext& c, const IdArgs& a) {
  c.core->start_queue(a.id);
  return NoValue{};
}

Handled<NoValue> stop_queue(CommandContext& c, const IdArgs& a) {
  c.core->stop_queue(a.id);
  return NoValue{};
}

Handled<std::vector<Category>> upsert_category(CommandContext& c, const CategoryArgs& a) {
  auto categories = c.core->upsert_category(a.category);
  if (!categories) return std::unexpected(std::move(categories.error().message));
  return std::move(*categories);
}

Handled<std::vector<Category>> delete_category(CommandContext& c, const IdArgs& a) {
  auto categories = c.core->delete_category(a.id);
  if (!categories) return std::unexpected(std::move(categories.error().message));
  return std::move(*categories);
}

constexpr CommandDescriptor kQueueCommands[] = {
    command<&assign_to_queue>("assign_to_queue", Runs::async),
    command<&move_to_folder>("move_to_folder", Runs::async),
    command<&move_in_queue>("move_in_queue", Runs::async),
    command<&upsert_queue>("upsert_queue", Runs::async),
    command<&delete_queue>("delete_queue", Runs::async),
    command<&start_queue>("start_queue", Runs::async),
    command<&stop_queue>("stop_queue", Runs::async),
    command<&next_schedule_runs>("next_schedule_runs", Runs::async),
    command<&wake_timers_allowed>("wake_timers_allowed", Runs::async),
    command<&cancel_post_action>("cancel_post_action", Runs::async),
    command<&upsert_category>("upsert_category", Runs::async),
    command<&delete_category>("delete_category", Runs::async),
};

}  // namespace

std::span<const CommandDescriptor> queue_commands() { return kQueueCommands; }

}  // namespace nuvex::app::commands
