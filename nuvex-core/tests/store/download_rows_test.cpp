#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/store/store.hpp"
#include "support/store_fixture.hpp"

namespace nuvex::core::store {
namespace {

using test::RawDb;

DownloadItem sample(const std::string& id, std::int64_t added_at = 1000) {
  DownloadItem d;
  d.id = id;
  d.kind = engine::records::DownloadKind::hls;
  d.url = "https://cdn.test/v.m3u8";
  d.final_url = "https://cdn2.test/v.m3u8";
  d.file_name = "v.mp4";
  d.save_dir = "/home/u/Videos";
  d.size = 0xFFFFFFFFFFFFFFFFull;
  d.downloaded = 12345;
  d.status = DownloadStatus::paused;
  d.error = "Connection lost";
  d.category = "video";
  d.queue_id = "main";
  d.description = "talk";
  d.referer = "https://page.test/";
  d.added_at = added_at;
  d.last_try_at = 2000;
  d.finished_at = std::nullopt;
  d.resumable = true;
  d.connections = 255;
  d.speed_limit = 0x8000000000000000ull;
  d.checksum = "sha256:ab";
  d.trashed = true;
  d.position = -3;
  d.mirrors = {"https://m1.test/v.m3u8"};
  d.grabber_project = "p1";
  d.request = *json::parse(R"({"url":"https://cdn.test/v.m3u8","headers":[["X-A","1"]]})");
  d.resume = json::Value();  // a present JSON null
  video::records::MediaInfo m;
  m.title = "Talk";
  m.duration = 90.0;
  m.playlist_index = 4;
  m.section = video::records::Section{83.0, 100.5};
  d.media = m;
  return d;
}

class DownloadRows : public test::OpenStoreTest {
 protected:
  void set_column(const std::string& id, const std::string& column, const std::string& sql_value) {
    RawDb raw(path);
    raw.exec("UPDATE downloads SET " + column + "=" + sql_value + " WHERE id='" + id + "'");
  }
  std::string cell(const std::string& id, const std::string& column) {
    RawDb raw(path);
    auto v = raw.column("SELECT " + column + " FROM downloads WHERE id='" + id + "'");
    return v.empty() ? "<no row>" : v.front();
  }
};

// Downloads added in one go share their time: they load in their queue positions, whatever order
// their rows were written in.
TEST_F(DownloadRows, OneBatchLoadsInItsPositions) {
  const std::pair<const char*, std::int64_t> written[] = {{"c", 3}, {"later", 0}, {"a", 1}, {"b", 2}};
  for (const auto& [id, position] : written) {
    DownloadItem item = sample(id, std::string_view(id) == "later" ? 2000 : 1000);
    item.position = position;
    ASSERT_TRUE(store->upsert_download(item));
  }
  auto loaded = store->load_downloads();
  ASSERT_TRUE(loaded.has_value());
  std::vector<std::string> ids;
  for (const DownloadItem& item : *loaded) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "later"}));
}

TEST_F(DownloadRows, FullItemRoundTripsAndKeepsItsFirstAddedAt) {
  auto item = sample("a");
  ASSERT_TRUE(store->upsert_download(item));
  auto later = sample("a", 99999);
  later.status = DownloadStatus::completed;
  ASSERT_TRUE(store->upsert_download(later));
  auto loaded = store->load_downloads();
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->size(), 1u);
  later.added_at = 1000;
  EXPECT_EQ(loaded->front(), later);
  EXPECT_EQ(cell("a", "size"), "-1");
  EXPECT_EQ(cell("a", "resume"), "null");
  EXPECT_EQ(cell("a", "media"),
            R"({"title":"Talk","thumbnail":null,"duration":90.0,"quality":null,"site":null,"pageUrl":null,)"
            R"("playlistIndex":4,"section":{"start":83.0,"end":100.5}})");
}

// Stored kind and status names: the exact names give their values, any other text http and idle;
// an unknown status is logged with the item's id.
struct NameCell {
  const char* kind;
  const char* status;
  engine::records::DownloadKind loaded_kind;
  DownloadStatus loaded_status;
  bool status_unknown;
};
void PrintTo(const NameCell& c, std::ostream* os) { *os << c.kind << "/" << c.status; }

class NameCells : public DownloadRows, public ::testing::WithParamInterface<NameCell> {};

