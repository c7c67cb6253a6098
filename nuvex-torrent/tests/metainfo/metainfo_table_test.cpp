/*
 * Checks the metainfo helpers against tables of small inputs with exact expected results. The
 * tests follow a torrent from its source as JSON, through trackers and info hash, to the file
 * list, the paths on disk and the size of a selection. Torrents are built in memory by
 * make_torrent, whose own info hash serves as the reference. Where a result is dereferenced, an
 * ASSERT on it comes first, so a failure ends the test instead of reading an empty value.
 */
#include <gtest/gtest.h>

#include "nuvex-base/json/records.hpp"
#include "nuvex-engine/records/torrent_source.hpp"
#include "nuvex-torrent/metainfo/engine_input.hpp"
#include "nuvex-torrent/metainfo/info_hash.hpp"
#include "nuvex-torrent/metainfo/path_component.hpp"
#include "nuvex-torrent/metainfo/torrent_files.hpp"
#include "testing/torrent/make_torrent.hpp"

namespace nuvex::torrent {
namespace {

using engine::records::TorrentSource;
namespace source = engine::records::torrent_source;
namespace tt = testing::torrent;

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

TEST(TorrentSourceText, Base64WritesAbcAsYWJjAndReadsLeniently) {
  TorrentSource abc = source::File{bytes_of("abc")};
  EXPECT_EQ(*json::write_text(abc), R"({"type":"file","value":"YWJj"})");
  // Three bytes fill four base64 letters exactly, so "YWJj" needs no padding; surplus "=" at the
  // end or even in the middle is still accepted. A space is not. The second case also puts "value"
  // before "type", so the reader may not depend on member order.
  struct Case {
    const char* text;
    bool reads;
  } cases[] = {{R"({"type":"file","value":"YWJj=="})", true},
               {R"({"value":"YW=Jj","type":"file"})", true},
               {R"({"type":"file","value":"YW Jj"})", false}};
  for (const auto& c : cases) {
    auto read = json::read_text<TorrentSource>(c.text);
    ASSERT_EQ(read.has_value(), c.reads) << c.text;
    if (c.reads) {
      EXPECT_EQ(*read, abc) << c.text;
    } else {
      EXPECT_NE(read.error().message().find("invalid base64"), std::string::npos) << read.error().message();
    }
  }
}

TEST(SafeFolderName, ReservedCharactersDevicesAndPoints) {
  // A Windows device name is caught in any case and with an extension, and gets "_" at its very
  // end: "aux.txt" becomes "aux.txt_". "COM10" and "CONSOLE" only begin like one and stay.
  // Trailing points and spaces are cut, "a. . " to "a", and a name of points alone falls back to
  // "torrent".
  struct Case {
    const char* name;
    const char* safe;
  } cases[] = {{"Album: Live?", "Album_ Live_"}, {"con", "con_"},       {"aux.txt", "aux.txt_"},
               {"COM1", "COM1_"},                {"COM10", "COM10"},    {"CONSOLE", "CONSOLE"},
               {".", "torrent"},                 {"..", "torrent"},     {"a. . ", "a"},
               {"tab\there", "tab_here"},        {"lpt9.log", "lpt9.log_"}, {"a/b\\c|d", "a_b_c_d"}};
  for (const auto& c : cases) EXPECT_EQ(safe_torrent_folder_name(c.name), c.safe) << c.name;
}

TEST(AddTrackersToMagnet, TrackersInsideTheLinkOrBesideTheMetainfo) {
  const std::string tracker = "http://tracker.example:8080/announce";
  // The tracker as a query value: ":" and "/" are percent-encoded, while points and letters stay
  // as they are.
  const std::string encoded = "http%3A%2F%2Ftracker.example%3A8080%2Fannounce";
  const std::string hash = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";
  struct Case {
    std::string link;
    std::vector<std::string> trackers;
    std::string expected;
  } cases[] = {
      // The scheme in capitals is recognised; "&" after the "?" already there.
      {"MAGNET:?xt=urn:btih:ab", {tracker}, "MAGNET:?xt=urn:btih:ab&tr=" + encoded},
      // A link already holding the tracker, encoded or as given, is not changed.
      {hash + "&tr=" + encoded, {tracker}, hash + "&tr=" + encoded},
      {hash + "&tr=" + tracker, {tracker}, hash + "&tr=" + tracker},
      // No "?" yet: "?" before the first tracker, "&" before the next.
      {"magnet:", {"a", "b"}, "magnet:?tr=a&tr=b"},
      // An empty list only trims a magnet.
      {"  " + hash + "\n", {}, hash},
  };
  for (const auto& c : cases) {
    auto input = add_trackers_to_magnet(source::Url{c.link}, c.trackers);
    ASSERT_TRUE(std::holds_alternative<engine_input::Magnet>(input.input)) << c.link;
    EXPECT_EQ(std::get<engine_input::Magnet>(input.input).link, c.expected) << c.link;
    // A magnet carries its trackers inside the link, so nothing may be left over to hand on
    // separately.
    EXPECT_FALSE(input.extra_trackers.has_value());
  }
  // A web link cannot hold trackers, so they travel beside it. Its leading space is kept, unlike
  // that of a magnet, which is trimmed.
  auto link = add_trackers_to_magnet(source::Url{" https://x.example/a.torrent"}, {"t1", "t2"});
  EXPECT_EQ(link.input, (decltype(link.input){engine_input::Link{" https://x.example/a.torrent"}}));
  EXPECT_EQ(link.extra_trackers, (std::vector<std::string>{"t1", "t2"}));
  // With no trackers the optional is unset rather than holding an empty list, for metainfo bytes
  // and web links alike.
  auto bytes = add_trackers_to_magnet(source::File{bytes_of("d4:infoe")}, {});
  EXPECT_FALSE(bytes.extra_trackers.has_value());
  EXPECT_EQ(add_trackers_to_magnet(source::Url{"https://x.example/a.torrent"}, {}).extra_trackers, std::nullopt);
}

TEST(InfoHashText, HexInEitherCaseOrBase32) {
  const std::string lower = "0123456789abcdef0123456789abcdef01234567";
  auto upper = parse_info_hash("0123456789ABCDEF0123456789ABCDEF01234567");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->hex(), lower);
  // The same 20 bytes in base32 (RFC 4648).
  auto base32 = parse_info_hash("AERUKZ4JVPG66AJDIVTYTK6N54ASGRLH");
  ASSERT_TRUE(base32);
  EXPECT_EQ(base32->hex(), lower);
  // In turn: empty, too short, 40 characters with a "z" that is no hex digit, and 32 characters
  // ending in "1", which the base32 alphabet lacks. The right length alone must not be enough.
  for (const char* bad : {"", "0123", "zz23456789abcdef0123456789abcdef01234567", "AERUKZ4JVPG66AJDIVTYTK6N54ASGRL1"}) {
    auto parsed = parse_info_hash(bad);
    ASSERT_FALSE(parsed) << bad;
    EXPECT_EQ(parsed.error().text(), "invalid info hash");
  }
}

TEST(TorrentFiles, SingleFileMovieAndItsContentPath) {
  auto made = tt::make_torrent({"movie.mkv", {{{"movie.mkv"}, "frames"}}, true});
  auto info = read_metainfo(bytes_of(made.bytes));
  ASSERT_TRUE(info) << info.error().text();
  EXPECT_EQ(info->info_hash, made.info_hash);
  EXPECT_EQ(info->name, "movie.mkv");
  ASSERT_EQ(info->files.size(), 1U);
  EXPECT_EQ(info->files[0], (TorrentFile{0, "movie.mkv", 6}));
  // With a single file the content path is the file itself, so the output folder is the save
  // folder with no folder of the torrent's own.
  EXPECT_EQ(push_torrent_path_component("/save", *info), std::filesystem::path("/save/movie.mkv"));
  EXPECT_EQ(torrent_output_folder("/save", *info), std::filesystem::path("/save"));
}

TEST(TorrentFiles, MultiFileTotalsAndPathsWithoutTheRoot) {
  auto made = tt::make_torrent({"Album: Live?", {{{"a.txt"}, "abc"}, {{"sub", "b.txt"}, "defg"}, {{"c"}, "hijkl"}}});
  auto info = read_metainfo(bytes_of(made.bytes));
  ASSERT_TRUE(info) << info.error().text();
  // The contents are 3, 4 and 5 bytes long, 12 together. The paths below leave out the torrent's
  // name, which becomes the folder.
  EXPECT_EQ(info->total_size, 12U);
  ASSERT_EQ(info->files.size(), 3U);
  EXPECT_EQ(info->files[1], (TorrentFile{1, "sub/b.txt", 4}));
  EXPECT_EQ(push_torrent_path_component("/save", *info), std::filesystem::path("/save/Album_ Live_"));
  // The record keeps the name as the torrent has it, "Album: Live?"; only the folder on disk gets
  // the cleaned form. Comparing the text also fixes the member names and their order.
  EXPECT_EQ(*json::write_text(*info),
            R"({"infoHash":")" + made.info_hash +
                R"(","name":"Album: Live?","totalSize":12,"files":[{"index":0,"path":"a.txt","size":3},)"
                R"({"index":1,"path":"sub/b.txt","size":4},{"index":2,"path":"c","size":5}]})");
}

