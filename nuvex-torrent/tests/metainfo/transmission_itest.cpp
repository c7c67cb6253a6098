/*
 * Compares read_metainfo with an independent implementation. A small folder is written to a
 * temporary directory and made into a torrent by a command-line tool; the printed listing of that
 * torrent is then set against what the reader returns. Each step needs the one before, so the
 * first failure ends the test.
 */
#include <gtest/gtest.h>

#include <regex>

#include "nuvex-torrent/metainfo/torrent_files.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"

namespace nuvex::torrent {
namespace {

namespace fx = testing::fixtures;

// A torrent made by another program (transmission-create) gives the files and info hash that
// transmission-show prints.
TEST(TransmissionMetainfo, FilesAndHashAsTransmissionShows) {
  auto dir = fx::TempDir::create("transmission");
  ASSERT_TRUE(dir);
  std::filesystem::create_directories(*dir / "Album/sub");
  ASSERT_TRUE(fx::write_text_file(*dir / "Album/a.txt", "abc"));
  ASSERT_TRUE(fx::write_text_file(*dir / "Album/sub/b.txt", "defgh"));
  const auto torrent = (*dir / "al.torrent").string();
  auto made = testing::launchers::run_command({"transmission-create", "-o", torrent, (*dir / "Album").string()});
  // Skips only when the program is not found; any other launch error goes on to fail the assertion
  // below.
  if (!made && made.error().find("No such file") != std::string::npos) GTEST_SKIP() << "transmission-cli missing";
  ASSERT_TRUE(made) << made.error();
  ASSERT_EQ(made->exit_code, 0) << made->err;
  auto shown = testing::launchers::run_command({"transmission-show", torrent});
  ASSERT_TRUE(shown && shown->exit_code == 0);

  auto bytes = fx::read_text_file(torrent);
  ASSERT_TRUE(bytes);
  auto info = read_metainfo(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  ASSERT_TRUE(info) << info.error().text();
  std::smatch hash;
  ASSERT_TRUE(std::regex_search(shown->out, hash, std::regex("Hash: ([0-9a-f]{40})")));
  EXPECT_EQ(info->info_hash, hash[1].str());
  std::vector<std::string> listed;
  // Matches an indented line up to the " (" before the size. The path part takes no spaces, so the
  // file names above must have none.
  std::regex file_line(R"(\n  (Album/\S+) \()");
  for (std::sregex_iterator it(shown->out.begin(), shown->out.end(), file_line), end; it != end; ++it) {
    listed.push_back((*it)[1].str().substr(6));  // without "Album/", the folder the torrent lands in
  }
  std::vector<std::string> ours;
  for (const auto& f : info->files) ours.push_back(f.path);
  // Compares the order as well as the names.
  EXPECT_EQ(ours, listed);
  EXPECT_EQ(info->total_size, 8U);
}

}  // namespace
}  // namespace nuvex::torrent
