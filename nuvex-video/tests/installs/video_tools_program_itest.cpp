#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "install_host.hpp"
#include "testing/launchers/child_process.hpp"

namespace nuvex::video::installs {
namespace {

namespace rh = testing::release_host;

// The developer program as a developer runs it against the release host stand-in: each report on
// a line, then the installed programs.
TEST_F(InstallHostTest, TheDeveloperProgramInstallsFfmpegAndPrintsItsReports) {
  const std::string archive = rh::ffmpeg_tar_xz().value();
  const std::string asset = "ffmpeg-master-latest-linux64-gpl.tar.xz";
  host_->publish("BtbN/FFmpeg-Builds", "latest",
                 {{asset, archive}, {"checksums.sha256", rh::sha256sum_lines({{asset, rh::sha256_of(archive)}})}});
  auto ran = testing::launchers::run_command({VANDU_VIDEO_TOOLS_PROGRAM, "--release-host", host_->base(), "--ca",
                                              host_->ca_file().string(), "install", "ffmpeg", "--tools-dir",
                                              tools().string()},
                                             std::chrono::minutes(2));
  ASSERT_TRUE(ran.has_value()) << ran.error();
  EXPECT_EQ(ran->exit_code, 0) << ran->err;
  const std::string size = std::to_string(archive.size());
  EXPECT_TRUE(ran->out.starts_with("ffmpeg 0\nffmpeg 0 / " + size + "\n")) << ran->out;
  EXPECT_TRUE(ran->out.ends_with("ffmpeg " + size + " / " + size + "\nffmpeg 0\nffmpeg 0\n" + (tools() / "ffmpeg").string() +
                                 "\n" + (tools() / "ffprobe").string() + "\n"))
      << ran->out;
  EXPECT_EQ(mode_of(tools() / "ffprobe"), 0755u);
}

TEST_F(InstallHostTest, TheDeveloperProgramSaysWhyAnInstallFailed) {
  auto ran = testing::launchers::run_command({VANDU_VIDEO_TOOLS_PROGRAM, "--release-host", host_->base(), "--ca",
                                              host_->ca_file().string(), "install", "deno", "--tools-dir",
                                              tools().string()},
                                             std::chrono::minutes(2));
  ASSERT_TRUE(ran.has_value()) << ran.error();
  EXPECT_EQ(ran->exit_code, 1);
  EXPECT_EQ(ran->out, "deno 0\n");
  EXPECT_NE(ran->err.find("no redirect to a release tag"), std::string::npos) << ran->err;
}

}  // namespace
}  // namespace nuvex::video::installs