TEST_P(NameCells, MapLeniently) {
  ASSERT_TRUE(store->upsert_download(sample("a")));
  set_column("a", "kind", std::string("'") + GetParam().kind + "'");
  set_column("a", "status", std::string("'") + GetParam().status + "'");
  log::CapturedLog captured;
  auto loaded = store->load_downloads();
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_EQ(loaded->front().kind, GetParam().loaded_kind);
  EXPECT_EQ(loaded->front().status, GetParam().loaded_status);
  EXPECT_EQ(captured.contains("a download's stored status is unknown; it loads as idle id=a"), GetParam().status_unknown)
      << ::testing::PrintToString(captured.sink().lines());
}

using engine::records::DownloadKind;
INSTANTIATE_TEST_SUITE_P(Names, NameCells,
                         ::testing::Values(NameCell{"torrent", "failed", DownloadKind::torrent, DownloadStatus::failed, false},
                                           NameCell{"ftp", "completed", DownloadKind::ftp, DownloadStatus::completed, false},
                                           NameCell{"http", "idle", DownloadKind::http, DownloadStatus::idle, false},
                                           NameCell{"FTP", "Paused", DownloadKind::http, DownloadStatus::idle, true},
                                           NameCell{"magnet", "done", DownloadKind::http, DownloadStatus::idle, true},
                                           NameCell{"", "", DownloadKind::http, DownloadStatus::idle, true}));

// A JSON cell is read leniently, then written back by the next write of the item: the cell it
// then holds shows what was read ("<null>" for none).
struct JsonCell {
  const char* column;
  const char* sql_value;
  const char* written_back;
};
void PrintTo(const JsonCell& c, std::ostream* os) { *os << c.column << "=" << c.sql_value; }

class JsonCells : public DownloadRows, public ::testing::WithParamInterface<JsonCell> {};

TEST_P(JsonCells, FallBackWithoutFailingTheRowAndWriteBackWhatWasRead) {
  ASSERT_TRUE(store->upsert_download(sample("a")));
  set_column("a", GetParam().column, GetParam().sql_value);
  auto loaded = store->load_downloads();
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->size(), 1u);
  ASSERT_TRUE(store->upsert_download(loaded->front()));
  EXPECT_EQ(cell("a", GetParam().column), GetParam().written_back);
}

constexpr const char* kEmptyMedia =
    R"({"title":null,"thumbnail":null,"duration":null,"quality":null,"site":null,"pageUrl":null,)"
    R"("playlistIndex":null,"section":null})";

