/*
 * Drives the extract_item command on real ZIP fixtures and checks three things: the reply, the
 * folders left on disk, and the folders handed to a recording opener. Each test makes its own Core
 * and data folder. Most use finished_zip to get a completed item whose file really exists, then
 * call the command with the item's id. Success replies null and opens the new folder; a failed
 * extraction must leave no folder behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "support/items.hpp"

#include "nuvex-base/log/memory_sink.hpp"
#include "testing/fixtures/small_tmpfs.hpp"
#include "testing/fixtures/zip/zip_fixture.hpp"

namespace nuvex::app::commands {
namespace {

namespace fs = std::filesystem;
using core::store::DownloadStatus;
using testing::add_idle_item;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::id_args;
using testing::json_of;
using testing::start_call;

// A completed item whose file is the fixture, named `name` in `dir`.
std::string finished_zip(CoreApp& c, std::string_view fixture_name, const std::string& name, const fs::path& dir) {
  // The item is added first to get its id, and the file is copied in before finish_item, so the
  // item never counts as completed without its file.
  std::string id = add_idle_item(*c.core, name, dir);
  fs::create_directories(dir);
  fs::copy_file(nuvex::testing::fixtures::zip_fixture(fixture_name), dir / name, fs::copy_options::overwrite_existing);
  // Throws because GoogleTest's ASSERT macros work only in functions that return void.
  if (!c.core->finish_item(id, std::nullopt)) throw std::runtime_error("finish_item failed");
  return id;
}

// Lists one level only, hidden names included. A missing `dir` makes the iterator throw, which
// fails the test.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(ExtractItemCommand, OnlyACompletedItemNamedDotZipInAnyCaseIsExtracted) {
  CoreApp c = CoreApp::make();
  const fs::path dl = c.dir.path() / "dl";
  std::string upper = finished_zip(c, "tool_release.zip", "archive.ZIP", dl);
  EXPECT_EQ(json_of(call(c.app, "extract_item", id_args(upper))), "null");
  EXPECT_EQ(c.app->recording_opener().opened(), std::vector<fs::path>{dl / "archive"});

  // Four ways to be refused with the same text: a longer extension, a name with nothing before
  // ".zip", an item that ended with an error, and one that never finished.
  std::string zipx = finished_zip(c, "tool_release.zip", "archive.zipx", dl);
  std::string bare = finished_zip(c, "tool_release.zip", ".zip", dl);
  std::string failed = add_idle_item(*c.core, "failed.zip", dl);
  ASSERT_TRUE(c.core->finish_item(failed, std::string("HTTP 500")).has_value());
  std::string idle = add_idle_item(*c.core, "idle.zip", dl);
  for (const std::string& id : {zipx, bare, failed, idle}) {
    EXPECT_EQ(error_of(call(c.app, "extract_item", id_args(id))), "not a finished ZIP") << c.core->item(id)->file_name;
  }
  EXPECT_EQ(error_of(call(c.app, "extract_item", id_args("nope"))), "unknown item");
  // Still the one folder from the first extraction: none of the refused calls reached the opener.
  EXPECT_EQ(c.app->recording_opener().opened().size(), 1U);
}

TEST(ExtractItemCommand, RunsOneAfterAnotherMakeNumberedFoldersAndADottedStemExtracted) {
  CoreApp c = CoreApp::make();
  const fs::path dl = c.dir.path() / "dl";
  std::string id = finished_zip(c, "tool_release.zip", "archive.zip", dl);
  // Each call waits for its reply before the next starts, so the numbers come in a fixed order.
  // The first folder has no number and the second gets "(2)".
  for (int i = 0; i < 3; ++i) EXPECT_EQ(json_of(call(c.app, "extract_item", id_args(id))), "null");
  EXPECT_EQ(c.app->recording_opener().opened(),
            (std::vector<fs::path>{dl / "archive", dl / "archive (2)", dl / "archive (3)"}));

  // A folder of its own, so that names_in sees nothing from the runs above. The stem ".hidden"
  // would make a hidden folder, so the name "Extracted" is used instead.
  const fs::path other = c.dir.path() / "other";
  std::string hidden = finished_zip(c, "tool_release.zip", ".hidden.zip", other);
  // A blank stem never reaches here: the Core trims white space off a name (".zip" is left). The
  // folder's name for one is ExtractFolderName's case.
  EXPECT_EQ(json_of(call(c.app, "extract_item", id_args(hidden))), "null");
  EXPECT_EQ(names_in(other), (std::set<std::string>{".hidden.zip", "Extracted"}));
}

TEST(ExtractItemCommand, SkippedEntriesLeaveTheRestAndTheFirstOfTwoNamesWins) {
  log::CapturedLog log;
  CoreApp c = CoreApp::make();
  const fs::path dl = c.dir.path() / "dl";
  std::string escaping = finished_zip(c, "escaping_names.zip", "escaping.zip", dl);
  std::string twice = finished_zip(c, "same_name_twice.zip", "twice.zip", dl);
  std::string modes = finished_zip(c, "unix_modes.zip", "modes.zip", dl);
  EXPECT_EQ(json_of(call(c.app, "extract_item", id_args(escaping))), "null");
  EXPECT_EQ(json_of(call(c.app, "extract_item", id_args(twice))), "null");
  EXPECT_EQ(json_of(call(c.app, "extract_item", id_args(modes))), "null");
  EXPECT_TRUE(log.contains("skipped a ZIP entry outside its folder: ../x.txt"));
  EXPECT_TRUE(log.contains("skipped a ZIP entry outside its folder: /abs.txt"));
  // Skipping the two escaping names is not a failure: the command still replies null, and the
  // other entries are extracted under "ok".
  EXPECT_EQ(names_in(dl / "escaping" / "ok"), (std::set<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(names_in(dl / "escaping"), std::set<std::string>{"ok"});
  EXPECT_TRUE(fs::exists(dl / "twice" / "twice.txt"));
  EXPECT_EQ(fs::file_size(dl / "twice" / "twice.txt"), 6U);  // "first\n"
  EXPECT_EQ(::access((dl / "modes" / "bin" / "run.sh").c_str(), X_OK), 0);
  // symlink_status looks at the link itself. A plain exists() would follow it and also report
  // false for a link whose target is missing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dl / "modes" / "bin" / "link")));
}

TEST(ExtractItemCommand, AFailureLeavesNoFolderAndRepliesItsWholeChain) {
  CoreApp c = CoreApp::make();
  const fs::path dl = c.dir.path() / "dl";
  std::string corrupt = finished_zip(c, "third_entry_corrupt.zip", "corrupt.zip", dl);
  std::string gone = finished_zip(c, "tool_release.zip", "gone.zip", dl);
  // Only the file goes. The Core still holds the item as completed, so the call passes the "not a
  // finished ZIP" check and fails on opening the archive.
  fs::remove(dl / "gone.zip");
  EXPECT_EQ(error_of(call(c.app, "extract_item", id_args(corrupt))), "Invalid checksum");
  EXPECT_EQ(error_of(call(c.app, "extract_item", id_args(gone))), "open the ZIP: No such file or directory");
  // Whatever the corrupt archive had already written must be removed again, and the missing one
  // must not leave an empty folder.
  EXPECT_EQ(names_in(dl), std::set<std::string>{"corrupt.zip"});
  EXPECT_TRUE(c.app->recording_opener().opened().empty());
}

TEST(ExtractItemCommand, TheOpenersFailureIsTheReplyAndTheFolderStays) {
  CoreApp c = CoreApp::make();
  const fs::path dl = c.dir.path() / "dl";
  std::string id = finished_zip(c, "tool_release.zip", "archive.zip", dl);
  // The opener runs after the extraction, so its failure comes too late to undo anything: the user
  // gets the error and keeps the files.
  c.app->recording_opener().fail_with("no file manager");
  EXPECT_EQ(error_of(call(c.app, "extract_item", id_args(id))), "no file manager");
  EXPECT_TRUE(fs::is_directory(dl / "archive"));
}

TEST(ExtractItemCommand, TooLittleSpaceOnTheVolumeFailsBeforeAnyFolder) {
  // The archive needs 4 MiB, which is 4 * 1024 * 1024 = 4194304 bytes, on a volume of 1 MiB. Where
  // the volume can't be mounted, the test is skipped.
  auto volume = nuvex::testing::fixtures::SmallTmpfs::mount("1m");
  if (!volume) GTEST_SKIP() << volume.error();
  CoreApp c = CoreApp::make();
  std::string id = finished_zip(c, "needs_4_mib.zip", "zeros.zip", volume->path());
  const std::string reply = error_of(call(c.app, "extract_item", id_args(id)));
  // The number of free bytes depends on the volume, so only the text before and after it is
  // compared.
  EXPECT_TRUE(reply.starts_with("not enough free space: the files need 4194304 bytes, ")) << reply;
  EXPECT_TRUE(reply.ends_with(" are free")) << reply;
  EXPECT_EQ(names_in(volume->path()), std::set<std::string>{"zeros.zip"});
}

TEST(ExtractItemCommand, TwoRunsAtOnceMakeTwoFolders) {
  CoreApp c = CoreApp::make();
  const fs::path dl = c.dir.path() / "dl";
  std::string id = finished_zip(c, "tool_release.zip", "archive.zip", dl);
  // Both calls are started before either is waited for, so they can overlap. Which run gets which
  // folder is open, hence the comparison of sets below.
  auto first = start_call(c.app, "extract_item", id_args(id));
  auto second = start_call(c.app, "extract_item", id_args(id));
  ASSERT_TRUE(first.known && second.known);
  auto a = first.wait();
  auto b = second.wait();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(json_of(*a), "null");
  EXPECT_EQ(json_of(*b), "null");
  EXPECT_EQ(names_in(dl), (std::set<std::string>{"archive.zip", "archive", "archive (2)"}));
  // The size is checked in both folders, so two runs that shared one folder or split the entries
  // between them would not pass.
  for (const char* folder : {"archive", "archive (2)"}) EXPECT_EQ(fs::file_size(dl / folder / "pkg/bin/ffmpeg"), 15U);
}

}  // namespace
}  // namespace nuvex::app::commands
