#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-video/releases/tool_clients.hpp"
#include "nuvex-video/releases/tool_sources.hpp"
#include "nuvex-video/tools/tool_progress.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/release_host/release_host.hpp"
#include "testing/release_host/tool_releases.hpp"

namespace nuvex::video::installs {

namespace fs = std::filesystem;

// What a folder holds: each entry's relative path, size, mode and modification time, to show that
// a failed install left it as it was.
using FolderListing = std::map<std::string, std::string>;
inline FolderListing folder_listing(const fs::path& folder) {
  FolderListing listing;
  std::error_code error;
  if (!fs::exists(folder, error)) return listing;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    listing[fs::relative(entry.path(), folder).string()] =
        std::to_string(info.st_size) + " " + std::to_string(info.st_mode) + " " + std::to_string(info.st_mtim.tv_sec) +
        "." + std::to_string(info.st_mtim.tv_nsec);
  }
  return listing;
}

inline std::uint32_t mode_of(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// The release host stand-in, the clients that reach it, a tools folder and the reports.
class InstallHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = testing::release_host::ReleaseHost::start();
    ASSERT_TRUE(started.has_value()) << started.error();
    host_ = std::move(*started);
    sources_ = releases::with_release_host(releases::ToolSources{}, host_->base(), host_->ca_file()).value();
    clients_.emplace(releases::tools_http_clients(std::nullopt, sources_).value());
    dir_.emplace(testing::fixtures::TempDir::create("installs").value());
  }

  fs::path tools() const { return dir_->path() / "data" / "tools"; }
  const releases::ToolClients& clients() const { return *clients_; }

  // The reports' byte counts; a report without a total is written as "N-".
  std::vector<std::string> report_shape() const {
    std::vector<std::string> shape;
    for (const auto& report : reports_) {
      shape.push_back(std::string(tools::tool_name(report.tool)) + ":" + std::to_string(report.downloaded) +
                      (report.total ? "/" + std::to_string(*report.total) : "-"));
    }
    return shape;
  }

  std::unique_ptr<testing::release_host::ReleaseHost> host_;
  releases::ToolSources sources_;
  std::optional<releases::ToolClients> clients_;
  std::optional<testing::fixtures::TempDir> dir_;
  std::vector<tools::ToolProgress> reports_;
  const tools::ToolProgressSink sink_ = [this](const tools::ToolProgress& p) { reports_.push_back(p); };
};

}  // namespace nuvex::video::installs
