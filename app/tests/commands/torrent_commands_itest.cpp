/*
 * Follows a torrent from a file on disk to an item in the Core. read_torrent_file turns the file
 * into a source object with Base64 content, and that object goes unchanged into inspect_torrent or
 * add_torrent, as a page would pass it on. The torrents are made by the test and nobody seeds
 * them, so the tests look at replies, stored requests and status, never at downloaded content. The
 * refusals cover files that may not be read and content that is no Base64 or no torrent.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/torrent/make_torrent.hpp"

namespace nuvex::app::commands {
namespace {

namespace fs = std::filesystem;
namespace tt = nuvex::testing::torrent;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::json_of;

// The path is pasted in without escaping, so it must hold no quote, backslash or control
// character; the names used here keep to that.
std::string path_args(const fs::path& path) { return R"({"path":")" + path.string() + R"("})"; }

TEST(TorrentCommands, ReadTorrentFileReadsOnlyARegularFileOfAtMostSixteenMebibytes) {
  CoreApp c = CoreApp::make();
  const fs::path dir = c.dir.path() / "files";
  fs::create_directories(dir / "folder");
  // The stream is a temporary that closes at the end of the statement, leaving an empty file for
  // the next lines to use.
  std::ofstream(dir / "empty.torrent").flush();
  std::ofstream(dir / "abc.torrent") << "abc";
  fs::resize_file(dir / "abc.torrent", 3);
  std::ofstream(dir / "huge.torrent").flush();
  // resize_file fills the new length with zeros, so neither large file has to be written out byte
  // by byte. 17 MiB lies over the limit and 16 MiB exactly on it.
  fs::resize_file(dir / "huge.torrent", 17ULL * 1024 * 1024);
  std::ofstream(dir / "edge.torrent").flush();
  fs::resize_file(dir / "edge.torrent", 16ULL * 1024 * 1024);
  // An ordinary open for reading waits on a pipe until someone writes. A command that did so would
  // give no reply within the 30 s of call(), so this case also shows that it does not hang.
  ASSERT_EQ(::mkfifo((dir / "pipe.torrent").c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::string answer;  // JSON, or the error text
    bool ok;
  };
  const std::vector<Case> cases{
      {"missing.torrent", "No such file or directory", false},
      {"folder", "Is a directory", false},
      {"empty.torrent", R"({"type":"file","value":""})", true},
      {"abc.torrent", R"({"type":"file","value":"YWJj"})", true},
      {"huge.torrent", "not a torrent file: larger than 16 MiB", false},
      {"pipe.torrent", "not a torrent file: not a regular file", false},
  };
  for (const Case& k : cases) {
    Reply reply = call(c.app, "read_torrent_file", path_args(dir / k.name));
    // With the wrong outcome the helpers return "(not JSON: ...)" or "(not an error)", so the
    // comparison fails with a readable text instead of a crash.
    EXPECT_EQ(k.ok ? json_of(reply) : error_of(reply), k.answer) << k.name;
  }
  // Base64 makes 4 characters of every 3 bytes begun. 16 MiB are 16'777'216 bytes; plus 2 that is
  // 16'777'218, which divides by 3 exactly, so 4 * 16'777'218 / 3 gives 22'369'624. The
  // multiplication comes first, so a limit of another size may need the division done before it.
  EXPECT_EQ(json_of(call(c.app, "read_torrent_file", path_args(dir / "edge.torrent"))).size(),
            std::string(R"({"type":"file","value":""})").size() + 4 * (16ULL * 1024 * 1024 + 2) / 3)
      << "16 MiB is read";
  // The bytes of no torrent: the engine is the one to refuse them.
  const std::string refused = error_of(call(c.app, "inspect_torrent", R"({"source":{"type":"file","value":"YWJj"}})"));
  // The wording belongs to the engine and is left open; it only has to be an error, and one with a
  // text.
  EXPECT_NE(refused, "(not an error)");
  EXPECT_FALSE(refused.empty());
}

TEST(TorrentCommands, InspectWithBadBase64IsAnArgumentErrorAndStartsNoSession) {
  CoreApp c = CoreApp::make();
  // These are the characters of a valid text with spaces between them, so the decoder must refuse
  // blanks and not skip them.
  const std::string error = error_of(call(c.app, "inspect_torrent", R"({"source":{"type":"file","value":"Y W J j"}})"));
  EXPECT_TRUE(error.starts_with("invalid args `source` for command `inspect_torrent`: ")) << error;
  EXPECT_NE(error.find("invalid base64"), std::string::npos) << error;
  // The missing session folder shows that the refusal came before the engine was started.
  EXPECT_FALSE(fs::exists(c.data() / "torrent-session"));
}

TEST(TorrentCommands, InspectAnswersTheTorrentInfoInKeyOrder) {
  CoreApp c = CoreApp::make();
  // Two files of 4 and 2 bytes give the totalSize 6 below, and the path parts "sub" and "b.bin"
  // are joined with a slash in the reply.
  const auto made = tt::make_torrent({"Album", {{{"a.bin"}, "aaaa"}, {{"sub", "b.bin"}, "bb"}}, false});
  const std::string source = json_of(call(c.app, "read_torrent_file", "{}"));
  EXPECT_EQ(source, "(not JSON: invalid args `path` for command `read_torrent_file`: missing field `path`)");
  const fs::path file = c.dir.path() / "album.torrent";
  std::ofstream(file, std::ios::binary) << made.bytes;
  const std::string read = json_of(call(c.app, "read_torrent_file", path_args(file)));
  EXPECT_EQ(json_of(call(c.app, "inspect_torrent", R"({"source":)" + read + "}")),
            R"({"infoHash":")" + made.info_hash +
                R"(","name":"Album","totalSize":6,"files":[{"index":0,"path":"a.bin","size":4},{"index":1,"path":"sub/b.bin","size":2}]})");
}

TEST(TorrentCommands, AddTorrentPassesTheFileChoiceAndStartsNowWithoutAMode) {
  CoreApp c = CoreApp::make();
  const auto made = tt::make_torrent({"Album", {{{"a.bin"}, "aaaa"}, {{"sub", "b.bin"}, "bb"}}, false});  // nobody seeds it
  // The lambda runs before path_args and call, so the file is written and closed by the time the
  // command reads it.
  const std::string read = json_of(call(c.app, "read_torrent_file", path_args([&] {
                                          const fs::path file = c.dir.path() / "album.torrent";
                                          std::ofstream(file, std::ios::binary) << made.bytes;
                                          return file;
                                        }())));
  struct Case {
    std::string extra;
    std::string only_files;
    bool later;
  };
  // A missing field and an explicit null mean the same: no file choice, and a start at once. An
  // empty list is kept as "[]" and does not turn into null, so choosing no file stays distinct
  // from making no choice.
  const std::vector<Case> cases{
      {"", "null", false},
      {R"(,"onlyFiles":null,"mode":null)", "null", false},
      {R"(,"onlyFiles":[],"mode":{"type":"later"})", "[]", true},
      {R"(,"onlyFiles":[1],"mode":{"type":"later"})", "[1]", true},
  };
  // All four cases add the same torrent to the same Core, so adding it again must be accepted too.
  for (const Case& k : cases) {
    const std::string answer =
        json_of(call(c.app, "add_torrent", R"({"args":{"source":)" + read + R"(,"name":"Album")" + k.extra + "}}"));
    auto item = json::parse(answer);
    ASSERT_TRUE(item && item->as_object()) << answer;
    const std::string id = *item->as_object()->at("id").as_string();
    auto stored = c.core->item(id);
    ASSERT_TRUE(stored && stored->request) << k.extra;
    // The choice is read from the stored request and not from the reply, which shows that it was
    // saved with the item.
    EXPECT_EQ(json::to_text(stored->request->as_object()->at("onlyFiles")), k.only_files) << k.extra;
    EXPECT_EQ(stored->url, "torrent:Album");
    if (k.later) {
      EXPECT_EQ(*item->as_object()->at("status").as_string(), "idle") << k.extra;
    } else {
      // The start happens in the background, so the status is polled until it leaves idle. Which
      // status follows is left open, as a torrent without seeders has no certain next one.
      EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] { return c.core->item(id)->status != core::store::DownloadStatus::idle; }))
          << k.extra << " starts now";
    }
  }
}

}  // namespace
}  // namespace nuvex::app::commands
