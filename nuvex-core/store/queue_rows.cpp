#include "nuvex-core/store/detail/row_helpers.hpp"
#include "nuvex-core/store/store.hpp"

namespace nuvex::core::store {
namespace {

sqlite::Result<Queue> read_queue(const sqlite::Statement& row) {
  Queue q;
  auto id = row.text(0);
  if (!id) return std::unexpected(id.error());
  q.id = std::move(*id);
  auto name = row.text(1);
  if (!name) return std::unexpected(name.error());
  q.name = std::move(*name);
  auto max_concurrent = row.u32(2);
  if (!max_concurrent) return std::unexpected(max_concurrent.error());
  q.max_concurrent = *max_concurrent;
  auto speed_limit = row.u64_bits(3);
  if (!speed_limit) return std::unexpected(speed_limit.error());
  q.speed_limit = *speed_limit;
  auto position = row.int64(4);
  if (!position) return std::unexpected(position.error());
  q.position = *position;
  auto builtin = row.flag(5);
  if (!builtin) return std::unexpected(builtin.error());
  q.builtin = *builtin;
  auto schedule = detail::json_column(row, 6, Schedule{});
  if (!schedule) return std::unexpected(schedule.error());
  q.schedule = std::move(*schedule);
  auto running = row.flag(7);
  if (!running) return std::unexpected(running.error());
  q.running = *running;
  return q;
}

}  // namespace

Result<std::vector<Queue>> Store::load_queues() {
  auto locked = lock();
  auto stmt = locked.db().prepare(
      "SELECT id, name, max_concurrent, speed_limit, position, builtin, schedule, running "
      "FROM queues ORDER BY position");
  if (!stmt) return std::unexpected(stmt.error());
  return detail::load_rows<Queue>(*stmt, "queues", read_queue);
}

Result<void> Store::upsert_queue(const Queue& queue) {
  auto schedule = json::write_text(queue.schedule);
  if (!schedule) return std::unexpected(StoreError{StoreError::InvalidValue{schedule.error().message()}});
  auto locked = lock();
  auto stmt = locked.db().prepare(
      "INSERT INTO queues(id, name, max_concurrent, speed_limit, position, builtin, schedule, running) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
      "ON CONFLICT(id) DO UPDATE SET name=excluded.name, max_concurrent=excluded.max_concurrent, "
      "speed_limit=excluded.speed_limit, position=excluded.position, schedule=excluded.schedule, "
      "running=excluded.running");
  if (!stmt) return std::unexpected(stmt.error());
  for (auto r : {stmt->bind(1, queue.id), stmt->bind(2, queue.name),
                 stmt->bind(3, std::int64_t{queue.max_concurrent}),
                 stmt->bind(4, static_cast<std::int64_t>(queue.speed_limit)), stmt->bind(5, queue.position),
                 stmt->bind(6, std::int64_t{queue.builtin ? 1 : 0}), stmt->bind(7, *schedule),
                 stmt->bind(8, std::int64_t{queue.running ? 1 : 0})}) {
    if (!r) return r;
  }
  return stmt->run();
}

Result<void> Store::delete_queue(std::string_view id) {
  auto locked = lock();
  return detail::update_then_delete(locked.db(), "UPDATE downloads SET queue_id=NULL WHERE queue_id=?1",
                                    "DELETE FROM queues WHERE id=?1 AND builtin=0", id);
}

}  // namespace nuvex::core::store
