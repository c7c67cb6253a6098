/*
 * Checks how dropped paths become a flat list of archive entries. archive_top_names gives every
 * input a distinct top name, and the entries found below a folder start with that name, so two
 * folders both called pics stay apart. The trees are real folders on disk, because a link inside a
 * folder is treated differently from a link given as an input.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "nuvex-video/media/pack/pack_entries.hpp"
#include "testing/fixtures/temp_dir.hpp"

// Which files the dropped paths pack, under which names, and how many bytes they hold.
namespace nuvex::video::media {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;

std::vector<std::string> names_of(const std::vector<PackEntry>& entries) {
  std::vector<std::string> names;
  for (const PackEntry& e : entries) names.push_back(e.name);
  return names;
}

TEST(ArchiveTopNames, LaterNamesGetANumberIgnoringCase) {
  // Names that differ only in case count as equal. The later one keeps its own spelling and gets
  // the number before its extension.
  EXPECT_EQ(archive_top_names({"/a/Report.pdf", "/b/report.PDF"}), (std::vector<std::string>{"Report.pdf", "report (2).PDF"}));
  EXPECT_EQ(archive_top_names({"/a/pics", "/b/pics", "/c/PICS"}), (std::vector<std::string>{"pics", "pics (2)", "PICS (3)"}));
  EXPECT_EQ(archive_top_names({"/a/.profile", "/b/.profile"}), (std::vector<std::string>{".profile", ".profile (2)"}));
  // The number goes before the last extension only, so the second input becomes x.tar (2).gz. That
  // leaves x (2).tar.gz free for the third.
  EXPECT_EQ(archive_top_names({"/a/x.tar.gz", "/b/x.tar.gz", "/c/x (2).tar.gz"}),
            (std::vector<std::string>{"x.tar.gz", "x.tar (2).gz", "x (2).tar.gz"}));
}

TEST(FileNameOrder, ByBytes) {
  const fs::directory_entry upper(fs::path("/x/B")), lower(fs::path("/x/a")), longer(fs::path("/x/ab"));
  // Capitals come first whatever the locale, as B is 0x42 and a is 0x61.
  EXPECT_TRUE(file_name_order(upper, lower));
  EXPECT_TRUE(file_name_order(lower, longer));
  // A name does not come before itself, which std::sort requires of a comparison.
  EXPECT_FALSE(file_name_order(lower, lower));
}

struct PackTree {
  TempDir dir = TempDir::create("pack").value();
  fs::path root() const { return dir.path(); }
  // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this function;
  // the calling test runs on.
  void file(const std::string& relative, const std::string& text) const {
    fs::create_directories((root() / relative).parent_path());
    ASSERT_TRUE(write_text_file(root() / relative, text));
  }
};

TEST(CollectPackEntries, FoldersByNameLinksSkippedAndInputsNumbered) {
  PackTree t;
  t.file("docs/b.txt", "bb");
  t.file("docs/A.txt", "a");
  t.file("docs/sub/c.txt", "ccc");
  t.file("outside.txt", "outside!");
  t.file("one/pics/x.jpg", "x");
  t.file("two/pics/y.jpg", "yy");
  // Both links lead to existing content, so they are left out for being links and not for a broken
  // target.
  fs::create_symlink(t.root() / "outside.txt", t.root() / "docs/link.txt");
  fs::create_directory_symlink(t.root() / "one", t.root() / "docs/linked-folder");
  fs::create_directories(t.root() / "empty");
  const std::vector<fs::path> inputs = {t.root() / "docs", t.root() / "one/pics", t.root() / "two/pics", t.root() / "empty",
                                        t.root() / "missing.txt"};
  // The empty folder yields no entry, while the missing path keeps one under its own name.
  const auto entries = collect_pack_entries(inputs);
  EXPECT_EQ(names_of(entries), (std::vector<std::string>{"docs/A.txt", "docs/b.txt", "docs/sub/c.txt", "pics/x.jpg",
                                                         "pics (2)/y.jpg", "missing.txt"}));
  EXPECT_EQ(entries.front().source, t.root() / "docs/A.txt");
  // In the order of the entries: A.txt 1, b.txt 2, c.txt 3, x.jpg 1 and y.jpg 2, together 9.
  EXPECT_EQ(total_input_size(inputs), 1u + 2u + 3u + 1u + 2u) << "the missing file counts 0";
}

TEST(CollectPackEntries, ALinkGivenAsAnInputIsFollowed) {
  PackTree t;
  t.file("real/a.txt", "aaaa");
  fs::create_directory_symlink(t.root() / "real", t.root() / "alias");
  // The top name is that of the link, alias, and not that of the folder it leads to.
  EXPECT_EQ(names_of(collect_pack_entries({t.root() / "alias"})), (std::vector<std::string>{"alias/a.txt"}));
  EXPECT_EQ(total_input_size({t.root() / "alias"}), 4u);
}

}  // namespace
}  // namespace nuvex::video::media
