/*
 * Runs probe_file on real media files and with scripts in place of ffprobe, and checks the facts
 * or the problem it reports. SetUp writes a wrapper that adds a line to the runs file and then
 * becomes the real ffprobe, so starts tells how many processes a probe took. Tests that need
 * another behaviour overwrite the wrapper through script before they probe. A fault in the
 * contents or in the tool comes back as a problem within the MediaFile, while a missing path is an
 * error of the call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "nuvex-base/concurrency/clock.hpp"

#include "nuvex-video/media/probe/probe_file.hpp"
#include "testing/fake_tools/fake_tool.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/media_fixtures/media_fixtures.hpp"

// probe_file with Debian's ffprobe (5.1, which does not know -show_stream_groups) behind a
// wrapper that counts its starts, on the small files of testing/media_fixtures.
namespace nuvex::video::media {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;
using nuvex::testing::media_fixtures::MediaFixtures;

class ProbeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    auto files = nuvex::testing::media_fixtures::media_fixtures();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with empty paths.
    ASSERT_TRUE(files) << files.error();
    files_ = *files;
    ffprobe_ = dir_.path() / "ffprobe";
    // The quoted $@ passes each argument on unchanged, even one with blanks, and exec puts ffprobe
    // in the shell's place, so its output and exit code are what the caller gets.
    script(ffprobe_, "echo run >> '" + runs().string() + "'\nexec /usr/bin/ffprobe \"$@\"\n");
  }
  static void script(const fs::path& path, const std::string& body) {
    ASSERT_TRUE(write_text_file(path, "#!/bin/sh\n" + body));
    ::chmod(path.c_str(), 0755);
  }
  fs::path runs() const { return dir_.path() / "runs"; }
  // The wrapper makes the runs file at its first start, so no file means no start.
  std::size_t starts() const { return fs::exists(runs()) ? nuvex::testing::fake_tools::starts(runs()) : 0; }
  MediaFile probe(const fs::path& path) {
    auto file = probe_file(ffprobe_, path);
    EXPECT_TRUE(file.has_value()) << (file ? "" : file.error().message());
    // The failure is already recorded above; an empty MediaFile lets the test go on without
    // reading the value of an error.
    return file ? *file : MediaFile{};
  }

  TempDir dir_ = TempDir::create("probe").value();
  MediaFixtures files_;
  fs::path ffprobe_;
};

TEST_F(ProbeFile, AFolderNamedLikeAVideoIsAFolderWithItsTotal) {
  // The name ends in .mp4 to show that being a folder comes before the extension.
  const fs::path folder = dir_.path() / "clips.mp4";
  fs::create_directories(folder / "inner");
  ASSERT_TRUE(write_text_file(folder / "a.bin", "12345"));
  ASSERT_TRUE(write_text_file(folder / "inner/b.bin", "678"));
  const MediaFile file = probe(folder);
  EXPECT_TRUE(file.folder);
  EXPECT_EQ(file.ext, "");
  EXPECT_EQ(file.kind, MediaKind::other);
  // 5 bytes in a.bin and 3 in inner/b.bin, so subfolders count.
  EXPECT_EQ(file.size, 8u);
  EXPECT_EQ(file.problem, std::nullopt);
  EXPECT_EQ(starts(), 0u);
}

TEST_F(ProbeFile, ALinkToAFolderIsNoFolder) {
  fs::create_directories(dir_.path() / "real");
  fs::create_directory_symlink(dir_.path() / "real", dir_.path() / "linked.mp4");
  const MediaFile file = probe(dir_.path() / "linked.mp4");
  EXPECT_FALSE(file.folder);
  // As the link is not taken for a folder, the .mp4 in its own name decides the kind, and reading
  // it as a video then fails.
  EXPECT_EQ(file.kind, MediaKind::video);
  EXPECT_EQ(file.problem, MediaProblem::unreadable);
}

TEST_F(ProbeFile, ADocumentRunsNoFfprobe) {
  ASSERT_TRUE(write_text_file(dir_.path() / "notes.txt", "four"));
  const MediaFile file = probe(dir_.path() / "notes.txt");
  // Compares the whole value, so a field filled beyond what name and size give would fail here.
  EXPECT_EQ(file, MediaFile::basic(dir_.path() / "notes.txt", 4));
  EXPECT_EQ(starts(), 0u);
}

TEST_F(ProbeFile, AMissingPathIsAnIoError) {
  auto file = probe_file(ffprobe_, dir_.path() / "gone.mp4");
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error().get_if<errors::VideoError::Io>()->error.value(), ENOENT);
}

TEST_F(ProbeFile, RealFilesGiveTheirFactsInTwoRunsEach) {
  {
    const MediaFile random = probe(files_.random_mp4);
    EXPECT_EQ(random.problem, MediaProblem::unreadable);
    EXPECT_EQ(random.kind, MediaKind::video);
    EXPECT_EQ(random.size, 4096u);
    EXPECT_TRUE(random.targets.empty());
    EXPECT_EQ(starts(), 2u) << "the first run refused -show_stream_groups";
  }
  EXPECT_EQ(probe(files_.random_heic).problem, MediaProblem::heic);
  {
    const MediaFile jpeg = probe(files_.exif_rotated_jpeg);
    EXPECT_EQ(jpeg.kind, MediaKind::image);
    // Taller than wide: the size is the one after the rotation is applied, here from the Exif tag
    // and in the next block for a video.
    EXPECT_EQ(jpeg.width, 240u);
    EXPECT_EQ(jpeg.height, 320u);
  }
  {
    const MediaFile rotated = probe(files_.rotated);
    EXPECT_EQ(rotated.kind, MediaKind::video);
    EXPECT_EQ(rotated.width, 240u);
    EXPECT_EQ(rotated.height, 320u);
  }
  // Both files are GIFs, so the extension alone cannot settle the kind: an animation counts as
  // video and a still one as image.
  EXPECT_EQ(probe(files_.animated_gif).kind, MediaKind::video);
  EXPECT_EQ(probe(files_.still_gif).kind, MediaKind::image);
  {
    const MediaFile mp3 = probe(files_.mp3_with_cover);
    EXPECT_EQ(mp3.kind, MediaKind::audio);
    EXPECT_TRUE(mp3.has_cover);
    // The cover is a picture inside the file, but it must not lend its size to an audio file.
    EXPECT_EQ(mp3.width, std::nullopt);
    EXPECT_EQ(mp3.audio_codec, "mp3");
  }
  {
    const MediaFile hevc = probe(files_.hevc);
    EXPECT_EQ(hevc.video_codec, "hevc");
    // An HEVC video is offered mp4 as its first target, while the muxed file in the next block is
    // not offered mp4 at all.
    EXPECT_EQ(hevc.targets.front(), Target::mp4);
  }
  {
    const MediaFile muxed = probe(files_.muxed);
    EXPECT_EQ(muxed.kind, MediaKind::video);
    EXPECT_EQ(muxed.width, 320u);
    EXPECT_TRUE(muxed.has_audio);
    EXPECT_NEAR(muxed.fps.value_or(0), 25, 0.01);
    EXPECT_NEAR(muxed.duration.value_or(0), 4, 0.1);
    EXPECT_EQ(muxed.targets, (std::vector<Target>{Target::webm, Target::gif, Target::mp3}));
  }
  {
    const MediaFile avif = probe(files_.avif);
    EXPECT_EQ(avif.kind, MediaKind::image);
    EXPECT_EQ(avif.problem, std::nullopt);
  }
  EXPECT_TRUE(probe(files_.alpha_png).has_alpha);
  // Eleven files are probed above with two starts each, 22 in all, so the refused option is not
  // remembered from one probe to the next. Another probe added to this test has to raise the
  // number.
  EXPECT_EQ(starts(), 2u * 11u);
}

TEST_F(ProbeFile, TheSecondRunDropsOnlyTheStreamGroups) {
  // Logs the arguments in place of a fixed word, one line per start, so the two command lines can
  // be compared.
  script(ffprobe_, "echo \"$*\" >> '" + runs().string() + "'\nexec /usr/bin/ffprobe \"$@\"\n");
  (void)probe(files_.muxed);
  std::ifstream log(runs());
  std::string first, second;
  std::getline(log, first);
  std::getline(log, second);
  const std::string common = "-v error -print_format json -show_format -show_streams";
  EXPECT_EQ(first, common + " -show_stream_groups -i " + files_.muxed.string());
  EXPECT_EQ(second, common + " -i " + files_.muxed.string());
}

TEST_F(ProbeFile, AnotherFailureOfTheFirstRunIsFinal) {
  // The message does not complain about the option, so a second run without it is not tried and
  // the count stays at 1.
  script(ffprobe_, "echo run >> '" + runs().string() + "'\necho 'Invalid data found when processing input' >&2\nexit 1\n");
  const MediaFile file = probe(files_.muxed);
  EXPECT_EQ(file.problem, MediaProblem::unreadable);
  EXPECT_EQ(file.kind, MediaKind::video);
  EXPECT_EQ(starts(), 1u);
}

TEST_F(ProbeFile, AnFfprobeThatCannotStartIsTheConvertersFault) {
  // Removed after it was located, or a custom path without the exec bit: not the file's problem.
  EXPECT_EQ(probe_file(dir_.path() / "removed-ffprobe", files_.muxed)->problem, MediaProblem::converter);
  // A file that exists but has no exec bit fails at the start just as a missing one does.
  const fs::path no_exec = dir_.path() / "no-exec-ffprobe";
  ASSERT_TRUE(write_text_file(no_exec, "#!/bin/sh\nexit 0\n"));
  ::chmod(no_exec.c_str(), 0644);
  const MediaFile file = *probe_file(no_exec, files_.muxed);
  EXPECT_EQ(file.problem, MediaProblem::converter);
  // The size is filled in even though ffprobe never ran.
  EXPECT_EQ(file.size, fs::file_size(files_.muxed));
}

TEST_F(ProbeFile, AnFfprobeOverItsMinuteIsKilledAndTheFileUnreadable) {
  using namespace std::chrono_literals;
  const fs::path started = dir_.path() / "started";
  // The started file tells the test that the script is running. With exec, sleep takes the shell's
  // place, so killing that one process leaves no sleep behind.
  script(ffprobe_, "touch '" + started.string() + "'\nexec sleep 3600\n");
  concurrency::ManualClock clock;
  // Runs on another thread, because probe_file returns only once the clock has been moved and this
  // thread has to move it.
  auto probing = std::async(std::launch::async, [&] { return probe_file(ffprobe_, files_.random_heic, {}, clock); });
  ASSERT_TRUE(nuvex::testing::fixtures::eventually([&] { return fs::exists(started); }));
  // Waits until the probe is waiting on the clock. If the time were advanced before that, the
  // limit could be reckoned from the later time and not be reached.
  ASSERT_TRUE(clock.wait_blocked(1));
  // One second past the minute, without any real waiting.
  clock.advance(61s);
  auto file = probing.get();
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->problem, MediaProblem::heic) << "a time-out names no known fault: failed, here heic";
}

TEST_F(ProbeFile, OutputThatIsNotJsonIsUnreadable) {
  // The script ends with exit code 0, so it is the failed parse that gives the problem. As with
  // the other faults, the heic file gets its own problem in place of unreadable.
  script(ffprobe_, "echo 'not json'\n");
  EXPECT_EQ(probe(files_.muxed).problem, MediaProblem::unreadable);
  EXPECT_EQ(probe(files_.random_heic).problem, MediaProblem::heic);
}

}  // namespace
}  // namespace nuvex::video::media