INSTANTIATE_TEST_SUITE_P(
    Cells, JsonCells,
    ::testing::Values(JsonCell{"mirrors", "'[]'", "[]"}, JsonCell{"mirrors", "'word'", "[]"},
                      JsonCell{"mirrors", "'[1,2]'", "[]"},
                      JsonCell{"mirrors", R"('[ "https://m.test/a" ]')", R"(["https://m.test/a"])"},
                      JsonCell{"media", "NULL", "<null>"}, JsonCell{"media", "'null'", "<null>"},
                      JsonCell{"media", "'garbage'", "<null>"}, JsonCell{"media", "'{}'", kEmptyMedia},
                      JsonCell{"media", "'[null,null,null,null,null,null,null]'", "<null>"},
                      JsonCell{"media", "'[null,null,null,null,null,null,null,null]'", kEmptyMedia},
                      JsonCell{"media", R"('{"section":{"start":"1:23","end":90}}')",
                               R"({"title":null,"thumbnail":null,"duration":null,"quality":null,"site":null,)"
                               R"("pageUrl":null,"playlistIndex":null,"section":{"start":83.0,"end":90.0}})"},
                      JsonCell{"media", R"('{"section":{"start":"1:60","end":90}}')", "<null>"},
                      JsonCell{"media", R"('{"section":{"start":"-5","end":90}}')", "<null>"},
                      JsonCell{"media", R"('{"section":{"start":"1.5:00","end":90}}')", "<null>"},
                      JsonCell{"media", R"('{"section":{"start":-5,"end":90}}')", "<null>"},
                      JsonCell{"request", "NULL", "<null>"}, JsonCell{"request", "'{'", "<null>"},
                      JsonCell{"request", "'null'", "null"}, JsonCell{"resume", "'null'", "null"},
                      JsonCell{"resume", "'[1,'", "<null>"}));

TEST_F(DownloadRows, BadStrictColumnsSkipTheRowAndKeepTheOthers) {
  ASSERT_TRUE(store->upsert_download(sample("good", 1)));
  for (const char* id : {"c256", "cneg", "nokind", "nomirrors"}) ASSERT_TRUE(store->upsert_download(sample(id, 2)));
  set_column("c256", "connections", "256");
  set_column("cneg", "connections", "-1");
  {
    // NOT NULL columns cannot hold NULL here; a blob is refused the same way.
    RawDb raw(path);
    raw.exec("UPDATE downloads SET kind=X'00' WHERE id='nokind'");
    raw.exec("UPDATE downloads SET mirrors=X'5B5D' WHERE id='nomirrors'");
  }
  log::CapturedLog log;
  auto loaded = store->load_downloads();
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_EQ(loaded->front().id, "good");
  EXPECT_TRUE(log.contains("id=c256 error=\"Integer 256 out of range at index 18\""));
  EXPECT_TRUE(log.contains("id=cneg error=\"Integer -1 out of range at index 18\""));
  EXPECT_TRUE(log.contains("id=nokind error=\"Invalid column type Blob at index: 1, name: kind\""));
  EXPECT_TRUE(log.contains("id=nomirrors error=\"Invalid column type Blob at index: 23, name: mirrors\""));
  RawDb raw(path);
  EXPECT_EQ(raw.column("SELECT count(*) FROM downloads"), std::vector<std::string>{"5"});
}

TEST_F(DownloadRows, BatchIsAllOrNothing) {
  ASSERT_TRUE(store->upsert_downloads({}));
  {
    RawDb raw(path);
    raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON downloads WHEN NEW.id='bad' "
             "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
  }
  auto r = store->upsert_downloads({sample("one"), sample("bad"), sample("three")});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "refused by test");
  EXPECT_TRUE(store->load_downloads()->empty());
  ASSERT_TRUE(store->upsert_downloads({sample("one"), sample("two")}));
  EXPECT_EQ(store->load_downloads()->size(), 2u);
  ASSERT_TRUE(store->delete_download("one"));
  ASSERT_TRUE(store->delete_download("never-there"));
  EXPECT_EQ(store->load_downloads()->size(), 1u);
}

