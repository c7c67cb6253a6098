/*
 * Checks moving files to the desktop trash, where the file goes to files and a record of its old
 * place goes to info under the same name. The fixture points XDG_DATA_HOME into a temporary
 * folder, so the user's own trash is not touched. Each test then compares both halves after
 * move_to_trash, or their absence when the move is refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "nuvex-base/platform/desktop_trash.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::platform {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::read_text_file;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;

// A file beside a home trash on the same file system (both in one temporary folder).
class HomeTrash : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TempDir::create("desktop-trash");
    ASSERT_TRUE(made.has_value()) << made.error();
    dir_.emplace(std::move(*made));
    env_.set("XDG_DATA_HOME", (dir_->path() / "data").string());
    fs::create_directories(dir_->path() / "Downloads");
  }
  fs::path trash() const { return dir_->path() / "data/Trash"; }
  // Uses EXPECT because ASSERT returns without a value and so works only in void functions.
  // Calling it again with the same name makes a new file once the first has been moved away.
  fs::path file(const std::string& name, const std::string& text = "bytes") const {
    fs::path path = dir_->path() / "Downloads" / name;
    EXPECT_TRUE(write_text_file(path, text).has_value());
    return path;
  }

  std::optional<TempDir> dir_;
  FakeEnvironment env_;
};

TEST_F(HomeTrash, AFileOnTheHomeFileSystemGoesToTheHomeTrashWithItsRecord) {
  const fs::path path = file("report 100%.pdf", "the report");
  // The trash folder does not exist yet at this point, so trash_for names the place and the move
  // has to create it.
  EXPECT_EQ(trash_for(path, env_), trash());
  ASSERT_TRUE(move_to_trash(path, env_, 1'800'000'000).has_value());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(read_text_file(trash() / "files/report 100%.pdf").value_or(""), "the report");
  const std::string record = read_text_file(trash() / "info/report 100%.pdf.trashinfo").value_or("");
  const std::string encoded = std::regex_replace((dir_->path() / "Downloads").string(), std::regex(" "), "%20");
  // The record holds the path percent-encoded with its slashes kept, so "report 100%.pdf" appears
  // as "report%20100%25.pdf", while the file in the trash keeps its plain name.
  EXPECT_EQ(record.rfind("[Trash Info]\nPath=" + encoded + "/report%20100%25.pdf\nDeletionDate=", 0), 0U) << record;
  // Only the shape of the date is checked, so the result does not depend on the time zone of the
  // machine.
  EXPECT_TRUE(std::regex_search(record, std::regex(R"(\nDeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\n$)"))) << record;
}

// The number goes before the extension, a.iso to a.2.iso, and the record takes the same new name
// so that the two still belong together.
TEST_F(HomeTrash, ASecondFileOfTheSameNameTakesAFreeNameAndTheFirstStays) {
  ASSERT_TRUE(move_to_trash(file("a.iso", "first"), env_, 0).has_value());
  ASSERT_TRUE(move_to_trash(file("a.iso", "second"), env_, 0).has_value());
  EXPECT_EQ(read_text_file(trash() / "files/a.iso").value_or(""), "first");
  EXPECT_EQ(read_text_file(trash() / "files/a.2.iso").value_or(""), "second");
  EXPECT_TRUE(fs::exists(trash() / "info/a.2.iso.trashinfo"));
}

TEST_F(HomeTrash, AMissingFileHasNoTrashAndIsRefusedWithItsPath) {
  const fs::path path = dir_->path() / "Downloads/gone.bin";
  EXPECT_FALSE(trash_for(path, env_).has_value());
  auto moved = move_to_trash(path, env_, 0);
  ASSERT_FALSE(moved.has_value());
  EXPECT_EQ(moved.error(), "no trash on the file system of " + path.string());
  // A refused move must not leave a record that points to no file.
  EXPECT_FALSE(fs::exists(trash() / "info/gone.bin.trashinfo"));
}

}  // namespace
}  // namespace nuvex::platform
