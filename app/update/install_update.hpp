#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/update/install_host.hpp"
#include "app/update/update_feed.hpp"
#include "app/update/update_releases.hpp"

namespace nuvex::core::manager::core {
class Core;
}

// From the user's choice of a version to the start of its package: the release picked from the
// feed, the package fetched and checked twice, the pending record written, the unfinished
// downloads handed to the next start, the Core shut down, the package started and the program
// ended.
namespace nuvex::app::update {

// The package's arguments.
inline constexpr std::string_view kPackageArgs[] = {"/P", "/UPDATE", "/R"};

// Starts the package file in a session of its own, its streams on /dev/null, inheriting no
// descriptor of the program's, and does not wait for it. It is told this process's id and the
// installed tree's root (two folders above the program file) in VANDU_UPDATE_PARENT and
// VANDU_UPDATE_ROOT. The error is the system's text.
std::expected<void, std::string> start_update_package(const std::filesystem::path& package);

struct InstallSite {
  core::manager::core::Core* core = nullptr;
  RunningBuild running;
  InstallHost* host = nullptr;
  // The feed reads (tests: the CA of their HTTPS server).
  FeedReadOptions read;
  // Tests: runs between the package's write and its read-back.
  std::function<void(const std::filesystem::path& package)> after_write;
  std::function<std::expected<void, std::string>(const std::filesystem::path& package)> start_package =
      start_update_package;
};

// `version` none: the newest release above the running version; a text: the release of exactly
// that version (older ones too). Success: the package runs and the program was asked to exit 0.
// The errors are the texts the pages show; a package that did not start is recorded "failed",
// the quit flag cleared and the program restarted, and its text returned only when the restart
// returns (a host without one).
std::expected<void, std::string> install_update(const InstallSite& site, const std::optional<std::string>& version);

}  // namespace nuvex::app::update