// A writer that holds the store lock across a transaction of several rows is never seen half
// done: each load below starts while the writer is inside a transaction (it has written that
// round's first row and still holds the lock), waits for the lock, and then sees the whole round.
TEST_F(DownloadRows, LoadOnAnotherThreadSeesWholeTransactionsOnly) {
  constexpr int kRounds = 4;
  constexpr int kRowsPerRound = 5;
  std::vector<std::promise<void>> inside(kRounds), loaded(kRounds);
  std::atomic<bool> failed = false;
  std::jthread writer([&] {
    for (int round = 0; round < kRounds; ++round) {
      bool signalled = false;
      auto written = [&]() -> ::testing::AssertionResult {
        auto locked = store->lock();
        auto tx = sqlite::Transaction::begin(locked.db());
        if (!tx) return ::testing::AssertionFailure() << tx.error().message();
        for (int i = 0; i < kRowsPerRound; ++i) {
          auto item = sample("r" + std::to_string(round) + "-" + std::to_string(i), round);
          if (auto r = upsert_download_row(locked.db(), store->protection(), item); !r) {
            return ::testing::AssertionFailure() << r.error().message();
          }
          if (i == 0) {
            inside[round].set_value();
            signalled = true;
          }
        }
        if (auto r = tx->commit(); !r) return ::testing::AssertionFailure() << r.error().message();
        return ::testing::AssertionSuccess();
      }();
      if (!written) {
        ADD_FAILURE() << written.message();
        failed = true;
      }
      if (!signalled) inside[round].set_value();
      if (failed) {
        for (int later = round + 1; later < kRounds; ++later) inside[later].set_value();
        return;
      }
      loaded[round].get_future().wait();
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    inside[round].get_future().wait();
    if (failed) break;
    auto items = store->load_downloads();
    EXPECT_EQ(items ? items->size() : 0, std::size_t((round + 1) * kRowsPerRound)) << "round " << round;
    loaded[round].set_value();
  }
}

TEST_F(DownloadRows, RequestSecretsAreSealedOnDiskAndPlainWhenLoaded) {
  auto item = sample("s");
  item.request = *json::parse(R"({"url":"https://h.test/f","auth":{"user":"ann","password":"PW-one-1"},)"
                              R"("proxy":{"password":"PW-proxy-2"},"cookies":"sid=COOKIE-3",)"
                              R"("headers":[["cookie","c=COOKIE-4"],["X-Keep","visible-5"],["AUTHORIZATION","Bearer TOKEN-6"]],)"
                              R"("context":{"cookies":"COOKIE-7","headers":[["Proxy-Authorization","Basic PA-8"]]}})");
  ASSERT_TRUE(store->upsert_download(item));
  auto loaded = store->load_downloads();
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_EQ(loaded->front().request, item.request);

  store->checkpoint();
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  for (const char* secret : {"PW-one-1", "PW-proxy-2", "COOKIE-3", "COOKIE-4", "TOKEN-6", "COOKIE-7", "PA-8"}) {
    EXPECT_EQ(bytes.str().find(secret), std::string::npos) << secret;
  }
  EXPECT_NE(bytes.str().find("visible-5"), std::string::npos);
}

TEST_F(DownloadRows, PlainStoredPasswordLoadsUnchanged) {
  ASSERT_TRUE(store->upsert_download(sample("p")));
  set_column("p", "request", R"('{"auth":{"password":"plain-old"}}')");
  auto loaded = store->load_downloads();
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_EQ(*loaded->front().request, *json::parse(R"({"auth":{"password":"plain-old"}})"));
}

// A login typed into an address ("ftp://user:password@host/") is a secret like the request's.
TEST_F(DownloadRows, AddressPasswordsAreSealedOnDiskAndTheAddressesComeBackByteForByte) {
  auto item = sample("u");
  item.url = "ftp://ann:PW%40url-1@files.test:2121/dir/f.bin";
  item.final_url = "https://bob:PW-final-2@cdn.test/f?x=1#y";
  item.mirrors = {"ftp://carl:PW:mirror-3@m.test/f", "https://plain.test/f", "https://only-user@m2.test/f",
                  "https://dora:@m3.test/f", "https://h.test/p?next=eve:PW-query-4@x.test"};
  ASSERT_TRUE(store->upsert_download(item));

  const std::string stored = cell("u", "url");
  EXPECT_TRUE(stored.starts_with("ftp://ann:vandu-protected%3A1%3A")) << stored;
  EXPECT_TRUE(stored.ends_with("@files.test:2121/dir/f.bin")) << stored;
  store->checkpoint();
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  for (const char* secret : {"PW%40url-1", "PW-final-2", "PW:mirror-3"}) {
    EXPECT_EQ(bytes.str().find(secret), std::string::npos) << secret;
  }
  // Only a password in the address's authority is one: a query is left as it is.
  EXPECT_NE(bytes.str().find("PW-query-4"), std::string::npos);

  auto loaded = store->load_downloads();
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_EQ(loaded->front().url, item.url);
  EXPECT_EQ(loaded->front().final_url, item.final_url);
  EXPECT_EQ(loaded->front().mirrors, item.mirrors);
}

TEST_F(DownloadRows, AnAddressStoredWithItsPasswordInClearLoadsUnchanged) {
  ASSERT_TRUE(store->upsert_download(sample("c")));
  set_column("c", "url", "'ftp://ann:plain-old@files.test/f'");
  auto loaded = store->load_downloads();
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_EQ(loaded->front().url, "ftp://ann:plain-old@files.test/f");
}

TEST_F(DownloadRows, SaveFolderThatIsNotUtf8IsRefused) {
  auto item = sample("x");
  item.save_dir = "/media/\xff";
  auto r = store->upsert_download(item);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().message().find("the save folder is not valid UTF-8"), std::string::npos);
  EXPECT_TRUE(store->load_downloads()->empty());
}

TEST_F(DownloadRows, NanDurationIsWrittenAsNull) {
  auto item = sample("n");
  item.media->duration = std::nan("");
  ASSERT_TRUE(store->upsert_download(item));
  EXPECT_NE(cell("n", "media").find(R"("duration":null)"), std::string::npos);
}

}  // namespace
}  // namespace nuvex::core::store
