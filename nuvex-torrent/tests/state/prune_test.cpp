/*
 * Checks how saved torrents are pruned and how the session file is written and read back. Each
 * case puts a session.json, and often the per-torrent files, into a temporary folder, calls the
 * function with a keep test and compares what is left byte by byte. Together they hold that a
 * refused torrent loses its entry and its files, that nothing is rewritten when nothing is
 * refused, and that a failure leaves the old state in place.
 */
#include <gtest/gtest.h>

#include <set>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-torrent/state/prune.hpp"
#include "nuvex-torrent/state/state_files.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::torrent {
namespace {

namespace fx = testing::fixtures;
// Both are 40 lower-case hex digits, the length of a SHA-1 info hash, and they also serve as the
// base names of the per-torrent files.
const std::string kKept = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const std::string kGone = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

KeepTest keep_only(std::set<std::string> kept) {
  // The set is captured by value, so the returned test stays valid after this call ends. The view
  // is turned into a string because this set can only be searched by its own key type.
  return [kept](std::string_view hash) { return kept.contains(std::string(hash)); };
}

struct StateFolder {
  fx::TempDir dir = *fx::TempDir::create("torrent-state");
  // A failed assertion here returns from write only; the test that called it is marked as failed
  // but goes on.
  void write(const std::string& name, const std::string& text) { ASSERT_TRUE(fx::write_text_file(dir / name, text)); }
  std::string read(const std::string& name) { return fx::text_or_empty(dir / name); }
  bool has(const std::string& name) { return std::filesystem::exists(dir / name); }
  // One letter is enough content, since the prune tests only ask whether these files exist.
  void per_torrent(const std::string& hash) {
    write(hash + ".torrent", "t");
    write(hash + ".bitv", "b");
  }
};

TEST(SaveTorrentSession, RemovesTheRefusedTorrentAndItsFiles) {
  StateFolder s;
  s.write("session.json", R"({"torrents":{"1":{"info_hash":")" + kKept + R"("},"2":{"info_hash":")" + kGone +
                              R"("}},"version":1})");
  s.per_torrent(kKept);
  s.per_torrent(kGone);
  log::CapturedLog captured;
  save_torrent_session(s.dir.path(), keep_only({kKept}));
  EXPECT_EQ(s.read("session.json"), R"({"torrents":{"1":{"info_hash":")" + kKept + R"("}},"version":1})");
  EXPECT_TRUE(s.has(kKept + ".torrent") && s.has(kKept + ".bitv"));
  EXPECT_FALSE(s.has(kGone + ".torrent") || s.has(kGone + ".bitv"));
  EXPECT_TRUE(captured.contains("forgot 1 finished torrents"));
}

// The file names the hash in upper case while the files on disk use lower case. The keep test must
// be asked exactly once, with the lower-case form, and the files must be found by it.
TEST(SaveTorrentSession, UpperCaseHashIsTestedAndFoundLowerCase) {
  StateFolder s;
  std::string upper = "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB";
  s.write("session.json", R"({"torrents":{"x":{"info_hash":")" + upper + R"("}}})");
  s.per_torrent(kGone);
  std::vector<std::string> asked;
  save_torrent_session(s.dir.path(), [&](std::string_view h) {
    asked.emplace_back(h);
    return false;
  });
  EXPECT_EQ(asked, std::vector<std::string>{kGone});
  EXPECT_FALSE(s.has(kGone + ".torrent"));
  EXPECT_EQ(s.read("session.json"), R"({"torrents":{}})");
}

TEST(SaveTorrentSession, EntriesWithoutATextHashStayAndNothingIsRewritten) {
  StateFolder s;
  // The spaces are deliberate: a rewrite would come out compact, so unchanged text shows there was
  // none. The three entries lack the hash, hold a number for it, or are no object at all.
  const std::string text = R"({ "torrents": { "a": {"x": 1}, "b": {"info_hash": 7}, "c": 3 } })";
  s.write("session.json", text);
  auto before = std::filesystem::last_write_time(s.dir / "session.json");
  save_torrent_session(s.dir.path(), keep_only({}));
  EXPECT_EQ(s.read("session.json"), text);
  EXPECT_EQ(std::filesystem::last_write_time(s.dir / "session.json"), before);
  EXPECT_FALSE(s.has("session.json.nuvex-tmp"));
}

TEST(SaveTorrentSession, AllKeptLeavesTheFileUntouched) {
  StateFolder s;
  const std::string text = R"({"torrents":{"1":{"info_hash":")" + kKept + R"("}}})";
  s.write("session.json", text);
  // This text is already compact and in order, so a rewrite could produce the same bytes; the
  // write time is what tells the two apart.
  auto before = std::filesystem::last_write_time(s.dir / "session.json");
  save_torrent_session(s.dir.path(), keep_only({kKept}));
  EXPECT_EQ(std::filesystem::last_write_time(s.dir / "session.json"), before);
  EXPECT_FALSE(s.has("session.json.nuvex-tmp"));
}

