/*
 * Calls install_tool_archive directly, with the digest and the wanted program names given by the
 * test, so no release lookup or checksum file is involved. Each install publishes its archive on
 * the local release host, downloads it from there and unpacks it into the temporary tools folder.
 * The tests check which archive members count as programs, that a failure leaves the folder as it
 * was, and the order of the progress reports.
 */
#include "nuvex-video/installs/tool_archive.hpp"

#include <gtest/gtest.h>

#include <stop_token>

#include "install_host.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::installs {
namespace {

using testing::fixtures::read_text_file;
using testing::fixtures::write_text_file;
using testing::release_host::ArchiveMember;
using testing::release_host::member_device;
using testing::release_host::member_file;
using testing::release_host::member_hard_link;
using testing::release_host::member_link;
using tools::ToolKind;

const std::string kRepo = "BtbN/FFmpeg-Builds";
const std::string kTarName = "ffmpeg-master-latest-linux64-gpl.tar.xz";
const std::vector<std::string> kBoth{"ffmpeg", "ffprobe"};

// Installs append to the same `reports_` and nothing here clears it, so a test that checks reports
// should install once.
class ToolArchiveTest : public InstallHostTest {
 protected:
  // Publishes the archive and installs it with its own digest (or `digest`).
  std::expected<void, VideoError> install(const std::string& name, const std::string& bytes,
                                          std::span<const std::string> wanted, ToolKind tool = ToolKind::ffmpeg,
                                          std::optional<std::string> digest = std::nullopt, std::stop_token stop = {}) {
    // The repository and tag only form the download address, so Deno archives are published under
    // the same ones.
    host_->publish(kRepo, "latest", {{name, bytes}});
    // Without a `digest` the real one is computed from the bytes, so the checksum passes unless a
    // test asks for a mismatch.
    return install_tool_archive(clients(), host_->download_url(kRepo, "latest", name),
                                digest.value_or(testing::release_host::sha256_of(bytes)), wanted, tools(), sink_, tool,
                                stop);
  }
};

TEST_F(ToolArchiveTest, TheFfmpegReleasePutsBothProgramsDirectlyInTheToolsFolder) {
  const std::string archive = testing::release_host::ffmpeg_tar_xz().value();
  auto done = install(kTarName, archive, kBoth);
  ASSERT_TRUE(done.has_value()) << done.error().message();
  EXPECT_EQ(read_text_file(tools() / "ffmpeg").value(), read_text_file("/usr/bin/ffmpeg").value());
  EXPECT_EQ(read_text_file(tools() / "ffprobe").value(), read_text_file("/usr/bin/ffprobe").value());
  EXPECT_EQ(mode_of(tools() / "ffmpeg"), 0755u);
  EXPECT_EQ(mode_of(tools() / "ffprobe"), 0755u);
  const FolderListing listing = folder_listing(tools());
  // Exactly two entries also shows that the folders inside the archive are not recreated here.
  EXPECT_EQ(listing.size(), 2u) << "nothing else written, no archive left";
  const std::string size = std::to_string(archive.size());
  const std::vector<std::string> shape = report_shape();
  // The checks below read the first report and the last three; with fewer than three, `shape.end()
  // - 3` would point before the start.
  ASSERT_GE(shape.size(), 4u);
  EXPECT_EQ(shape.front(), "ffmpeg:0/" + size);
  const std::vector<std::string> tail(shape.end() - 3, shape.end());
  // The download ends with a report of all its bytes, and two reports without a total follow.
  // AMismatchFailsBeforeTheUnpackReport relies on that difference.
  EXPECT_EQ(tail, (std::vector<std::string>{"ffmpeg:" + size + "/" + size, "ffmpeg:0-", "ffmpeg:0-"}));
}

TEST_F(ToolArchiveTest, AZipReleaseReplacesAnExistingProgram) {
  fs::create_directories(tools());
  ASSERT_TRUE(write_text_file(tools() / "deno", "old deno").has_value());
  // The mode 0100755 is the regular-file type bits together with the permissions 0755.
  const std::string archive =
      testing::release_host::zip_archive({member_file("deno", "new deno", 0100755)}).value();
  const std::vector<std::string> wanted{"deno"};
  auto done = install("deno-x86_64-unknown-linux-gnu.zip", archive, wanted, ToolKind::deno);
  ASSERT_TRUE(done.has_value()) << done.error().message();
  EXPECT_EQ(read_text_file(tools() / "deno").value(), "new deno");
  EXPECT_EQ(mode_of(tools() / "deno"), 0755u);
  EXPECT_EQ(report_shape().back(), "deno:0-");
}

// Members that are not regular files inside the archive never become programs; the first member
// of a name wins.
TEST_F(ToolArchiveTest, HostileTarMembersAreSkipped) {
  // The folder where the release keeps its programs. The last row has one `ffmpeg` under it and
  // one at the top level, and the first must win, so a bare name can count too. The link and
  // device rows therefore fail by the member's type, not its place.
  const std::string top = "ffmpeg-master-latest-linux64-gpl/bin/";
  const struct {
    const char* name;
    std::vector<ArchiveMember> members;
    const char* error;  // none: installed, ffmpeg holding "first"
  } rows[] = {
      {"symbolic link", {member_link("ffmpeg", "/bin/sh")}, "archive error: ffmpeg not found in archive"},
      {"hard link",
       {member_file("other", "x"), member_hard_link(top + "ffmpeg", "other")},
       "archive error: ffmpeg not found in archive"},
      {"character device", {member_device("ffmpeg")}, "archive error: ffmpeg not found in archive"},
      {"climbing name", {member_file("../ffmpeg", "x", 0100755)}, "archive error: ffmpeg not found in archive"},
      {"absolute name", {member_file("/usr/bin/ffmpeg", "x", 0100755)}, "archive error: ffmpeg not found in archive"},
      {"two of a name", {member_file(top + "ffmpeg", "first"), member_file("ffmpeg", "second")}, nullptr},
  };
  const std::vector<std::string> wanted{"ffmpeg"};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts without a tools folder, so a program from an earlier row cannot hide a wrong
    // result.
    fs::remove_all(tools());
    auto archive = testing::release_host::tar_xz_archive(row.members);
    ASSERT_TRUE(archive.has_value()) << archive.error();
    auto done = install(kTarName, *archive, wanted);
    if (row.error == nullptr) {
      ASSERT_TRUE(done.has_value()) << done.error().message();
      // Both members would give a program called ffmpeg, so the content tells which one was taken.
      EXPECT_EQ(read_text_file(tools() / "ffmpeg").value(), "first");
      continue;
    }
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().message(), row.error);
    // folder_listing gives an empty map for a missing folder too, so this holds whether or not the
    // install created it.
    EXPECT_TRUE(folder_listing(tools()).empty()) << "no program, no staging file, no archive";
  }
}

