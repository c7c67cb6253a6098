/*
 * Maps download items to and from the downloads table. Saving seals the secrets in the addresses
 * and the request, turns the nested values into JSON text and upserts the row by id; loading
 * reverses each step. The free functions work on a connection given by the caller and take no
 * lock, while the Store methods lock first and then call them. One column list serves both
 * directions, so its order ties together the SELECT, the reads and the binds.
 */
#include <array>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/store/detail/row_helpers.hpp"
#include "nuvex-core/store/protected_members.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-core/store/url_password.hpp"

namespace nuvex::core::store {
namespace {

// Indexed by the enumerator's value, so the order must match `DownloadStatus`: paused is 5 and
// entry 5 is "paused". The names are also the stored form, so changing one makes existing rows
// load as idle.
constexpr std::array<std::string_view, 9> kStatusNames{"idle",     "queued",     "connecting", "downloading", "retrying",
                                                       "paused",   "processing", "completed",  "failed"};

// The order sets the numbers used below: reads count from 0 and binds from 1, so `size` is read as
// column 6 and bound as ?7. A new column also needs a placeholder and an entry in the update part
// of the upsert.
constexpr const char* kColumns =
    "id, kind, url, final_url, file_name, save_dir, size, downloaded, status, error, "
    "category, queue_id, description, referer, added_at, last_try_at, finished_at, resumable, connections, "
    "speed_limit, checksum, trashed, position, mirrors, grabber_project, request, resume, media";

// SQLite integers are signed 64-bit, so the bit pattern is stored: 2^64-1 goes in as -1, and the
// cast on loading brings back 2^64-1.
std::optional<std::int64_t> bits(const std::optional<std::uint64_t>& v) {
  if (!v) return std::nullopt;
  return static_cast<std::int64_t>(*v);
}

// Keeps three states apart: unknown is NULL, true is 1 and false is 0.
std::optional<std::int64_t> flag(const std::optional<bool>& v) {
  if (!v) return std::nullopt;
  return *v ? 1 : 0;
}

// A nullable JSON column: NULL or text that does not read as T gives none.
template <typename T, typename Read>
sqlite::Result<std::optional<T>> optional_json_column(const sqlite::Statement& row, int column, Read read) {
  auto text = row.optional_text(column);
  if (!text) return std::unexpected(text.error());
  if (!*text) return std::optional<T>{};
  auto parsed = read(**text);
  if (!parsed) return std::optional<T>{};
  return std::optional<T>(std::move(*parsed));
}

// A column of the wrong type or out of range fails the whole row, which `load_rows` then logs and
// skips. Unreadable JSON and unknown status names cost only their own field.
sqlite::Result<DownloadItem> read_download_row(const sqlite::Statement& row,
                                               const platform::DataProtection& protection) {
  DownloadItem d;
// Evaluates `expr` once, then either returns its error from the enclosing function or moves the
// value into `target`. Neither argument may name a caller's variable `v`, since the macro's own
// `v` would hide it.
#define NUVEX_TAKE(expr, target)                        \
  do {                                                  \
    auto v = (expr);                                    \
    if (!v) return std::unexpected(std::move(v).error()); \
    target = std::move(*v);                             \
  } while (false)
  NUVEX_TAKE(row.text(0), d.id);
  std::string kind;
  NUVEX_TAKE(row.text(1), kind);
  d.kind = engine::records::DownloadKind::from_str(kind);
  NUVEX_TAKE(row.text(2), d.url);
  NUVEX_TAKE(row.optional_text(3), d.final_url);
  NUVEX_TAKE(row.text(4), d.file_name);
  std::string save_dir;
  NUVEX_TAKE(row.text(5), save_dir);
  d.save_dir = save_dir;
  std::optional<std::int64_t> size;
  NUVEX_TAKE(row.optional_int64(6), size);
  if (size) d.size = static_cast<std::uint64_t>(*size);
  NUVEX_TAKE(row.u64_bits(7), d.downloaded);
  std::string status;
  NUVEX_TAKE(row.text(8), status);
  d.status = status_from_str(status);
  // `status_from_str` cannot report a miss, so the name is turned back and compared. A stored
  // "archived" becomes idle, whose name differs, and is logged; a stored "idle" matches and is
  // not.
  if (status_name(d.status) != status) {
    log::warn("nuvex_core::db", "a download's stored status is unknown; it loads as idle", {{"id", d.id}, {"status", status}});
  }
  NUVEX_TAKE(row.optional_text(9), d.error);
  NUVEX_TAKE(row.text(10), d.category);
  NUVEX_TAKE(row.optional_text(11), d.queue_id);
  NUVEX_TAKE(row.text(12), d.description);
  NUVEX_TAKE(row.optional_text(13), d.referer);
  NUVEX_TAKE(row.int64(14), d.added_at);
  NUVEX_TAKE(row.optional_int64(15), d.last_try_at);
  NUVEX_TAKE(row.optional_int64(16), d.finished_at);
  NUVEX_TAKE(row.optional_flag(17), d.resumable);
  std::int64_t connections = 0;
  NUVEX_TAKE(row.int64(18), connections);
  // The member is 8 bits wide. Without this check a stored 256 would be cast to 0 and a stored -1
  // to 255.
  if (connections < 0 || connections > 255) {
    return std::unexpected(StoreError{StoreError::IntegerOutOfRange{18, connections}});
  }
  d.connections = static_cast<std::uint8_t>(connections);
  NUVEX_TAKE(row.u64_bits(19), d.speed_limit);
  NUVEX_TAKE(row.optional_text(20), d.checksum);
  NUVEX_TAKE(row.flag(21), d.trashed);
  NUVEX_TAKE(row.int64(22), d.position);
  NUVEX_TAKE(detail::json_column(row, 23, std::vector<std::string>{}), d.mirrors);
  NUVEX_TAKE(row.optional_text(24), d.grabber_project);
  auto any_json = [](const std::string& text) { return json::parse(text); };
  NUVEX_TAKE(optional_json_column<json::Value>(row, 25, any_json), d.request);
  // The secrets are opened only once the values that hold them are read: the request here, then
  // the address, the final address and the mirrors, which are replaced in place.
  if (d.request) unprotect_request(*d.request, protection);
  d.url = unprotect_url_password(d.url, protection);
  if (d.final_url) d.final_url = unprotect_url_password(*d.final_url, protection);
  for (std::string& mirror : d.mirrors) mirror = unprotect_url_password(mirror, protection);
  NUVEX_TAKE(optional_json_column<json::Value>(row, 26, any_json), d.resume);
  NUVEX_TAKE((optional_json_column<video::records::MediaInfo>(
                 row, 27, [](const std::string& text) { return json::read_text<video::records::MediaInfo>(text); })),
             d.media);
#undef NUVEX_TAKE
  return d;
}

}  // namespace

// There is no bounds check, so `status` must be one of the nine enumerators; a number cast to the
// type from elsewhere has to be checked first.
std::string_view status_name(DownloadStatus status) { return kStatusNames[static_cast<std::size_t>(status)]; }

// The match is exact, including case: "paused" gives paused, "Paused" gives idle.
DownloadStatus status_from_str(std::string_view name) {
  for (std::size_t i = 0; i < kStatusNames.size(); ++i) {
    if (kStatusNames[i] == name) return static_cast<DownloadStatus>(i);
  }
  return DownloadStatus::idle;
}

// Takes no lock and opens no transaction; the caller provides both as needed. Sealing and
// conversion come first, so a failure there returns before anything is written. On an existing id
// every column but `added_at` is replaced, so the item keeps the time of its first insert, and an
// empty optional overwrites the old value with NULL.
Result<void> upsert_download_row(sqlite::Database& db, const platform::DataProtection& protection,
                                 const DownloadItem& item) {
  auto save_dir = detail::folder_text(item.save_dir, "the save folder");
  if (!save_dir) return std::unexpected(save_dir.error());
  // A login in an address is kept with its password sealed, as the request's secrets are.
  auto url = protect_url_password(item.url, protection);
  if (!url) return std::unexpected(url.error());
  std::optional<std::string> final_url;
  if (item.final_url) {
    auto sealed = protect_url_password(*item.final_url, protection);
    if (!sealed) return std::unexpected(sealed.error());
    final_url = std::move(*sealed);
  }
  // The sealed mirrors go into a new list, so the caller's item keeps its readable addresses.
  std::vector<std::string> sealed_mirrors;
  for (const std::string& mirror : item.mirrors) {
    auto sealed = protect_url_password(mirror, protection);
    if (!sealed) return std::unexpected(sealed.error());
    sealed_mirrors.push_back(std::move(*sealed));
  }
  auto mirrors = json::write_text(sealed_mirrors);
  if (!mirrors) return std::unexpected(StoreError{StoreError::InvalidValue{mirrors.error().message()}});
  std::optional<std::string> request;
  if (item.request) {
    // `protect_request` changes its argument in place, so it is given a copy and the item in
    // memory stays usable.
    json::Value sealed = *item.request;
    if (auto r = protect_request(sealed, protection); !r) return r;
    request = json::to_text(sealed);
  }
  std::optional<std::string> resume;
  if (item.resume) resume = json::to_text(*item.resume);
  std::optional<std::string> media;
  if (item.media) {
    auto text = json::write_text(*item.media);
    if (!text) return std::unexpected(StoreError{StoreError::InvalidValue{text.error().message()}});
    media = std::move(*text);
  }

  // Never destroyed: a Core task still checkpointing as the process ends may write a row after the
  // statics have gone.
  static const std::string& kUpsertSql = *new std::string(std::string("INSERT INTO downloads(") + kColumns +
                         ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,"
                         "?23,?24,?25,?26,?27,?28) "
                         "ON CONFLICT(id) DO UPDATE SET kind=excluded.kind, url=excluded.url, "
                         "final_url=excluded.final_url, file_name=excluded.file_name, save_dir=excluded.save_dir, "
                         "size=excluded.size, downloaded=excluded.downloaded, status=excluded.status, "
                         "error=excluded.error, category=excluded.category, queue_id=excluded.queue_id, "
                         "description=excluded.description, referer=excluded.referer, "
                         "last_try_at=excluded.last_try_at, finished_at=excluded.finished_at, "
                         "resumable=excluded.resumable, connections=excluded.connections, "
                         "speed_limit=excluded.speed_limit, checksum=excluded.checksum, trashed=excluded.trashed, "
                         "position=excluded.position, mirrors=excluded.mirrors, "
                         "grabber_project=excluded.grabber_project, request=excluded.request, "
                         "resume=excluded.resume, media=excluded.media");
  // Compiled once per connection: a batch of new items writes thousands of rows in one go.
  auto stmt = db.prepare_cached(kUpsertSql);
  if (!stmt) return std::unexpected(stmt.error());
  auto& s = **stmt;
  // The list is built in full before the loop starts, so every bind runs and the first failure in
  // order is returned. The numbers follow `kColumns`.
  for (auto r : {s.bind(1, item.id), s.bind(2, item.kind.name()), s.bind(3, *url), s.bind(4, final_url),
                 s.bind(5, item.file_name), s.bind(6, *save_dir), s.bind(7, bits(item.size)),
                 s.bind(8, static_cast<std::int64_t>(item.downloaded)), s.bind(9, status_name(item.status)),
                 s.bind(10, item.error), s.bind(11, item.category), s.bind(12, item.queue_id),
                 s.bind(13, item.description), s.bind(14, item.referer), s.bind(15, item.added_at),
                 s.bind(16, item.last_try_at), s.bind(17, item.finished_at), s.bind(18, flag(item.resumable)),
                 s.bind(19, std::int64_t{item.connections}), s.bind(20, static_cast<std::int64_t>(item.speed_limit)),
                 s.bind(21, item.checksum), s.bind(22, std::int64_t{item.trashed ? 1 : 0}),
                 s.bind(23, item.position), s.bind(24, *mirrors), s.bind(25, item.grabber_project),
                 s.bind(26, request), s.bind(27, resume), s.bind(28, media)}) {
    if (!r) return r;
  }
  // The outcome is kept before the reset, so it is the run's own result that the caller gets.
  auto ran = s.run();
  (void)s.reset();  // the statement holds nothing between rows
  return ran;
}

// The lock is taken before sealing starts and held until the row is written. The single statement
// needs no explicit transaction.
Result<void> Store::upsert_download(const DownloadItem& item) {
  auto locked = lock();
  return upsert_download_row(locked.db(), *protection_, item);
}

// All or nothing: an item that fails returns before the commit, so items already written in this
// call are not committed either. With an empty list the transaction is begun and committed without
// a write.
Result<void> upsert_download_rows(sqlite::Database& db, const platform::DataProtection& protection,
                                  const std::vector<DownloadItem>& items) {
  auto tx = sqlite::Transaction::begin(db);
  if (!tx) return std::unexpected(tx.error());
  for (const auto& item : items) {
    if (auto r = upsert_download_row(db, protection, item); !r) return r;
  }
  return tx->commit();
}

// Locks once for the whole batch, so other users of the lock cannot get in between two items.
Result<void> Store::upsert_downloads(const std::vector<DownloadItem>& items) {
  auto locked = lock();
  return upsert_download_rows(locked.db(), *protection_, items);
}

// Deleting an id that has no row succeeds, as a DELETE that matches nothing is not an error in
// SQLite.
Result<void> delete_download_row(sqlite::Database& db, std::string_view id) {
  auto stmt = db.prepare("DELETE FROM downloads WHERE id=?1");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto b = stmt->bind(1, id); !b) return b;
  return stmt->run();
}

Result<void> Store::delete_download(std::string_view id) {
  auto locked = lock();
  return delete_download_row(locked.db(), id);
}

// Items added at the same time are ordered by `position`, and `rowid` settles what is still equal,
// so the order is the same on each load. The lock stays held until the last row is read because
// the statement steps on the shared connection.
Result<std::vector<DownloadItem>> Store::load_downloads() {
  auto locked = lock();
  auto stmt = locked.db().prepare(std::string("SELECT ") + kColumns + " FROM downloads ORDER BY added_at, position, rowid");
  if (!stmt) return std::unexpected(stmt.error());
  return detail::load_rows<DownloadItem>(
      *stmt, "downloads", [&](const sqlite::Statement& row) { return read_download_row(row, *protection_); });
}

}  // namespace nuvex::core::store
