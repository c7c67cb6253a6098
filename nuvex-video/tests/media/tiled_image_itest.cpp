/*
 * Checks how a tiled still is flattened to a PNG through a child ffmpeg, and what is left on disk
 * afterwards. The fixture prepares one record and a folder path below a temporary directory; the
 * tests pass both on and then look at the folder as well as the result. That result has two
 * layers: an error or a value, and in the value either a guard that owns the PNG or nothing. The
 * cancelled run goes on a second thread, with a marker file to tell when the child is up.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stop_token>

#include "nuvex-video/media/tiled_image.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/media_fixtures/media_fixtures.hpp"

// flatten_tiled_image with Debian's ffmpeg (which reads no HEIF stills: a record marked tiled
// stands in for one) and with a stand-in that hangs until it is cancelled.
namespace nuvex::video::media {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::TempDir;

// A missing folder counts as empty, so a check for leftovers holds whether or not the folder was
// made.
std::size_t files_in(const fs::path& folder) {
  if (!fs::exists(folder)) return 0;
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class FlattenTiledImage : public ::testing::Test {
 protected:
  void SetUp() override {
    auto files = nuvex::testing::media_fixtures::media_fixtures();
    ASSERT_TRUE(files) << files.error();
    tiled_ = MediaFile::basic(files->cover_png, 1234);
    // Just the record says heic; the path still names a PNG, which ffmpeg can read.
    tiled_.ext = "heic";
    tiled_.kind = MediaKind::image;
    tiled_.tiled = true;
    tiled_.width = 64;
    tiled_.height = 64;
    tiled_.targets = {Target::jpg, Target::png};
  }
  // Left uncreated, because one test checks the mode it gets and another that it does not appear.
  fs::path folder() const { return dir_.path() / "vandu-video"; }

  TempDir dir_ = TempDir::create("tiled").value();
  MediaFile tiled_;
};

TEST_F(FlattenTiledImage, WritesAPngInThePrivateFolderUntilTheGuardGoes) {
  auto flat = flatten_tiled_image(tiled_, "/usr/bin/ffmpeg", {}, folder());
  ASSERT_TRUE(flat.has_value()) << flat.error().message();
  ASSERT_TRUE(flat->has_value());
  // Copied out because reset() below destroys the guard that holds the record.
  const fs::path png = (*flat)->file.path;
  EXPECT_EQ(png.parent_path(), folder());
  EXPECT_TRUE(png.filename().string().starts_with("nuvex-photo-"));
  EXPECT_EQ(png.extension(), ".png");
  EXPECT_GT(fs::file_size(png), 0u);
  struct stat info {};
  ASSERT_EQ(::stat(folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(png.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u) << "made by mkstemps, the user's alone";
  // Just path and tiled may differ from the input, so ext stays heic although the new file is a
  // PNG.
  MediaFile expected = tiled_;
  expected.path = png;
  expected.tiled = false;
  EXPECT_EQ((*flat)->file, expected);
  flat->reset();
  EXPECT_FALSE(fs::exists(png));
}

TEST_F(FlattenTiledImage, AnUntiledRecordGivesNoneAndCreatesNothing) {
  // The unary plus turns both lambdas into plain function pointers, giving the list one element
  // type.
  for (auto change : {+[](MediaFile& f) { f.tiled = false; }, +[](MediaFile& f) { f.kind = MediaKind::video; }}) {
    MediaFile file = tiled_;
    change(file);
    auto flat = flatten_tiled_image(file, "/usr/bin/ffmpeg", {}, folder());
    ASSERT_TRUE(flat.has_value());
    EXPECT_FALSE(flat->has_value());
  }
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(FlattenTiledImage, AFailedOrCancelledRunLeavesNoPng) {
  tiled_.path = dir_.path() / "not-there.heic";
  auto failed = flatten_tiled_image(tiled_, "/usr/bin/ffmpeg", {}, folder());
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().is<errors::VideoError::ToolFailed>()) << failed.error().message();
  EXPECT_EQ(files_in(folder()), 0u);

  // A stand-in that marks its start and then waits for an hour, until the cancel kills its group.
  const fs::path hanging = dir_.path() / "hanging-ffmpeg";
  const fs::path started = dir_.path() / "started";
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(hanging, "#!/bin/sh\ntouch '" + started.string() + "'\nexec sleep 3600\n"));
  ::chmod(hanging.c_str(), 0755);
  std::stop_source cancel;
  auto run = std::async(std::launch::async, [&] { return flatten_tiled_image(tiled_, hanging, cancel.get_token(), folder()); });
  // Waiting for the marker makes the stop reach a running child and not a call that has yet to
  // start it.
  ASSERT_TRUE(nuvex::testing::fixtures::eventually([&] { return fs::exists(started); }));
  // The unfinished PNG is already there, so the count of 0 after the cancel shows a removal.
  EXPECT_EQ(files_in(folder()), 1u);
  cancel.request_stop();
  auto cancelled = run.get();
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_TRUE(cancelled.error().is<errors::VideoError::Cancelled>());
  EXPECT_EQ(files_in(folder()), 0u);
}

TEST_F(FlattenTiledImage, APlantedLinkAsTheFolderIsRefused) {
  fs::create_directories(dir_.path() / "elsewhere");
  fs::create_directory_symlink(dir_.path() / "elsewhere", folder());
  auto flat = flatten_tiled_image(tiled_, "/usr/bin/ffmpeg", {}, folder());
  ASSERT_FALSE(flat.has_value());
  EXPECT_NE(flat.error().message().find("not a folder of its own"), std::string::npos) << flat.error().message();
  EXPECT_EQ(files_in(dir_.path() / "elsewhere"), 0u);
}

}  // namespace
}  // namespace nuvex::video::media
