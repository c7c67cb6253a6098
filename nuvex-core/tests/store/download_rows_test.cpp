#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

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

class DownloadRows : public test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    store.emplace(open_or_fail());
  }
  void TearDown() override {
    store.reset();
    StoreTest::TearDown();
  }
  void set_column(const std::string& id, const std::string& column, const std::string& sql_value) {
    RawDb raw(path);
    raw.exec("UPDATE downloads SET " + column + "=" + sql_value + " WHERE id='" + id + "'");
  }
  std::string cell(const std::string& id, const std::string& column) {
    RawDb raw(path);
    auto v = raw.column("SELECT " + column + " FROM downloads WHERE id='" + id + "'");
    return v.empty() ? "<no row>" : v.front();
  }
  std::optional<Store> store;
};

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

TEST_F(DownloadRows, StoredNamesMapLeniently) {
  ASSERT_TRUE(store->upsert_download(sample("a")));
  set_column("a", "kind", "'FTP'");
  set_column("a", "status", "'Paused'");
  auto loaded = store->load_downloads();
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_EQ(loaded->front().kind, engine::records::DownloadKind::http);
  EXPECT_EQ(loaded->front().status, DownloadStatus::idle);
}

struct JsonCell {
  const char* column;
  const char* sql_value;
  const char* what;
};
void PrintTo(const JsonCell& c, std::ostream* os) { *os << c.column << "=" << c.sql_value; }

class JsonCells : public DownloadRows, public ::testing::WithParamInterface<JsonCell> {};

TEST_P(JsonCells, FallBackWithoutFailingTheRow) {
  ASSERT_TRUE(store->upsert_download(sample("a")));
  set_column("a", GetParam().column, GetParam().sql_value);
  auto loaded = store->load_downloads();
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->size(), 1u);
  const auto& d = loaded->front();
  std::string what = GetParam().what;
  if (what == "no mirrors") {
    EXPECT_TRUE(d.mirrors.empty());
  } else if (what == "no media") {
    EXPECT_FALSE(d.media.has_value());
  } else if (what == "empty media") {
    EXPECT_EQ(d.media, video::records::MediaInfo{});
  } else if (what == "no request") {
    EXPECT_FALSE(d.request.has_value());
  }
  if (what == "null request") {
    ASSERT_TRUE(d.request.has_value());
    EXPECT_TRUE(d.request->is_null());
  }
  if (what == "section 83") {
    ASSERT_TRUE(d.media && d.media->section);
    EXPECT_EQ(d.media->section->start, 83.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, JsonCells,
    ::testing::Values(JsonCell{"mirrors", "'word'", "no mirrors"}, JsonCell{"mirrors", "'[1,2]'", "no mirrors"},
                      JsonCell{"media", "'null'", "no media"}, JsonCell{"media", "'garbage'", "no media"},
                      JsonCell{"media", "'{}'", "empty media"},
                      JsonCell{"media", "'[null,null,null,null,null,null,null]'", "no media"},
                      JsonCell{"media", "'[null,null,null,null,null,null,null,null]'", "empty media"},
                      JsonCell{"media", R"('{"section":{"start":"1:23","end":90}}')", "section 83"},
                      JsonCell{"media", R"('{"section":{"start":"1:60","end":90}}')", "no media"},
                      JsonCell{"media", R"('{"section":{"start":-5,"end":90}}')", "no media"},
                      JsonCell{"request", "NULL", "no request"}, JsonCell{"request", "'{'", "no request"},
                      JsonCell{"request", "'null'", "null request"}));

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
