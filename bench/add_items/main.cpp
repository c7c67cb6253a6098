// bench-add-items [downloads] [rounds]: Core::add_items of `downloads` (10,000 by default) new downloads in
// one call (mode later) over a Core in a temporary data folder, each round in a fresh folder. For
// each round it prints the wall time of the call, the time of the same items' store write alone
// (Store::upsert_downloads into a fresh store) and of a bare prepared INSERT of the same rows in one
// transaction on a raw connection; then the medians and the ratio store write / bare insert.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-core/store/store.hpp"

namespace {

using namespace nuvex;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Fractions of a millisecond are kept, and the steady clock is not moved by changes to the system
// time.
double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The count must not be negative, because the cast for reserve would turn it into a huge size.
std::vector<core::manager::capture::NewDownload> make_downloads(int count) {
  std::vector<core::manager::capture::NewDownload> downloads;
  downloads.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    core::manager::capture::NewDownload download;
    // The index makes each address distinct, and the endings cycle by three: 0 gives .tar.gz, 1
    // gives .mp4, 2 gives .pdf and 3 gives .tar.gz again.
    download.url = "https://files.example.test/releases/v" + std::to_string(i) + "/archive-" + std::to_string(i) +
               (i % 3 == 0 ? ".tar.gz" : i % 3 == 1 ? ".mp4" : ".pdf");
    download.referer = "https://example.test/page/" + std::to_string(i);
    download.description = "benchmark item";
    downloads.push_back(std::move(download));
  }
  return downloads;
}

// The same rows through one prepared statement in one transaction: texts and numbers only, no
// sealing of secrets and no JSON writing beyond the request text made beforehand.
double bare_insert(const fs::path& db_path, const std::vector<core::store::DownloadItem>& items) {
  sqlite3* db = nullptr;
  if (sqlite3_open(db_path.c_str(), &db) != SQLITE_OK) return -1;
  std::vector<std::string> requests;
  requests.reserve(items.size());
  // Made before the clock starts, so the JSON writing is not counted. An item without a request
  // gets the text "null".
  for (const auto& item : items) requests.push_back(item.request ? json::to_text(*item.request) : "null");
  // The downloads table must exist already. Columns with a fixed value here, such as status and
  // mirrors, are literals, so the placeholders run from 1 to 12 with gaps between their columns; a
  // new bound column has to keep the bind calls below in step.
  const char* sql =
      "INSERT INTO downloads(id, kind, url, file_name, save_dir, downloaded, status, category, description, referer, "
      "added_at, connections, speed_limit, trashed, position, mirrors, request) "
      "VALUES (?1,?2,?3,?4,?5,0,'idle',?6,?7,?8,?9,?10,0,0,?11,'[]',?12)";
  const auto start = Clock::now();
  // Without the explicit transaction SQLite would commit each row by itself, and the time would
  // mostly measure commits.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  // Prepared once and reused for all rows, so parsing the SQL is paid for a single time.
  sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    const std::string dir = item.save_dir.string();
    sqlite3_bind_text(stmt, 1, item.id.c_str(), -1, SQLITE_TRANSIENT);
    // SQLITE_TRANSIENT makes SQLite copy the text during the call. That is needed here, because
    // the temporary string is gone before the statement is stepped.
    sqlite3_bind_text(stmt, 2, std::string(item.kind.name()).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 3, item.url.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 4, item.file_name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 5, dir.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 6, item.category.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 7, item.description.c_str(), -1, SQLITE_TRANSIENT);
    // A missing referer is stored as an empty text, not as NULL.
    sqlite3_bind_text(stmt, 8, item.referer.value_or("").c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 9, item.added_at);
    sqlite3_bind_int64(stmt, 10, item.connections);
    sqlite3_bind_int64(stmt, 11, item.position);
    sqlite3_bind_text(stmt, 12, requests[i].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    // A stepped statement must be reset before it can be bound again. Reset keeps the old
    // bindings, but each row overwrites all twelve.
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  // Read after COMMIT, so the cost of making the rows durable is included, and before the close,
  // which is not.
  const double ms = ms_since(start);
  // Comes after the finalize: sqlite3_close refuses to close a connection that still has a
  // prepared statement.
  sqlite3_close(db);
  return ms;
}

// Sorts its own copy, so the caller's list keeps its order. It needs at least one value, and for
// an even count it takes the upper middle one: 1, 2, 3, 4 gives index 2, which is 3.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  // A writable array, because mkdtemp replaces the six X characters in place.
  char pattern[] = "/tmp/vandu-bench-add-items-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path dir = pattern;
  auto key = platform::KeyFileProtection::open(dir / "key");
  if (!key) return 1;
  // Shared, so the core and both stores of every round seal with the same key, which is made once
  // outside the timings.
  auto protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
  std::vector<double> calls, writes, bares;
  for (int r = 0; r < rounds; ++r) {
    // A folder of its own keeps rows from earlier rounds out of this round's databases.
    const fs::path round = dir / ("round-" + std::to_string(r));
    core::manager::core::CoreOptions options;
    options.data_dir = round / "data";
    options.download_dir = core::settings::fixed_download_dir(round / "downloads");
    options.protection = protection;
    auto core = core::manager::core::start_core(std::move(options));
    if (!core) {
      std::fprintf(stderr, "%s\n", core.error().c_str());
      return 1;
    }
    // Built before the clock starts, so only the call itself is timed.
    auto downloads = make_downloads(count);
    auto start = Clock::now();
    auto items = (*core)->add_items(std::move(downloads), core::manager::capture::start_mode::Later{});
    const double call = ms_since(start);
    if (!items) {
      std::fprintf(stderr, "add_items: %s\n", items.error().c_str());
      return 1;
    }
    // Releases the core before the two comparison timings, so they do not run beside it.
    core->reset();

    fs::create_directories(round / "write");
    // Opening the new database also happens before the clock starts; only the upsert is measured.
    auto store = core::store::Store::open(round / "write" / "nuvex.db", protection);
    if (!store) return 1;
    start = Clock::now();
    if (!store->upsert_downloads(*items)) return 1;
    const double write = ms_since(start);

    fs::create_directories(round / "bare");
    // The store is opened only to create the database with its tables. The temporary is destroyed
    // at the end of this condition, so it is closed before the raw connection opens the same file.
    if (!core::store::Store::open(round / "bare" / "nuvex.db", protection)) return 1;
    const double bare = bare_insert(round / "bare" / "nuvex.db", *items);
    std::printf("round %d: add_items %.1f ms, store write %.1f ms, bare insert %.1f ms\n", r + 1, call, write, bare);
    calls.push_back(call);
    writes.push_back(write);
    bares.push_back(bare);
  }
  // The ratio divides the two medians and is not a median of per-round ratios: medians of 300 ms
  // and 100 ms print as 3.00.
  std::printf("%d downloads: add_items median %.1f ms; store write %.1f ms = %.2f x the bare insert (%.1f ms)\n", count,
              median(calls), median(writes), median(writes) / median(bares), median(bares));
  fs::remove_all(dir);
  return 0;
}
