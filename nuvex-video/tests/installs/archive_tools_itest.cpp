/*
 * Runs install_deno and install_ffmpeg against a local release host and checks the programs,
 * reports and errors they leave. Each test publishes an archive with a checksum file, may change
 * how the host answers the latest-release lookup, then installs into a temporary tools folder.
 * Both fixtures take the host, clients and progress sink from InstallHostTest and add their own
 * archive. The two installers are held to different rules: a failed lookup ends a Deno install but
 * sends an FFmpeg install to the tag `latest`, and their checksum files are searched differently.
 */
#include "nuvex-video/installs/archive_tools.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install_host.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "testing/fixtures/cached_folder.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::installs {
namespace {

namespace rh = testing::release_host;
using testing::fixtures::read_text_file;
using testing::fixtures::write_text_file;
using tools::ToolKind;

const std::string kDenoRepo = "denoland/deno";
const std::string kDenoAsset = "deno-x86_64-unknown-linux-gnu.zip";
const std::string kFfmpegRepo = "BtbN/FFmpeg-Builds";
const std::string kFfmpegAsset = "ffmpeg-master-latest-linux64-gpl.tar.xz";

// Packs one Deno archive per test and publishes it under a fixed tag, so tests vary only the
// checksum text and the lookup's answer.
class DenoInstallTest : public InstallHostTest {
 protected:
  void SetUp() override {
    InstallHostTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so without this check the
    // set-up would go on without a host.
    if (HasFatalFailure()) return;
    archive_ = deno_archive();
  }
  // npm's deno when it is there (about 100 MB, so packed once per machine and program size); the
  // install does not run it, so any program shows the rules.
  static std::string deno_archive() {
    const fs::path program = rh_program();
    // The program's size is part of the cache key, so a Deno of another size gets its own folder
    // instead of the archive packed earlier.
    const std::string name = "deno-release-" + std::to_string(fs::file_size(program));
    auto folder = testing::fixtures::cached_folder(name, "deno.zip", [&](const fs::path& into) -> std::expected<void, std::string> {
      auto packed = rh::deno_zip(program);
      if (!packed) return std::unexpected(packed.error());
      std::error_code error;
      fs::create_directories(into, error);
      return write_text_file(into / "deno.zip", *packed);
    });
    return read_text_file(folder.value() / "deno.zip").value();
  }
  // The tests compare the installed file with this same path, so the fallback program works as
  // well as the real one.
  static fs::path rh_program() {
    const fs::path npm = fs::path(VANDU_SOURCE_DIR) / "testing/deno/node_modules/@deno/linux-x64-glibc/deno";
    std::error_code error;
    return fs::is_regular_file(npm, error) ? npm : fs::path("/usr/bin/true");
  }
  void publish(const std::string& sums) {
    host_->publish(kDenoRepo, "v2.1.4", {{kDenoAsset, archive_}, {kDenoAsset + ".sha256sum", sums}});
  }
  std::expected<fs::path, VideoError> install() {
    // The sink appends to `reports_`; clearing it lets a test that installs in a loop see only the
    // latest run.
    reports_.clear();
    return install_deno(clients(), sources_, tools(), sink_);
  }
  std::string archive_;
};

TEST_F(DenoInstallTest, TheChecksumFileLayoutsGiveTheDigest) {
  const std::string digest = rh::sha256_of(archive_);
  const std::string upper = rh::heading_table({kDenoAsset, digest});
  // The same digest is published in two layouts, as sha256sum lines and as a table with headings,
  // and both must lead to the same install.
  for (const std::string& sums : {rh::sha256sum_lines({{kDenoAsset, digest}}), upper}) {
    SCOPED_TRACE(sums);
    fs::create_directories(tools());
    // An older program is in place on each pass, so success also shows that it is replaced.
    ASSERT_TRUE(write_text_file(tools() / "deno", "an older deno").has_value());
    publish(sums);
    log::CapturedLog log;
    auto installed = install();
    ASSERT_TRUE(installed.has_value()) << installed.error().message();
    EXPECT_EQ(*installed, tools() / "deno");
    EXPECT_EQ(read_text_file(*installed).value(), read_text_file(rh_program()).value());
    EXPECT_EQ(mode_of(*installed), 0755u);
    // One entry means that neither the archive nor a temporary file stays beside the program.
    EXPECT_EQ(folder_listing(tools()).size(), 1u);
    for (const auto& report : reports_) EXPECT_EQ(report.tool, ToolKind::deno);
    ASSERT_GE(report_shape().size(), 5u);
    // The first report has zero bytes and no total.
    EXPECT_EQ(report_shape().front(), "deno:0-");
    EXPECT_TRUE(log.contains("nuvex_video::tools: installing deno tag=v2.1.4 asset=" + kDenoAsset)) << log.sink().lines().back();
  }
}

// The `error` column is the exact message expected; an empty one stands for a ChecksumMismatch. In
// the first row the asset's own digest is on the second line, and the install is still expected to
// compare with the digest that comes first. The FFmpeg test with `other.zip` on its first line
// expects the opposite, a match by name.
TEST_F(DenoInstallTest, AChecksumFileWithoutItsDigestFails) {
  const std::string other = rh::sha256_of("another file");
  const struct {
    const char* name;
    std::string sums;
    std::string error;
  } rows[] = {
      {"another file's digest first", rh::sha256sum_lines({{"deno-aarch64.zip", other}, {kDenoAsset, rh::sha256_of(archive_)}}),
       ""},
      {"empty", "", "checksum for " + kDenoAsset + " not found in the published checksum file"},
      {"63 digits", std::string(63, 'a') + "  " + kDenoAsset + "\n", "checksum for " + kDenoAsset + " not found in the published checksum file"},
      {"65 digits", std::string(65, 'a') + "  " + kDenoAsset + "\n", "checksum for " + kDenoAsset + " not found in the published checksum file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    publish(row.sums);
    auto installed = install();
    ASSERT_FALSE(installed.has_value());
    if (row.error.empty()) {
      EXPECT_TRUE(installed.error().is<VideoError::ChecksumMismatch>()) << installed.error().message();
    } else {
      EXPECT_EQ(installed.error().message(), row.error);
    }
    // Checked on each row, since the rows share one tools folder and a program left by one would
    // show in the next.
    EXPECT_FALSE(fs::exists(tools() / "deno"));
  }
}

// The release is published in full, so the lookup's answer is the only thing that can stop the
// install. No file may be requested, and the tools folder, which the set-up does not make, must
// still be absent.
TEST_F(DenoInstallTest, AFailedLookupFailsWithoutAGuessedTag) {
  publish(rh::sha256sum_lines({{kDenoAsset, rh::sha256_of(archive_)}}));
  host_->answer_latest(kDenoRepo, rh::LatestAnswer::not_found);
  auto installed = install();
  ASSERT_FALSE(installed.has_value());
  EXPECT_TRUE(host_->files_asked().empty());
  EXPECT_FALSE(fs::exists(tools()));
}

// The archive is passed to publish() rather than taken from `archive_`, because one test publishes
// an archive that lacks ffprobe. The installed programs are compared with those in /usr/bin, so
// the machine needs both.
class FfmpegInstallTest : public InstallHostTest {
 protected:
  void SetUp() override {
    InstallHostTest::SetUp();
    if (HasFatalFailure()) return;
    archive_ = rh::ffmpeg_tar_xz().value();
  }
  void publish(const std::string& tag, const std::string& sums, const std::string& archive) {
    host_->publish(kFfmpegRepo, tag, {{kFfmpegAsset, archive}, {"checksums.sha256", sums}});
  }
  std::expected<void, VideoError> install() {
    reports_.clear();
    return install_ffmpeg(clients(), sources_, tools(), sink_);
  }
  std::string archive_;
};

TEST_F(FfmpegInstallTest, BothProgramsAreReplacedEvenWhenOnlyOneIsMissing) {
  fs::create_directories(tools());
  ASSERT_TRUE(write_text_file(tools() / "ffmpeg", "older ffmpeg").has_value());
  // The checksum file covers a whole release, so another asset's line stands first and must be
  // passed over.
  publish("autobuild-2025-11-12", rh::sha256sum_lines({{"other.zip", rh::sha256_of("x")}, {kFfmpegAsset, rh::sha256_of(archive_)}}), archive_);
  auto installed = install();
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  EXPECT_EQ(read_text_file(tools() / "ffmpeg").value(), read_text_file("/usr/bin/ffmpeg").value());
  EXPECT_EQ(read_text_file(tools() / "ffprobe").value(), read_text_file("/usr/bin/ffprobe").value());
  EXPECT_EQ(folder_listing(tools()).size(), 2u) << "nothing else written";
  for (const auto& report : reports_) EXPECT_EQ(report.tool, ToolKind::ffmpeg);
}

TEST_F(FfmpegInstallTest, AFailedLookupTakesTheReleaseTaggedLatest) {
  // The lines come from another helper and carry "./out/", a layout the other tests do not use,
  // and the digest must still be found.
  publish("latest", rh::starred_lines({{kFfmpegAsset, rh::sha256_of(archive_)}}, "./out/"), archive_);
  host_->answer_latest(kFfmpegRepo, rh::LatestAnswer::not_found);
  auto installed = install();
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  std::vector<std::string> paths;
  for (const auto& request : host_->host().requests()) paths.push_back(request.path);
  // The request path proves that the checksum file was fetched under the tag `latest` after the
  // lookup failed.
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/" + kFfmpegRepo + "/releases/download/latest/checksums.sha256"), paths.end());
  EXPECT_TRUE(fs::exists(tools() / "ffprobe"));
}

TEST_F(FfmpegInstallTest, TheAssetNameIsMatchedWithItsCase) {
  // Only the name in the checksum file changes; the archive is still published under its usual
  // name, so the failure comes from the name comparison.
  std::string capital = kFfmpegAsset;
  capital[0] = 'F';
  publish("latest", rh::sha256sum_lines({{capital, rh::sha256_of(archive_)}}), archive_);
  auto installed = install();
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error().message(), "checksum for " + kFfmpegAsset + " not found in the published checksum file");
  EXPECT_FALSE(fs::exists(tools()));
}

TEST_F(FfmpegInstallTest, WithoutFfprobeInTheArchiveNeitherIsReplaced) {
  fs::create_directories(tools());
  ASSERT_TRUE(write_text_file(tools() / "ffmpeg", "older ffmpeg").has_value());
  ASSERT_TRUE(write_text_file(tools() / "ffprobe", "older ffprobe").has_value());
  // The listing holds sizes, modes and modification times, so even rewriting a file with the same
  // bytes would normally show.
  const FolderListing before = folder_listing(tools());
  const std::string lacking = rh::ffmpeg_tar_xz(false).value();
  // The digest is taken from the incomplete archive, so the checksum passes and the failure comes
  // from unpacking.
  publish("latest", rh::sha256sum_lines({{kFfmpegAsset, rh::sha256_of(lacking)}}), lacking);
  auto installed = install();
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error().message(), "archive error: ffprobe not found in archive");
  EXPECT_EQ(folder_listing(tools()), before) << "no temporary file either";
}

}  // namespace
}  // namespace nuvex::video::installs
