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
#include "testing/release_host/published_tools.hpp"
#include "testing/release_host/release_host.hpp"
#include "testing/release_host/tool_releases.hpp"

// Video tools over a tools folder ("tools"), a PATH folder ("bin") and custom copies ("custom")
// whose installs reach the release host stand-in; the releases of the three tools, published on
// demand, hold fake programs (or Debian's, for ffmpeg).
namespace nuvex::video::service {

namespace fs = std::filesystem;
namespace rh = testing::release_host;

using rh::kDenoZip;
using rh::kFfmpegArchive;
using rh::kYtdlpTag;
using rh::kYtdlpZip;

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

  rh::PublishedTools published() const { return {*host_, dir_.path() / "made"}; }
  std::string fake_bytes(std::string_view tool, testing::fake_tools::FakeTool fake = {}) const {
    return published().fake_bytes(tool, fake);
  }
  std::string publish_ytdlp(const std::string& program) { return published().ytdlp(program); }
  void publish_ytdlp() { published().ytdlp(); }
  void publish_deno() { published().deno(); }
  void publish_ffmpeg() { published().ffmpeg(); }
  std::size_t asked(const std::string& file) const { return published().asked(file); }

  testing::fixtures::TempDir dir_ = testing::fixtures::TempDir::create("tool-host").value();
  std::shared_ptr<platform::FakeEnvironment> env_ = std::make_shared<platform::FakeEnvironment>();
  concurrency::ManualClock clock_;
  std::unique_ptr<rh::ReleaseHost> host_;
  std::shared_ptr<VideoTools> tools_;
};

}  // namespace nuvex::video::service
