/*
 * Checks how the store writes, loads and deletes settings, categories, queues and grabber
 * projects. The tests reach the database from two sides: through the fixture's open store, and
 * through a RawDb on the same path that plants cells, adds triggers or reads the stored form back.
 * Several rules recur: a builtin row keeps its mark and survives deletion, a delete moves the
 * downloads that named the row, and a row that cannot be read is skipped by a load but stays in
 * its table. Expected error and log texts are spelled out in full, so a change of wording in the
 * store has to be made here too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/store/store.hpp"
#include "support/store_fixture.hpp"

namespace nuvex::core::store {
namespace {

using test::RawDb;

class Rows : public test::OpenStoreTest {
 protected:
  // Inserts with plain SQL, which lets a download name a category or queue that has no row. The
  // arguments are pasted into the statement, so they must not contain a single quote.
  void add_download(const std::string& id, const std::string& category, const std::string& queue) {
    RawDb raw(path);
    raw.exec("INSERT INTO downloads(id, kind, url, file_name, save_dir, status, category, queue_id, added_at, connections) "
             "VALUES ('" + id + "', 'http', 'http://h/', 'f', '/tmp', 'idle', '" + category + "', '" + queue + "', 0, 1)");
  }
  std::string file_bytes() {
    // In WAL mode recent rows may still be in the side file. The checkpoint moves them into the
    // main file; without it, a search of the bytes could miss a text merely because it had not
    // arrived there yet.
    store->checkpoint();
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(Rows, SettingsKeepOneRowPerKey) {
  // A key with no row is a success that holds no value, not an error.
  EXPECT_EQ(store->get_setting("settings").value(), std::nullopt);
  ASSERT_TRUE(store->put_setting("settings", "{\"a\":1}"));
  ASSERT_TRUE(store->put_setting("settings", "{\"a\":2}"));
  EXPECT_EQ(store->get_setting("settings").value(), "{\"a\":2}");
  RawDb raw(path);
  EXPECT_EQ(raw.column("SELECT count(*) FROM settings"), std::vector<std::string>{"1"});
}

// What get_setting gives for a stored cell: the text, or the error for a cell that is not text or
// not UTF-8 (the decoder's description of the first bad sequence, then the column).
struct SettingCell {
  const char* sql_value;
  const char* outcome;
};
void PrintTo(const SettingCell& c, std::ostream* os) { *os << c.sql_value; }

class SettingCells : public Rows, public ::testing::WithParamInterface<SettingCell> {};

TEST_P(SettingCells, ReadAsTextOrTheColumnError) {
  {
    RawDb raw(path);
    // The case supplies a whole SQL expression, so it goes in without quotes.
    raw.exec(std::string("INSERT INTO settings VALUES ('settings', ") + GetParam().sql_value + ")");
  }
  auto value = store->get_setting("settings");
  EXPECT_EQ(value ? "ok " + value->value_or("<none>") : value.error().message(), GetParam().outcome);
}

// CAST relabels the bytes as text without checking them. In 41C3, C3 at index 1 starts a pair that
// never ends, hence "incomplete". In E228A1, 28 cannot follow E2, so one byte is bad; in F0908041
// three bytes fit before 41 breaks the sequence. EDA080 would be a surrogate, C080 is an overlong
// form, and E0 cannot be followed by 80, so these fail at their first byte. The last number in
// each message is the column.
INSTANTIATE_TEST_SUITE_P(
    Cells, SettingCells,
    ::testing::Values(
        SettingCell{"'{\"a\":1}'", "ok {\"a\":1}"}, SettingCell{"'caf\u00e9'", "ok caf\u00e9"},
        SettingCell{"X'7B7D'", "Invalid column type Blob at index: 0, name: value"},
        SettingCell{"CAST(X'FF' AS TEXT)", "invalid utf-8 sequence of 1 bytes from index 0 at index 0"},
        SettingCell{"CAST(X'41C3' AS TEXT)", "incomplete utf-8 byte sequence from index 1 at index 0"},
        SettingCell{"CAST(X'E282' AS TEXT)", "incomplete utf-8 byte sequence from index 0 at index 0"},
        SettingCell{"CAST(X'E228A1' AS TEXT)", "invalid utf-8 sequence of 1 bytes from index 0 at index 0"},
        SettingCell{"CAST(X'F0908041' AS TEXT)", "invalid utf-8 sequence of 3 bytes from index 0 at index 0"},
        SettingCell{"CAST(X'EDA080' AS TEXT)", "invalid utf-8 sequence of 1 bytes from index 0 at index 0"},
        SettingCell{"CAST(X'C080' AS TEXT)", "invalid utf-8 sequence of 1 bytes from index 0 at index 0"},
        SettingCell{"CAST(X'6162E080' AS TEXT)", "invalid utf-8 sequence of 1 bytes from index 2 at index 0"}));

TEST_F(Rows, CategoryUpsertKeepsBuiltinAndRoundTrips) {
  Category video{"video", "Video", "film", {"mp4", "mkv"}, std::filesystem::path("/data/v\xC3\xA9"), true, 2};
  Category other{"other", "Other", "file", {}, std::nullopt, true, 9};
  // The category with the higher position goes in first, so the load order checked below cannot
  // come from the order of insertion.
  ASSERT_TRUE(store->upsert_category(other));
  ASSERT_TRUE(store->upsert_category(video));
  Category renamed = video;
  // The second upsert tries to clear the mark while changing the name and position; just the
  // latter two may take effect.
  renamed.builtin = false;
  renamed.name = "Films";
  renamed.position = 1;
  ASSERT_TRUE(store->upsert_category(renamed));
  auto loaded = store->load_categories();
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->size(), 2u);
  renamed.builtin = true;  // kept from the first insert
  EXPECT_EQ((*loaded)[0], renamed);
  EXPECT_EQ((*loaded)[1], other);  // empty list and no folder read back as such
  RawDb raw(path);
  EXPECT_EQ(raw.column("SELECT extensions FROM categories WHERE id='other'"), std::vector<std::string>{"[]"});
}

TEST_F(Rows, FolderNameThatIsNotUtf8IsRefused) {
  // Neither 0xFF nor 0xFE can occur in UTF-8, so this folder has no text form to store, and the
  // refusal must leave no row behind.
  Category c{"x", "X", "i", {}, std::filesystem::path("/data/\xff\xfe"), false, 0};
  auto r = store->upsert_category(c);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().message().find("not valid UTF-8"), std::string::npos);
  EXPECT_TRUE(store->load_categories()->empty());
}

TEST_F(Rows, DeletingMovesItemsAndSparesBuiltinRows) {
  ASSERT_TRUE(store->upsert_category({"music", "Music", "m", {}, std::nullopt, true, 0}));
  ASSERT_TRUE(store->upsert_category({"docs", "Docs", "d", {}, std::nullopt, false, 1}));
  Queue main{"main", "Main", 3, 0, 0, true, {}, false};
  Queue night{"night", "Night", 1, 100, 1, false, {}, false};
  ASSERT_TRUE(store->upsert_queue(main));
  ASSERT_TRUE(store->upsert_queue(night));
  add_download("d1", "music", "main");
  add_download("d2", "docs", "night");
  add_download("d3", "gone", "gone");  // names a category and a queue that have no row

  // The builtin category stays, yet its delete succeeds and still moves d1 away. The delete of
  // "gone" matches no category but moves d3 all the same.
  ASSERT_TRUE(store->delete_category("music"));
  ASSERT_TRUE(store->delete_category("docs"));
  ASSERT_TRUE(store->delete_category("gone"));
  ASSERT_TRUE(store->delete_queue("main"));
  ASSERT_TRUE(store->delete_queue("night"));
  ASSERT_TRUE(store->delete_queue("gone"));
  RawDb raw(path);
  // Categories fall back to the text "other", even though no category row of that id exists here,
  // while queues fall back to NULL.
  EXPECT_EQ(raw.column("SELECT category FROM downloads ORDER BY id"),
            (std::vector<std::string>{"other", "other", "other"}));
  EXPECT_EQ(raw.column("SELECT queue_id FROM downloads ORDER BY id"),
            (std::vector<std::string>{"<null>", "<null>", "<null>"}));
  // The builtin rows are what is left; docs and night are deleted.
  EXPECT_EQ(raw.column("SELECT id FROM categories"), std::vector<std::string>{"music"});
  EXPECT_EQ(raw.column("SELECT id FROM queues"), std::vector<std::string>{"main"});
}

// The delete's second statement fails (a test trigger): its first one, which moved the items, is
// rolled back with it.
struct RefusedDelete {
  const char* table;
  // A pointer to member lets one test body run against either delete method.
  Result<void> (Store::*remove)(std::string_view);
  const char* id;
  const char* column;  // the downloads column that the first statement changes
};
void PrintTo(const RefusedDelete& c, std::ostream* os) { *os << c.table; }

class RefusedDeletes : public Rows, public ::testing::WithParamInterface<RefusedDelete> {};

TEST_P(RefusedDeletes, LeaveTheMovedItemsWhereTheyWere) {
  const auto& c = GetParam();
  ASSERT_TRUE(store->upsert_queue({"q", "Q", 1, 0, 0, false, {}, false}));
  ASSERT_TRUE(store->upsert_category({"docs", "Docs", "d", {}, std::nullopt, false, 0}));
  add_download("d1", "docs", "q");
  {
    RawDb raw(path);
    // The trigger stops the DELETE alone. The update before it has already succeeded by then, so
    // it is undone only by rolling back the transaction that holds both.
    raw.exec(std::string("CREATE TRIGGER refuse BEFORE DELETE ON ") + c.table +
             " BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
  }
  auto r = ((*store).*c.remove)(c.id);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "refused by test");
  RawDb raw(path);
  // The id serves twice as the expected value: the download still names it, and its row is still
  // in the table.
  EXPECT_EQ(raw.column(std::string("SELECT ") + c.column + " FROM downloads"), std::vector<std::string>{c.id});
  EXPECT_EQ(raw.column(std::string("SELECT id FROM ") + c.table), std::vector<std::string>{c.id});
}

INSTANTIATE_TEST_SUITE_P(Tables, RefusedDeletes,
                         ::testing::Values(RefusedDelete{"queues", &Store::delete_queue, "q", "queue_id"},
                                           RefusedDelete{"categories", &Store::delete_category, "docs", "category"}),
                         [](const auto& info) { return std::string(info.param.table); });

TEST_F(Rows, QueueRoundTripKeepsBuiltinAndFullRangeSpeed) {
  Schedule s;
  s.enabled = true;
  s.start_time = "22:00";
  s.days = {1, 5};
  s.on_complete = post::Command{"notify-send done"};
  // The speed limit is the largest unsigned 64-bit value, the extreme that a signed SQLite integer
  // cannot hold as a number.
  Queue q{"main", "Main", 3, 0xFFFFFFFFFFFFFFFFull, 0, true, s, true};
  ASSERT_TRUE(store->upsert_queue(q));
  Queue again = q;
  again.builtin = false;
  ASSERT_TRUE(store->upsert_queue(again));
  auto loaded = store->load_queues();
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->size(), 1u);
  // Comparing with the first queue covers two things at once: builtin is still true, and the speed
  // limit came back unchanged.
  EXPECT_EQ(loaded->front(), q);
  RawDb raw(path);
  // The column stores the same 64 bits, which read as -1 when taken as signed.
  EXPECT_EQ(raw.column("SELECT speed_limit FROM queues"), std::vector<std::string>{"-1"});
  // Pins the stored JSON itself: the key names, their order, and null written out for times and
  // dates that are not set.
  EXPECT_EQ(raw.column("SELECT schedule FROM queues"),
            std::vector<std::string>{
                R"({"enabled":true,"startTime":"22:00","stopTime":null,"days":[1,5],"onceDate":null,)"
                R"("retryFailed":false,"onComplete":{"type":"command","value":"notify-send done"},"wake":false})"});
}

struct ScheduleCell {
  const char* text;
  Schedule expected;
};
void PrintTo(const ScheduleCell& c, std::ostream* os) { *os << c.text; }

// Starts from a default schedule and lets the callable change it in place, so each case states
// just what differs from the default.
Schedule with(auto change) {
  Schedule s;
  change(s);
  return s;
}

class ScheduleCells : public Rows, public ::testing::WithParamInterface<ScheduleCell> {};

TEST_P(ScheduleCells, ReadAsTheScheduleOrTheDefault) {
  {
    RawDb raw(path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw.db, "INSERT INTO queues VALUES ('q', 'Q', 1, 0, 0, 0, ?1, 0)", -1, &st, nullptr);
    // Binding the text avoids escaping the quotes in the JSON, and SQLITE_TRANSIENT makes SQLite
    // take its own copy.
    sqlite3_bind_text(st, 1, GetParam().text, -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  }
  auto loaded = store->load_queues();
  ASSERT_TRUE(loaded.has_value());
  // A schedule that cannot be read does not cost the queue its row; it loads with the default
  // schedule.
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_EQ(loaded->front().schedule, GetParam().expected);
}

// A schedule is taken whole or not at all: a command without its value, or "Shutdown" with a
// capital, also discards the valid "wake":true beside it. A wrong type, a repeated key, text after
// the object and the day 300 give the default as well. Unknown keys are ignored, and the order of
// keys inside onComplete does not matter.
INSTANTIATE_TEST_SUITE_P(
    Cells, ScheduleCells,
    ::testing::Values(
        ScheduleCell{"null", {}}, ScheduleCell{"", {}}, ScheduleCell{R"({"days":[300]})", {}},
        ScheduleCell{R"({"enabled":"yes"})", {}}, ScheduleCell{R"({"enabled":true,"enabled":true})", {}},
        ScheduleCell{R"({"enabled":true} x)", {}},
        ScheduleCell{R"({"wake":true})", with([](Schedule& s) { s.wake = true; })},
        ScheduleCell{R"([true,"08:00"])", with([](Schedule& s) {
                       // Array entries fill the fields in the order of the stored JSON, so these
                       // two are enabled and startTime; the fields after them keep their defaults.
                       s.enabled = true;
                       s.start_time = "08:00";
                     })},
        ScheduleCell{R"({"enabled":true,"anything":[1,{"x":null}]})", with([](Schedule& s) { s.enabled = true; })},
        ScheduleCell{R"({"onComplete":{"value":null,"type":"shutdown"}})",
                     with([](Schedule& s) { s.on_complete = post::Shutdown{}; })},
        ScheduleCell{R"({"onComplete":{"type":{"shutdown":null}}})",
                     with([](Schedule& s) { s.on_complete = post::Shutdown{}; })},
        ScheduleCell{R"({"onComplete":["command","run.sh"]})",
                     with([](Schedule& s) { s.on_complete = post::Command{"run.sh"}; })},
        ScheduleCell{R"({"onComplete":{"type":"command"},"wake":true})", {}},
        ScheduleCell{R"({"onComplete":{"type":"Shutdown"},"wake":true})", {}},
        ScheduleCell{R"([false,null,null,[],null,false,{"type":"none"},false,true])", {}}));

// A load's outcome as the ids of its records, in order, or its error.
template <auto Load>
std::vector<std::string> loaded_ids(Store& store) {
  // The load method is a template argument, so each instantiation is an ordinary function that
  // fits the load pointer in UnreadableRows. A failed load becomes a single "error: " entry and
  // shows up as a mismatch in the comparison.
  auto rows = (store.*Load)();
  if (!rows) return {"error: " + rows.error().message()};
  std::vector<std::string> ids;
  for (const auto& row : *rows) ids.push_back(row.id);
  return ids;
}

struct UnreadableRows {
  const char* table;
  const char* insert;  // readable and unreadable rows, in one INSERT
  std::vector<std::string> (*load)(Store&);
  std::vector<std::string> loaded;
  std::vector<std::string> logged;  // one entry per unreadable row
};
void PrintTo(const UnreadableRows& c, std::ostream* os) { *os << c.table; }

class UnreadableRowsTable : public Rows, public ::testing::WithParamInterface<UnreadableRows> {};

TEST_P(UnreadableRowsTable, AreSkippedLoggedAndKept) {
  const auto& c = GetParam();
  {
    RawDb raw(path);
    raw.exec(c.insert);
  }
  // The capture has to be in place before the load runs, since the skipped rows are reported
  // during it.
  log::CapturedLog log;
  EXPECT_EQ(c.load(*store), c.loaded);
  for (const auto& entry : c.logged) EXPECT_TRUE(log.contains(entry)) << entry;
  RawDb raw(path);
  // The table must still hold every row, so a case has to list each inserted row either as loaded
  // or as logged: for queues, 2 + 2 = 4.
  EXPECT_EQ(raw.column(std::string("SELECT count(*) FROM ") + c.table),
            std::vector<std::string>{std::to_string(c.loaded.size() + c.logged.size())});
}

// Indexes in the messages count columns from 0. The value 4294967296 is 2^32, one more than an
// unsigned 32-bit integer holds. 'yes' stays text because it cannot be converted to an integer.
// The docs row has 'x' for its extensions, which is not JSON, and is loaded regardless. Good rows
// stand on both sides of bad ones, so a load that stopped at the first error would be noticed.
INSTANTIATE_TEST_SUITE_P(
    Tables, UnreadableRowsTable,
    ::testing::Values(
        UnreadableRows{"queues",
                       "INSERT INTO queues VALUES ('a', 'A', 1, 0, 0, 0, '{}', 0), ('minus', 'M', -1, 0, 1, 0, '{}', 0),"
                       " ('huge', 'H', 4294967296, 0, 2, 0, '{}', 0), ('c', 'C', 1, 0, 3, 0, '{}', 0)",
                       loaded_ids<&Store::load_queues>,
                       {"a", "c"},
                       {"table=queues id=minus error=\"Integer -1 out of range at index 2\"",
                        "table=queues id=huge error=\"Integer 4294967296 out of range at index 2\""}},
        UnreadableRows{"categories",
                       "INSERT INTO categories VALUES ('music', 'Music', 'm', '[]', NULL, 1, 0),"
                       " ('flag', 'F', 'f', '[]', NULL, 'yes', 1), ('blob', X'42', 'b', '[]', NULL, 0, 2),"
                       " ('bytes', 'B', CAST(X'FF' AS TEXT), '[]', NULL, 0, 3), ('docs', 'Docs', 'd', 'x', NULL, 0, 4)",
                       loaded_ids<&Store::load_categories>,
                       {"music", "docs"},
                       {"table=categories id=flag error=\"Invalid column type Text at index: 5, name: builtin\"",
                        "table=categories id=blob error=\"Invalid column type Blob at index: 1, name: name\"",
                        "table=categories id=bytes error=\"invalid utf-8 sequence of 1 bytes from index 0 at index 2\""}},
        UnreadableRows{"grabber_projects",
                       "INSERT INTO grabber_projects VALUES ('p1', 'P', '{}', '[]', 1, 1),"
                       " ('late', 'L', '{}', '[]', 'soon', 2), ('blob', 'B', X'7B7D', '[]', 3, 3),"
                       " ('p2', 'Q', '{}', '[]', 4, 4)",
                       loaded_ids<&Store::load_grabber_projects>,
                       {"p1", "p2"},
                       {"table=grabber_projects id=late error=\"Invalid column type Text at index: 4, name: created_at\"",
                        "table=grabber_projects id=blob error=\"Invalid column type Blob at index: 2, name: config\""}}),
    [](const auto& info) { return std::string(info.param.table); });

TEST_F(Rows, LoadsFollowPositionAndCreationTime) {
  {
    RawDb raw(path);
    // Rows go in out of order, and -5 shows that a negative position sorts first. For the
    // projects, the last column runs against the expected order (900 for early, 1 for late), so
    // sorting by it instead of the creation time would fail.
    raw.exec("INSERT INTO categories VALUES ('c3', 'C', 'i', '[]', NULL, 0, 30), ('c1', 'C', 'i', '[]', NULL, 0, -5),"
             " ('c2', 'C', 'i', '[]', NULL, 0, 7);"
             "INSERT INTO queues VALUES ('q2', 'Q', 1, 0, 2, 0, '{}', 0), ('q1', 'Q', 1, 0, 1, 0, '{}', 0);"
             "INSERT INTO grabber_projects VALUES ('late', 'L', '{}', '[]', 300, 1), ('early', 'E', '{}', '[]', 100, 900),"
             " ('middle', 'M', '{}', '[]', 200, 5)");
  }
  EXPECT_EQ(loaded_ids<&Store::load_categories>(*store), (std::vector<std::string>{"c1", "c2", "c3"}));
  EXPECT_EQ(loaded_ids<&Store::load_queues>(*store), (std::vector<std::string>{"q1", "q2"}));
  EXPECT_EQ(loaded_ids<&Store::load_grabber_projects>(*store), (std::vector<std::string>{"early", "middle", "late"}));
}

TEST_F(Rows, GrabberProjectKeepsCreationTimeAndSealsItsLogin) {
  auto config = json::parse(R"({"startUrl":"https://site.test/","login":{"user":"ann","password":"hunter2pw","cookies":"sid=SECRETCOOKIE"}})");
  ASSERT_TRUE(config.has_value());
  GrabberProject p{"p1", "Site", *config, json::Value(json::Array{}), 100, 100};
  ASSERT_TRUE(store->upsert_grabber_project(p));
  GrabberProject later = p;
  // The second upsert offers a new creation time, which must be ignored, while its update time of
  // 200 is taken.
  later.created_at = 555;
  later.updated_at = 200;
  ASSERT_TRUE(store->upsert_grabber_project(later));
  auto loaded = store->load_grabber_projects();
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_EQ(loaded->front().created_at, 100);
  EXPECT_EQ(loaded->front().updated_at, 200);
  // The login comes back readable through the store, although the file must not contain it in
  // plain form.
  EXPECT_EQ(loaded->front().config, *config);
  auto bytes = file_bytes();
  EXPECT_EQ(bytes.find("hunter2pw"), std::string::npos);
  EXPECT_EQ(bytes.find("SECRETCOOKIE"), std::string::npos);
  // The address is stored in plain form, so finding it proves that the row did reach the bytes
  // searched above.
  EXPECT_NE(bytes.find("site.test"), std::string::npos);
}

TEST_F(Rows, GrabberColumnsThatAreNotJsonReadAsNull) {
  {
    RawDb raw(path);
    // Both cells are text but not valid JSON. That costs just the value, which reads as null,
    // whereas a blob in the config column makes the load skip the row.
    raw.exec("INSERT INTO grabber_projects VALUES ('p', 'P', 'not json', '[1,', 1, 2)");
  }
  auto loaded = store->load_grabber_projects();
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_TRUE(loaded->front().config.is_null());
  EXPECT_TRUE(loaded->front().results.is_null());
}

TEST_F(Rows, OperationsFromManyThreadsAreSerialised) {
  std::vector<std::jthread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 50; ++i) {
        // The ids combine thread and step, as in q3-17, so no thread deletes a row that another
        // one has just written.
        std::string id = "q" + std::to_string(t) + "-" + std::to_string(i);
        // A failed ASSERT leaves the lambda, ending that thread's loop while the other threads go
        // on.
        ASSERT_TRUE(store->upsert_queue({id, id, 1, 0, i, false, {}, false}));
        ASSERT_TRUE(store->load_queues().has_value());
        ASSERT_TRUE(store->delete_queue(id));
      }
    });
  }
  // Destroying a std::jthread joins it, so all 8 * 50 rounds are over before the final load
  // expects an empty table.
  threads.clear();
  EXPECT_TRUE(store->load_queues()->empty());
}

}  // namespace
}  // namespace nuvex::core::store
