/*
 * Exports the Core's items to a JSON file and imports lists back, through the same commands the
 * pages call. The tests read the written file from disk and check its exact bytes, its
 * permissions, which items it holds and what survives a failed write. The import tests use both a
 * file written by the export and hand-made ones, and compare the answered count with the number of
 * items in the Core.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "support/items.hpp"
#include "testing/fixtures/small_tmpfs.hpp"

namespace nuvex::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::add_idle_item;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::json_of;

std::string list_path_args(const fs::path& p) { return "{\"path\":\"" + p.string() + "\"}"; }

// Opened in binary mode so that the comparison sees the bytes as written. A file that can't be
// opened yields an empty string, not an error.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ExportListCommand, WithNoItemsTheFileIsTheEmptyListExactly) {
  CoreApp c = CoreApp::make();
  const fs::path file = c.dir.path() / "list.json";
  EXPECT_EQ(json_of(call(c.app, "export_list", list_path_args(file))), "null");
  EXPECT_EQ(read_all(file), "{\n  \"app\": \"nuvex\",\n  \"items\": [],\n  \"version\": 1\n}");
  // The mask keeps the nine permission bits, so the mode must be exactly 0600: the owner reads and
  // writes, group and others get nothing.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ExportListCommand, TrashedItemsAreLeftOut) {
  CoreApp c = CoreApp::make();
  add_idle_item(*c.core, "kept.bin", c.dir.path() / "dl", "first");
  std::string trashed = add_idle_item(*c.core, "trashed.bin", c.dir.path() / "dl");
  ASSERT_TRUE(c.core->trash_item(trashed, false));
  const fs::path file = c.dir.path() / "list.json";
  ASSERT_EQ(json_of(call(c.app, "export_list", list_path_args(file))), "null");
  auto tree = json::parse(read_all(file));
  ASSERT_TRUE(tree.has_value());
  const auto* items = tree->as_object()->at("items").as_array();
  // The pointer is null when the value is no array, so the test must stop here before using it.
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->size(), 1U);
  EXPECT_EQ(*items->front().as_object()->at("fileName").as_string(), "kept.bin");
}

TEST(ExportListCommand, AMissingFolderAnswersTheSystemsText) {
  CoreApp c = CoreApp::make();
  EXPECT_EQ(error_of(call(c.app, "export_list", list_path_args(c.dir.path() / "no-folder" / "list.json"))),
            "No such file or directory");
}

// An exported list read back adds its downloads anew; a missing file, bytes that are not UTF-8
// and a text without links answer as the file system, the reader and the count say.
TEST(ImportListCommand, ReadsTheFileAndAnswersTheNumberAdded) {
  CoreApp c = CoreApp::make();
  add_idle_item(*c.core, "kept.bin", c.dir.path() / "dl", "first");
  const fs::path list = c.dir.path() / "list.json";
  ASSERT_EQ(json_of(call(c.app, "export_list", list_path_args(list))), "null");
  EXPECT_EQ(json_of(call(c.app, "import_list", list_path_args(list))), "1");
  // The exported item is still in the Core when its own list comes back, and it is not merged with
  // it: one item plus one added makes two.
  EXPECT_EQ(c.core->bootstrap().items.size(), 2U);

  EXPECT_EQ(error_of(call(c.app, "import_list", list_path_args(c.dir.path() / "missing.txt"))), "No such file or directory");
  const fs::path latin1 = c.dir.path() / "latin1.txt";
  // In UTF-8 the byte E9 must be followed by continuation bytes, and the dot after it is none. The
  // unnamed stream is destroyed at the end of the statement, so the file is complete before the
  // import reads it.
  std::ofstream(latin1, std::ios::binary) << "https://example.test/caf\xe9.zip\n";
  EXPECT_EQ(error_of(call(c.app, "import_list", list_path_args(latin1))), latin1.string() + ": not valid UTF-8");
  const fs::path words = c.dir.path() / "words.txt";
  std::ofstream(words, std::ios::binary) << "no links here\n";
  EXPECT_EQ(json_of(call(c.app, "import_list", list_path_args(words))), "0");
  // Unchanged after the missing file, the unreadable bytes and the text without links.
  EXPECT_EQ(c.core->bootstrap().items.size(), 2U);
}

// A full disk part-way through: the earlier export stays whole and no temporary file is left.
TEST(ExportListCommand, AFailedWriteKeepsTheEarlierFileByteForByte) {
  CoreApp c = CoreApp::make();
  auto volume = nuvex::testing::fixtures::SmallTmpfs::mount("64k");
  // Where the small volume can't be mounted the test is skipped, with the mount's own error as the
  // reason.
  if (!volume) GTEST_SKIP() << volume.error();
  // Only the list lives on the small volume. The items' folder is under the CoreApp's directory,
  // so filling the volume stops the export and nothing else.
  const fs::path file = volume->path() / "list.json";
  ASSERT_EQ(json_of(call(c.app, "export_list", list_path_args(file))), "null");
  const std::string earlier = read_all(file);
  // The 200-character texts alone come to 400 × 200 = 80,000 bytes, more than the 65,536 the
  // volume holds.
  for (int i = 0; i < 400; ++i) {
    add_idle_item(*c.core, "file-" + std::to_string(i) + ".bin", c.dir.path() / "dl", std::string(200, 'd'));
  }
  std::string error = error_of(call(c.app, "export_list", list_path_args(file)));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_EQ(read_all(file), earlier);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(volume->path())) ++entries;
  // The one entry is list.json itself; a temporary file left behind would make it two.
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace nuvex::app::commands
