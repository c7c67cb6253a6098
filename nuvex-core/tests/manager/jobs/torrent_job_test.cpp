/*
 * Checks from a table where torrent_content_path places a torrent's content below the save folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "nuvex-core/manager/jobs/torrent_job.hpp"

namespace nuvex::core::manager::jobs {
namespace {

namespace fs = std::filesystem;

TEST(TorrentContentPath, TheMetainfoPlacesTheContentElseTheNameAsOneSafeComponent) {
  const fs::path save = "/downloads";
  torrent::TorrentInfo single;
  single.name = "ignored";
  single.files = {{0, "movie.bin", 10}};
  torrent::TorrentInfo album;
  album.name = "Album";
  album.files = {{0, "a.bin", 1}, {1, "b.bin", 1}};
  struct Case {
    std::optional<torrent::TorrentInfo> info;
    std::string name;
    fs::path path;
  };
  // One file gives that file's path, not the name "ignored"; several give the torrent's name.
  // Without metainfo, separators become underscores, so "a/../../b" gives "a_.._.._b". A bare ".."
  // has no separator to replace and would leave the folder, so it becomes "torrent".
  for (const Case& c : {Case{single, "x", save / "movie.bin"}, Case{album, "x", save / "Album"},
                        Case{std::nullopt, "Album", save / "Album"}, Case{std::nullopt, "../x", save / ".._x"},
                        Case{std::nullopt, "..", save / "torrent"}, Case{std::nullopt, "a/../../b", save / "a_.._.._b"}}) {
    EXPECT_EQ(torrent_content_path(save, c.info, c.name), c.path) << c.name;
  }
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