// The link is the archive's only member and has the wanted name, so the zip reader too has to look
// at the member's type and report the program as missing.
TEST_F(ToolArchiveTest, ALinkInAZipIsNoProgram) {
  const std::string archive = testing::release_host::zip_archive({member_link("deno", "/bin/sh")}).value();
  const std::vector<std::string> wanted{"deno"};
  auto done = install("deno-x86_64-unknown-linux-gnu.zip", archive, wanted, ToolKind::deno);
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error().message(), "archive error: deno not found in archive");
  EXPECT_TRUE(folder_listing(tools()).empty());
}

// ffmpeg is in the archive and ffprobe is not. The old ffmpeg must stay untouched, so no program
// may be put in place before all the wanted ones are found.
TEST_F(ToolArchiveTest, WithoutFfprobeNeitherProgramIsReplaced) {
  fs::create_directories(tools());
  ASSERT_TRUE(write_text_file(tools() / "ffmpeg", "old ffmpeg").has_value());
  const FolderListing before = folder_listing(tools());
  auto done = install(kTarName, testing::release_host::ffmpeg_tar_xz(false).value(), kBoth);
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error().message(), "archive error: ffprobe not found in archive");
  EXPECT_EQ(folder_listing(tools()), before);
}

TEST_F(ToolArchiveTest, AMismatchFailsBeforeTheUnpackReport) {
  fs::create_directories(tools());
  ASSERT_TRUE(write_text_file(tools() / "ffmpeg", "old ffmpeg").has_value());
  const FolderListing before = folder_listing(tools());
  // The digest has the right length but is not the archive's, so the download completes and the
  // comparison fails.
  auto done = install(kTarName, testing::release_host::ffmpeg_tar_xz().value(), kBoth, ToolKind::ffmpeg,
                      std::string(64, '0'));
  ASSERT_FALSE(done.has_value());
  EXPECT_TRUE(done.error().is<VideoError::ChecksumMismatch>()) << done.error().message();
  EXPECT_EQ(folder_listing(tools()), before);
  // The reports after a finished download have no total, so a total in each one shows that
  // unpacking never began.
  for (const auto& report : reports_) EXPECT_TRUE(report.total.has_value()) << "only the download's reports";
}

TEST_F(ToolArchiveTest, OtherArchiveKindsAndAStopWriteNothing) {
  // The kind of archive is refused by its name, before any request; the body here is not an
  // archive at all.
  auto unknown = install("ffmpeg.tar.gz", "bytes", kBoth);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_TRUE(unknown.error().is<VideoError::Unsupported>()) << unknown.error().message();
  std::stop_source stop;
  // The stop is requested before the install starts, so a valid archive with the right digest must
  // still end as Cancelled.
  stop.request_stop();
  auto stopped = install(kTarName, testing::release_host::ffmpeg_tar_xz().value(), kBoth, ToolKind::ffmpeg,
                         std::nullopt, stop.get_token());
  ASSERT_FALSE(stopped.has_value());
  EXPECT_TRUE(stopped.error().is<VideoError::Cancelled>());
  EXPECT_FALSE(fs::exists(tools()));
  // Covers both installs above: neither asked the host for a file.
  EXPECT_TRUE(host_->files_asked().empty());
}

}  // namespace
}  // namespace nuvex::video::installs
