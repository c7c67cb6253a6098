/*
 * Checks which files are deleted for a download item: its partial data alone, or the finished file
 * as well. Paths to delete come from the item's file name, from a path recorded in its resume data
 * and, for video items, from its id. Each test lays out files under a temporary root, runs one of
 * the remove functions and looks at what is left. Many of the checks are on files that must stay,
 * because a recorded path or stored name may point at something that is not the item's.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/manager/placement/partial_data.hpp"
#include "support/files.hpp"

namespace nuvex::core::manager::placement {
namespace {

namespace fs = std::filesystem;
using engine::records::DownloadKind;
using test::present;
using test::touch;

class PartialData : public ::testing::Test {
 protected:
  // The id is longer than twelve characters, so the work folder tests can tell a shortened id from
  // a whole one. Resume data is left unset, which leaves only the paths derived from the name and
  // id.
  store::DownloadItem item_named(std::string file_name, DownloadKind kind = DownloadKind::http) {
    store::DownloadItem d;
    d.id = "3f2a9c1e-0000-4000-8000-123456789abc";
    d.kind = kind;
    d.file_name = std::move(file_name);
    d.save_dir = save;
    return d;
  }
  static json::Value resume_with(std::string key, json::Value path) { return json::Object{{std::move(key), std::move(path)}}; }

  testing::fixtures::TempDir root = test::temp_dir("partial");
  // Must be declared after `root`, because members are initialized in order and this one is built
  // from it.
  fs::path save = root / "save";
};

TEST_F(PartialData, RecordedPartFolderIsRemovedWithItsContent) {
  touch(save / "seg.vandupart.d" / "seg-000001.bin");
  // A name unrelated to "seg", so only the recorded path can lead to the folder.
  auto item = item_named("other.iso");
  item.resume = resume_with("part_path", (save / "seg.vandupart.d").string());
  remove_part_files(item);
  EXPECT_FALSE(present(save / "seg.vandupart.d"));
}

// The name "seg" makes the default folder path equal to the recorded one, so a plain file there
// has to survive both ways of finding it.
TEST_F(PartialData, PlainFileNamedLikeAPartFolderStays) {
  touch(save / "seg.vandupart.d");
  auto item = item_named("seg");
  item.resume = resume_with("part_path", (save / "seg.vandupart.d").string());
  remove_part_files(item);
  EXPECT_TRUE(present(save / "seg.vandupart.d"));
}

TEST_F(PartialData, RecordedPartFileByEitherKeyAndOtherEndingsStay) {
  touch(save / "a.bin.vandupart");
  touch(save / "b.bin.vandupart");
  touch(save / "notes.txt");
  auto item = item_named("x");
  item.resume = resume_with("part_path", (save / "a.bin.vandupart").string());
  remove_part_files(item);
  EXPECT_FALSE(present(save / "a.bin.vandupart"));

  item.resume = resume_with("partPath", (save / "b.bin.vandupart").string());
  remove_part_files(item);
  EXPECT_FALSE(present(save / "b.bin.vandupart"));

  item.resume = resume_with("part_path", (save / "notes.txt").string());
  remove_part_files(item);
  EXPECT_TRUE(present(save / "notes.txt"));
}

// The number 7 under "part_path" is unusable, yet the key is present, so "partPath" is not tried
// and its file stays.
TEST_F(PartialData, PartPathThatIsNotTextHidesTheOtherKey) {
  touch(save / "b.vandupart");
  auto item = item_named("x");
  item.resume = json::Object{{"part_path", json::Value(7)}, {"partPath", (save / "b.vandupart").string()}};
  remove_part_files(item);
  EXPECT_TRUE(present(save / "b.vandupart"));
}

TEST_F(PartialData, DefaultPartFileAndFolderGoTheFinishedFileStays) {
  touch(save / "movie.mp4");
  touch(save / "movie.mp4.vandupart");
  touch(save / "movie.mp4.vandupart.d" / "seg-000000.bin");
  remove_part_files(item_named("movie.mp4"));
  EXPECT_TRUE(present(save / "movie.mp4"));
  EXPECT_FALSE(present(save / "movie.mp4.vandupart"));
  EXPECT_FALSE(present(save / "movie.mp4.vandupart.d"));
}

TEST_F(PartialData, ItemFilesAreTheFinishedFileAndItsPartialData) {
  touch(save / "movie.mp4");
  touch(save / "movie.mp4.vandupart");
  // A numbered sibling belongs to another download; matching by a prefix such as "movie" would
  // delete it too.
  touch(save / "movie (1).mp4");
  remove_item_files(item_named("movie.mp4"));
  EXPECT_FALSE(present(save / "movie.mp4"));
  EXPECT_FALSE(present(save / "movie.mp4.vandupart"));
  EXPECT_TRUE(present(save / "movie (1).mp4"));
}

TEST_F(PartialData, VideoWorkFolderIsTheIdsFirstTwelveCharacters) {
  touch(save / ".vandu-3f2a9c1e-000" / "track0.mp4");
  // A folder with the whole id must stay: only the name cut to "3f2a9c1e-000" is the item's.
  touch(save / ".vandu-3f2a9c1e-0000-4000-8000-123456789abc" / "keep");
  auto item = item_named("clip.mp4", DownloadKind::video);
  remove_part_files(item);
  EXPECT_FALSE(present(save / ".vandu-3f2a9c1e-000"));
  EXPECT_TRUE(present(save / ".vandu-3f2a9c1e-0000-4000-8000-123456789abc"));

  touch(save / ".vandu-short" / "track0.mp4");
  item.id = "short";
  remove_part_files(item);
  EXPECT_FALSE(present(save / ".vandu-short"));
}

// The folder name matches the item's id exactly, so the kind alone decides that it stays.
TEST_F(PartialData, WorkFolderOnlyForVideoItems) {
  touch(save / ".vandu-3f2a9c1e-000" / "track0.mp4");
  remove_part_files(item_named("clip.mp4", DownloadKind::hls));
  EXPECT_TRUE(present(save / ".vandu-3f2a9c1e-000"));
}

// The two links are reached in different ways: "a" through the default folder name and "b" through
// the recorded path. Following either one would delete "precious".
TEST_F(PartialData, LinksAreRemovedAsLinksNeverFollowed) {
  touch(root / "elsewhere" / "precious");
  fs::create_directories(save);
  fs::create_directory_symlink(root / "elsewhere", save / "a.vandupart.d");
  fs::create_directory_symlink(root / "elsewhere", save / "b.vandupart.d");
  auto item = item_named("a");
  item.resume = resume_with("part_path", (save / "b.vandupart.d").string());
  remove_part_files(item);
  EXPECT_TRUE(present(root / "elsewhere" / "precious"));
}

TEST_F(PartialData, RecordedPathOutsideTheSaveFolderStays) {
  touch(root / "victim.vandupart");
  touch(root / "victim.vandupart.d" / "data");
  touch(save / "sub" / "deep.vandupart");
  auto item = item_named("x");
  // The four paths climb out with "..", name a folder beside the save folder, lie one level too
  // deep, and are relative. All have a part ending, so the ending alone must not be enough: the
  // path has to lie directly in the save folder.
  for (const fs::path& recorded : {save / ".." / "victim.vandupart", root / "victim.vandupart.d",
                                   save / "sub" / "deep.vandupart", fs::path("victim.vandupart")}) {
    item.resume = resume_with("part_path", recorded.string());
    remove_part_files(item);
  }
  EXPECT_TRUE(present(root / "victim.vandupart"));
  EXPECT_TRUE(present(root / "victim.vandupart.d" / "data"));
  EXPECT_TRUE(present(save / "sub" / "deep.vandupart"));
}

TEST_F(PartialData, RecordedPathIsReadLexically) {
  touch(save / "a.vandupart");
  auto item = item_named("x");
  // The folder "sub" does not exist, so resolving this path on disk would fail. Normalized as text
  // it becomes save/a.vandupart, which lies directly in the save folder.
  item.resume = resume_with("part_path", (save / "sub" / ".." / "." / "a.vandupart").string());
  remove_part_files(item);
  EXPECT_FALSE(present(save / "a.vandupart"));
}

// A stored file name that is not one path component (from torrent metadata or the video tool)
// removes nothing, least of all outside the save folder.
class UnsafeFileName : public PartialData, public ::testing::WithParamInterface<const char*> {};

// The files stand where simple joining would lead: "../x" reaches root/x and its part data, ""
// gives save/.vandupart, "." gives save/..vandupart, and "a/b" reaches into a subfolder.
TEST_P(UnsafeFileName, RemovesNothing) {
  touch(root / "x");
  touch(root / "x.vandupart");
  touch(root / "x.vandupart.d" / "data");
  touch(save / "a" / "b");
  touch(save / "a" / "b.vandupart");
  touch(save / ".vandupart");
  touch(save / "..vandupart");
  remove_item_files(item_named(GetParam()));
  for (const fs::path& kept : {root / "x", root / "x.vandupart", root / "x.vandupart.d" / "data", save / "a" / "b",
                               save / "a" / "b.vandupart", save / ".vandupart", save / "..vandupart"}) {
    EXPECT_TRUE(present(kept)) << kept;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, UnsafeFileName, ::testing::Values("../x", "", ".", "..", "a/b", "/x"));

// Twelve characters are kept whole and shorter ids are used as they are, even an empty one. In
// UTF-8 "é" takes two bytes, so a cut at twelve bytes would keep six of them instead of twelve.
TEST(VideoWorkDirName, FirstTwelveCharactersOrTheWholeId) {
  EXPECT_EQ(video_work_dir_name("3f2a9c1e-0000-4000-8000-123456789abc"), ".vandu-3f2a9c1e-000");
  EXPECT_EQ(video_work_dir_name("short"), ".vandu-short");
  EXPECT_EQ(video_work_dir_name("123456789012"), ".vandu-123456789012");
  EXPECT_EQ(video_work_dir_name(""), ".vandu-");
  EXPECT_EQ(video_work_dir_name("ééééééééééééé"), ".vandu-éééééééééééé");  // characters, not bytes
}

}  // namespace
}  // namespace nuvex::core::manager::placement