TEST(TorrentFiles, OutsidePathsStayInsideAndInvalidUtf8IsReplaced) {
  auto made = tt::make_torrent({"Album", {{{"..", "..", "evil"}, "x"}, {{"ok", "\xff.txt"}, "y"}}});
  auto info = read_metainfo(bytes_of(made.bytes));
  ASSERT_TRUE(info) << info.error().text();
  for (const auto& f : info->files) {
    EXPECT_EQ(f.path.find(".."), std::string::npos) << f.path;
    EXPECT_NE(f.path.front(), '/') << f.path;
  }
  // The engine writes an invalid byte of a path as "_"; the path shows where the file lands.
  EXPECT_EQ(info->files[1].path, "ok/_.txt");
  // Empty, "." and ".." parts are dropped, not resolved: the last ".." does not take "b" away, or
  // the result would be "a".
  EXPECT_EQ(contained_relative_path("/../a//./b/.."), "a/b");
  // Here the invalid byte becomes U+FFFD, whose UTF-8 form is EF BF BD, whereas the path read from
  // the torrent above has "_".
  EXPECT_EQ(contained_relative_path("ok/\xff.txt"), "ok/\xEF\xBF\xBD.txt");
}

TEST(TorrentFiles, NotMetainfoGivesTheEnginesError) {
  auto info = read_metainfo(bytes_of("not bencode"));
  ASSERT_FALSE(info);
  // Only the presence of a message is checked, since its wording belongs to the engine.
  EXPECT_FALSE(info.error().text().empty());
}

TEST(ChosenTotal, OnlyTheChosenFilesCount) {
  TorrentInfo info{"h", "n", 12, {{0, "a", 3}, {1, "b", 4}, {2, "c", 5}}};
  std::vector<std::uint64_t> chosen{0, 2};
  // Files 0 and 2 hold 3 and 5 bytes, so 8. A null selection, as below, means all files and gives
  // 12.
  EXPECT_EQ(chosen_total(info, &chosen), 8U);
  EXPECT_EQ(chosen_total(info, nullptr), 12U);
}

}  // namespace
}  // namespace nuvex::torrent
