/*
 * Runs the built tools program as a child process against the fixture's release host and judges it
 * from outside, by exit code, printed text and installed files. A test publishes releases on
 * host_, or leaves one out to provoke a failure, then passes the host's base address and CA file
 * as flags, with tools() as the target folder. The ensure and update runs share that folder, so
 * the second starts from what the first installed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "install_host.hpp"
#include "testing/release_host/published_tools.hpp"
#include "testing/launchers/child_process.hpp"

namespace nuvex::video::installs {
namespace {

namespace rh = testing::release_host;

// The developer program as a developer runs it against the release host stand-in: each report on
// a line, then the installed programs.
TEST_F(InstallHostTest, TheDeveloperProgramInstallsFfmpegAndPrintsItsReports) {
  const std::string archive = rh::ffmpeg_tar_xz().value();
  const std::string asset = "ffmpeg-master-latest-linux64-gpl.tar.xz";
  // The checksum line is computed from the same bytes that are served, so the digest check has a
  // matching entry.
  host_->publish("BtbN/FFmpeg-Builds", "latest",
                 {{asset, archive}, {"checksums.sha256", rh::sha256sum_lines({{asset, rh::sha256_of(archive)}})}});
  auto ran = testing::launchers::run_command({VANDU_VIDEO_TOOLS_PROGRAM, "--release-host", host_->base(), "--ca",
                                              host_->ca_file().string(), "install", "ffmpeg", "--tools-dir",
                                              tools().string()},
                                             std::chrono::minutes(2));
  ASSERT_TRUE(ran.has_value()) << ran.error();
  EXPECT_EQ(ran->exit_code, 0) << ran->err;
  const std::string size = std::to_string(archive.size());
  // The output is pinned at its start and end; how many progress lines come between is left open.
  EXPECT_TRUE(ran->out.starts_with("ffmpeg 0\nffmpeg 0 / " + size + "\n")) << ran->out;
  EXPECT_TRUE(ran->out.ends_with("ffmpeg " + size + " / " + size + "\nffmpeg 0\nffmpeg 0\n" + (tools() / "ffmpeg").string() +
                                 "\n" + (tools() / "ffprobe").string() + "\n"))
      << ran->out;
  // ffprobe comes out of the same archive as ffmpeg, so its mode shows that the second program was
  // made executable too.
  EXPECT_EQ(mode_of(tools() / "ffprobe"), 0755u);
}

TEST_F(InstallHostTest, TheDeveloperProgramSaysWhyAnInstallFailed) {
  // No deno release is published here, so the lookup fails after the first report and the output
  // stops at one line.
  auto ran = testing::launchers::run_command({VANDU_VIDEO_TOOLS_PROGRAM, "--release-host", host_->base(), "--ca",
                                              host_->ca_file().string(), "install", "deno", "--tools-dir",
                                              tools().string()},
                                             std::chrono::minutes(2));
  ASSERT_TRUE(ran.has_value()) << ran.error();
  EXPECT_EQ(ran->exit_code, 1);
  EXPECT_EQ(ran->out, "deno 0\n");
  EXPECT_NE(ran->err.find("no redirect to a release tag"), std::string::npos) << ran->err;
}

// ensure and update as the set-up run and the yt-dlp update give them, on the tool host's flags.
TEST_F(InstallHostTest, TheDeveloperProgramEnsuresAndUpdatesTheTools) {
  const rh::PublishedTools published{*host_, dir_->path() / "made"};
  published.all();
  const std::vector<std::string> host_flags = {"--tool-release-host", host_->base(), "--tool-release-ca",
                                               host_->ca_file().string()};
  // The host flags go before the command word and --tools-dir after it, so both positions are
  // exercised.
  auto run = [&](const char* command) {
    std::vector<std::string> args = {VANDU_VIDEO_TOOLS_PROGRAM};
    args.insert(args.end(), host_flags.begin(), host_flags.end());
    args.insert(args.end(), {command, "--tools-dir", tools().string()});
    return testing::launchers::run_command(args, std::chrono::minutes(2));
  };
  auto ensured = run("ensure");
  ASSERT_TRUE(ensured.has_value()) << ensured.error();
  EXPECT_EQ(ensured->exit_code, 0) << ensured->err;
  EXPECT_TRUE(ensured->out.starts_with("yt-dlp 0\n")) << ensured->out;
  for (const char* tool : {"ytDlp", "ffmpeg", "ffprobe", "deno"}) {
    EXPECT_NE(ensured->out.find(std::string("\"tool\": \"") + tool + "\""), std::string::npos) << tool;
  }
  EXPECT_EQ(ensured->out.find("\"source\": \"missing\""), std::string::npos) << ensured->out;
  // Must follow ensure: the folder already holds the published yt-dlp, which is why the answer is
  // upToDate.
  auto updated = run("update");
  ASSERT_TRUE(updated.has_value()) << updated.error();
  EXPECT_EQ(updated->exit_code, 0) << updated->err;
  EXPECT_EQ(updated->out, "{\n  \"status\": \"upToDate\",\n  \"version\": \"2025.11.12\"\n}\n");
}

}  // namespace
}  // namespace nuvex::video::installs