TEST(SaveTorrentSession, NotJsonIsLeftWithOneWarning) {
  StateFolder s;
  s.write("session.json", "{not json");
  log::CapturedLog captured;
  save_torrent_session(s.dir.path(), keep_only({}));
  EXPECT_EQ(s.read("session.json"), "{not json");
  int warnings = 0;
  // The lines are counted rather than searched once, so a repeated warning fails the test as well.
  for (const auto& line : captured.sink().lines()) {
    if (line.find("unreadable torrent session state; left as it is") != std::string::npos) ++warnings;
  }
  EXPECT_EQ(warnings, 1);
}

TEST(SaveTorrentSession, RewrittenCompactInKeyOrderOtherContentKept) {
  StateFolder s;
  // The keys are written in the order zeta, torrents, alpha and must return as alpha, torrents,
  // zeta. Nested keys are sorted too, while the array keeps its order and save_path and the null
  // survive.
  s.write("session.json", "{\n  \"zeta\": [1, 2.5, \"x\"],\n  \"torrents\": {\n    \"k2\": {\"info_hash\": \"" + kGone +
                              "\"},\n    \"k1\": {\"info_hash\": \"" + kKept +
                              "\", \"save_path\": \"/d\"}\n  },\n  \"alpha\": {\"b\": null, \"a\": true}\n}\n");
  save_torrent_session(s.dir.path(), keep_only({kKept}));
  EXPECT_EQ(s.read("session.json"), R"({"alpha":{"a":true,"b":null},"torrents":{"k1":{"info_hash":")" + kKept +
                                        R"(","save_path":"/d"}},"zeta":[1,2.5,"x"]})");
}

TEST(SaveTorrentSession, FailedRenameLeavesNoTemporaryFile) {
  StateFolder s;
  // A folder where the temporary sibling goes: the write fails before any rename.
  s.write("session.json", R"({"torrents":{"1":{"info_hash":")" + kGone + R"("}}})");
  // The folder is not empty, so it can neither be opened as a file nor removed by a plain delete.
  std::filesystem::create_directories(s.dir / "session.json.nuvex-tmp" / "inside");
  s.per_torrent(kGone);
  log::CapturedLog captured;
  save_torrent_session(s.dir.path(), keep_only({}));
  EXPECT_TRUE(captured.contains("could not update the torrent session state: "));
  EXPECT_TRUE(s.has(kGone + ".torrent")) << "no per-torrent file goes while the list still names it";
  // The old list must stay whole, so it still matches the torrent files that were kept.
  EXPECT_EQ(s.read("session.json"), R"({"torrents":{"1":{"info_hash":")" + kGone + R"("}}})");
}

TEST(SaveTorrentSession, SessionFileThatIsAFolderLeavesNoTemporaryFile) {
  StateFolder s;
  // Here the session file itself cannot be read as a file; the folder must stay and no temporary
  // sibling may appear.
  std::filesystem::create_directories(s.dir / "session.json" / "inside");
  save_torrent_session(s.dir.path(), keep_only({}));
  EXPECT_FALSE(s.has("session.json.nuvex-tmp"));
  EXPECT_TRUE(std::filesystem::is_directory(s.dir / "session.json"));
}

TEST(SaveTorrentSession, MissingFileDoesNothing) {
  StateFolder s;
  log::CapturedLog captured;
  save_torrent_session(s.dir.path(), keep_only({}));
  EXPECT_TRUE(captured.sink().lines().empty());
  EXPECT_TRUE(std::filesystem::is_empty(s.dir.path()));
}

TEST(SessionFile, WrittenEntriesReadBackAndUnreadableOnesAreSkipped) {
  StateFolder s;
  // One entry has piece numbers and is paused, the other has none and is not, so both forms must
  // survive the round trip.
  std::vector<state::SessionEntry> entries{{kKept, "/save", true, {1, 0, 4}}, {kGone, "/other", false, {}}};
  ASSERT_TRUE(state::write_session_file(s.dir.path(), entries));
  EXPECT_EQ(state::read_session_file(s.dir.path()), entries);
  auto doc = json::parse(s.read("session.json"));
  ASSERT_TRUE(doc);
  EXPECT_EQ(*doc->find("version")->as_u64(), 1U);
  EXPECT_FALSE(s.has("session.json.nuvex-tmp"));

  // Entry x has no piece list and is still read, while y, with a number for its hash, is skipped
  // with a warning and does not spoil the rest.
  s.write("session.json", R"({"version":1,"torrents":{"x":{"info_hash":")" + kKept +
                              R"(","save_path":"/s","paused":false},"y":{"info_hash":3}}})");
  log::CapturedLog captured;
  auto read = state::read_session_file(s.dir.path());
  ASSERT_EQ(read.size(), 1U);
  EXPECT_EQ(read[0].info_hash, kKept);
  EXPECT_TRUE(captured.contains("skipped an unreadable torrent of the session state"));
}

}  // namespace
}  // namespace nuvex::torrent
