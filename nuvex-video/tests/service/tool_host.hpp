#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-video/releases/tool_sources.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "testing/fake_tools/fake_tool.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/release_host/release_host.hpp"
#include "testing/release_host/tool_releases.hpp"

// Video tools over a tools folder ("tools"), a PATH folder ("bin") and custom copies ("custom")
// whose installs reach the release host stand-in; the releases of the three tools, published on
// demand, hold fake programs (or Debian's, for ffmpeg).
namespace nuvex::video::service {

namespace fs = std::filesystem;
namespace rh = testing::release_host;

inline const std::string kNightlyRepo = "yt-dlp/yt-dlp-nightly-builds";
inline const std::string kYtdlpTag = "2025.11.20";
inline const std::string kYtdlpZip = "yt-dlp_linux.zip";
inline const std::string kDenoRepo = "denoland/deno";
inline const std::string kDenoZip = "deno-x86_64-unknown-linux-gnu.zip";
inline const std::string kFfmpegRepo = "BtbN/FFmpeg-Builds";
inline const std::string kFfmpegArchive = "ffmpeg-master-latest-linux64-gpl.tar.xz";

// A default configuration changed by `change`.
template <typename Change>
VideoConfig configured(Change change) {
  VideoConfig config;
  change(config);
  return config;
}

struct ToolHost {
  ToolHost() {
    host_ = rh::ReleaseHost::start().value();
    for (const char* folder : {"tools", "bin", "custom", "logs", "made"}) fs::create_directories(dir_.path() / folder);
    env_->set("PATH", (dir_.path() / "bin").native());
  }

  // The service, made once the test has laid out the folders.
  VideoTools& tools(VideoConfig config = {}) {
    if (!tools_) {
      auto sources = releases::with_release_host(releases::ToolSources{}, host_->base(), host_->ca_file()).value();
      tools_ = VideoTools::create(dir_.path() / "tools", std::move(config),
                                  {.environment = env_, .clock = &clock_, .sources = std::move(sources)});
    }
    return *tools_;
  }

  fs::path at(const std::string& name) const { return dir_.path() / name; }
  fs::path log_of(std::string name) const {
    std::replace(name.begin(), name.end(), '/', '-');
    return dir_.path() / "logs" / name;
  }
  // A program at `name` answering like `tool`, its starts logged.
  void answering(const std::string& name, std::string_view tool) const {
    ASSERT_TRUE(testing::fake_tools::write_answering_tool(at(name), tool, log_of(name)));
  }
  void fake(const std::string& name, testing::fake_tools::FakeTool tool) const {
    if (!tool.start_log) tool.start_log = log_of(name);
    ASSERT_TRUE(testing::fake_tools::write_fake_tool(at(name), tool));
  }
  std::size_t starts_of(const std::string& name) const { return testing::fake_tools::starts(log_of(name)); }
  // The four tools as managed copies.
  void all_managed() const {
    for (const char* tool : {"yt-dlp", "ffmpeg", "ffprobe", "deno"}) answering("tools/" + std::string(tool), tool);
  }

  // A program's bytes as a fake of `tool` writes it.
  std::string fake_bytes(std::string_view tool, testing::fake_tools::FakeTool fake = {}) const {
    const fs::path made = dir_.path() / "made" / std::string(tool);
    if (fake.out.empty() && !fake.hang && fake.exit_code == 0) {
      EXPECT_TRUE(testing::fake_tools::write_answering_tool(made, tool));
    } else {
      EXPECT_TRUE(testing::fake_tools::write_fake_tool(made, fake));
    }
    return testing::fixtures::read_text_file(made).value();
  }

  // The unpacked yt-dlp build holding `program` as "yt-dlp_linux"; returns the archive's digest.
  std::string publish_ytdlp(const std::string& program) {
    const std::string zip = rh::zip_archive({rh::member_file("yt-dlp_linux", program, 0100755),
                                             rh::member_folder("_internal/"),
                                             rh::member_file("_internal/data.txt", "support")})
                                .value();
    const std::string digest = rh::sha256_of(zip);
    host_->publish(kNightlyRepo, kYtdlpTag, {{kYtdlpZip, zip}, {"SHA2-256SUMS", rh::sha256sum_lines({{kYtdlpZip, digest}})}});
    return digest;
  }
  void publish_ytdlp() { publish_ytdlp(fake_bytes("yt-dlp")); }
  void publish_deno() {
    fake_bytes("deno");
    const std::string zip = rh::deno_zip(dir_.path() / "made" / "deno").value();
    host_->publish(kDenoRepo, "v2.1.4",
                   {{kDenoZip, zip}, {kDenoZip + ".sha256sum", rh::sha256sum_lines({{kDenoZip, rh::sha256_of(zip)}})}});
  }
  void publish_ffmpeg() {
    static const std::string archive = rh::ffmpeg_tar_xz().value();
    host_->publish(kFfmpegRepo, "latest",
                   {{kFfmpegArchive, archive},
                    {"checksums.sha256", rh::sha256sum_lines({{kFfmpegArchive, rh::sha256_of(archive)}})}});
  }
  void publish_all() {
    publish_ytdlp();
    publish_deno();
    publish_ffmpeg();
  }
  // How often the host was asked for the release file.
  std::size_t asked(const std::string& file) const {
    const auto files = host_->files_asked();
    return static_cast<std::size_t>(std::count(files.begin(), files.end(), file));
  }

  testing::fixtures::TempDir dir_ = testing::fixtures::TempDir::create("tool-host").value();
  std::shared_ptr<platform::FakeEnvironment> env_ = std::make_shared<platform::FakeEnvironment>();
  concurrency::ManualClock clock_;
  std::unique_ptr<rh::ReleaseHost> host_;
  std::shared_ptr<VideoTools> tools_;
};

}  // namespace nuvex::video::service
