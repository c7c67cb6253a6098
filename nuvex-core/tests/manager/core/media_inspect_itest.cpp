/*
 * Inspects lists of paths through a started Core and compares the records that come back with the
 * files behind them. A test builds an InspectCore, puts shell scripts in its tools folder if it
 * wants tools found there, calls start(), and then inspects. The tools folder decides the course:
 * with scripts present, targets follow the encoder listing, and without them a media path leads to
 * an install attempt. The release host's request log is the evidence of whether such an attempt
 * was made.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/media_inspect.hpp"
#include "nuvex-video/releases/tool_sources.hpp"
#include "support/core_fixture.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/media_fixtures/media_fixtures.hpp"
#include "testing/release_host/published_tools.hpp"

// The Core's media inspection: its converter readiness once per call against the release host
// stand-in (which publishes nothing: every lookup is answered 404), Debian's ffprobe behind a
// managed wrapper, and fake ffmpeg encoder listings.
namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace rh = nuvex::testing::release_host;
using nuvex::testing::fixtures::write_text_file;
using testing::CoreHome;
using video::errors::MediaProblem;
using video::media::MediaFile;
using video::media::MediaKind;
using video::media::Target;

struct InspectCore {
  CoreHome home = CoreHome::make();
  std::unique_ptr<rh::ReleaseHost> host = rh::ReleaseHost::start().value();
  std::shared_ptr<Core> core;

  fs::path tools() const { return home.data / "tools"; }
  fs::path work() const { return home.dir.path() / "work"; }
  // The chmod comes after the write and is not subject to the umask, so the script ends up with
  // exactly the given mode. A failed ASSERT_TRUE returns from this helper only; the calling test
  // goes on.
  void script(const std::string& name, const std::string& body, mode_t mode = 0755) const {
    fs::create_directories(tools());
    ASSERT_TRUE(write_text_file(tools() / name, "#!/bin/sh\n" + body));
    ::chmod((tools() / name).c_str(), mode);
  }
  // A real ffprobe, and an ffmpeg that lists these encoders whatever it is asked.
  void tools_listing(const std::vector<std::string>& encoders) const {
    script("ffprobe", "exec /usr/bin/ffprobe \"$@\"\n");
    // The quoted 'LIST' keeps the shell from expanding anything in the listing. Each encoder row
    // carries the V flags, audio encoders such as libmp3lame included, so what the tests vary is
    // the name alone.
    std::string listing = "cat <<'LIST'\nEncoders:\n V..... = Video\n ------\n";
    for (const std::string& e : encoders) listing += " V....D " + e + "              " + e + "\n";
    script("ffmpeg", listing + "LIST\n");
  }
  void start() {
    fs::create_directories(work());
    CoreOptions options = home.options();
    options.tool_sources =
        video::releases::with_release_host(video::releases::ToolSources{}, host->base(), host->ca_file()).value();
    core = start_core(options).value();
    home.ends.watch(*core);
  }
  std::vector<MediaFile> inspect(const std::vector<fs::path>& paths) const { return manager::core::media_inspect(*core, paths); }
};

const nuvex::testing::media_fixtures::MediaFixtures& media_files() {
  static const auto files = nuvex::testing::media_fixtures::media_fixtures().value();
  return files;
}

TEST(MediaInspect, EmptyListsAndDocumentsTouchNoToolAndNoInstaller) {
  InspectCore t;
  t.start();
  EXPECT_TRUE(t.inspect({}).empty());
  ASSERT_TRUE(write_text_file(t.work() / "notes.txt", "12345"));
  // Three paths without a media extension: a file of 5 bytes, a name that does not exist, and a
  // folder. The absent gone.pdf gets size 0 and no problem, unlike an absent media file, which is
  // reported as missing once the tools are ready.
  const auto records = t.inspect({t.work() / "notes.txt", t.work() / "gone.pdf", t.work()});
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], MediaFile::basic(t.work() / "notes.txt", 5));
  EXPECT_EQ(records[1], MediaFile::basic(t.work() / "gone.pdf", 0));
  EXPECT_FALSE(records[2].folder) << "a folder without a media extension is a plain record";
  EXPECT_EQ(records[2].problem, std::nullopt);
  EXPECT_TRUE(t.host->requests().empty());
}

TEST(MediaInspect, AFailedInstallGivesEveryMediaPathConverterAndIsTriedAgain) {
  InspectCore t;
  t.start();
  ASSERT_TRUE(write_text_file(t.work() / "notes.txt", "abc"));
  const fs::path clip = media_files().muxed;
  // photo.JPG is never created, yet its problem is converter and not missing: without a converter
  // that answer comes first. Its extension is still recorded, in lower case.
  const auto records = t.inspect({clip, t.work() / "notes.txt", t.work() / "photo.JPG"});
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].kind, MediaKind::video);
  EXPECT_EQ(records[0].problem, MediaProblem::converter);
  EXPECT_EQ(records[0].size, fs::file_size(clip));
  EXPECT_TRUE(records[0].targets.empty());
  EXPECT_EQ(records[1], MediaFile::basic(t.work() / "notes.txt", 3));
  EXPECT_EQ(records[2].kind, MediaKind::image);
  EXPECT_EQ(records[2].ext, "jpg");
  EXPECT_EQ(records[2].problem, MediaProblem::converter);
  const std::size_t asked = t.host->requests().size();
  EXPECT_GT(asked, 0u);
  EXPECT_EQ(t.inspect({clip})[0].problem, MediaProblem::converter);
  EXPECT_GT(t.host->requests().size(), asked) << "the next call tries the install again";
}

TEST(MediaInspect, KeepsOrderAndDuplicatesAndFiltersTargetsByTheListing) {
  InspectCore t;
  t.tools_listing({"libmp3lame", "libwebp", "libvpx-vp9", "libopus"});  // no libx264
  t.start();
  const auto& f = media_files();
  const fs::path folder = t.work() / "clips.mp4";
  fs::create_directories(folder);
  ASSERT_TRUE(write_text_file(folder / "a.bin", "1234567"));
  // The same clip stands at positions 0 and 2 with an absent file between them, so merging
  // duplicates or moving failures to the end would shift the records.
  const auto records = t.inspect({f.hevc, t.work() / "gone.mp4", f.hevc, folder, f.muxed});
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].video_codec, "hevc");
  EXPECT_EQ(records[0].targets, (std::vector<Target>{Target::webm, Target::gif})) << "no mp4 without libx264";
  EXPECT_EQ(records[1].problem, MediaProblem::missing);
  EXPECT_EQ(records[1].size, 0u);
  EXPECT_EQ(records[1].kind, MediaKind::video);
  EXPECT_EQ(records[2], records[0]);
  EXPECT_TRUE(records[3].folder);
  // The folder's size is that of its content, the 7 bytes of a.bin; its .mp4 name does not make it
  // a file.
  EXPECT_EQ(records[3].size, 7u);
  EXPECT_EQ(records[4].targets, (std::vector<Target>{Target::webm, Target::gif, Target::mp3}));
  EXPECT_TRUE(t.host->requests().empty());
}

TEST(MediaInspect, AListingWithoutLibopusDropsWebm) {
  InspectCore t;
  t.tools_listing({"libmp3lame", "libx264", "libvpx-vp9"});
  t.start();
  // The silent clip loses webm too, so libopus is required even where there is no sound to encode.
  // The muxed clip is not offered mp4 although libx264 is listed, so mp4's absence from its
  // targets does not depend on the encoder.
  const auto records = t.inspect({media_files().hevc, media_files().muxed});
  EXPECT_EQ(records[0].targets, (std::vector<Target>{Target::mp4, Target::gif})) << "a silent video";
  EXPECT_EQ(records[1].targets, (std::vector<Target>{Target::gif, Target::mp3}));
}

TEST(MediaInspect, AnFfprobeThatCannotStartGivesConverter) {
  InspectCore t;
  t.tools_listing({"libx264"});
  // Must follow tools_listing, which writes a working ffprobe under the same name. Kind and size
  // are still expected below, as neither needs ffprobe to run.
  t.script("ffprobe", "exit 0\n", 0644);  // located, but without its exec bit
  t.start();
  const auto records = t.inspect({media_files().muxed});
  EXPECT_EQ(records[0].problem, MediaProblem::converter);
  EXPECT_EQ(records[0].kind, MediaKind::video);
  EXPECT_EQ(records[0].size, fs::file_size(media_files().muxed));
}

}  // namespace
}  // namespace nuvex::core::manager::core
