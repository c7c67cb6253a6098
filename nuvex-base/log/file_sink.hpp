#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "nuvex-base/log/record.hpp"

namespace nuvex::log {

// Settings of the rolling log file: one file a day named "<prefix>.<UTC date>.<suffix>" in the
// folder, the newest `keep` files kept.
struct FileLogOptions {
  std::filesystem::path folder;
  std::string prefix = "vandu";
  std::string suffix = "log";
  std::size_t keep = 7;
  // Lines waiting for the writer thread; beyond this the oldest are dropped, never waited for.
  std::size_t queue_lines = 8192;
};

// A sink that hands lines to a background writer thread, which appends them to the day's file as
// "<time> <level> <target>: <message> <fields>". Creates the folder with its parents.
std::expected<std::shared_ptr<Sink>, std::string> open_file_log(const FileLogOptions& options);

// The file name for a day: "vandu.2026-12-16.log".
std::string daily_file_name(const FileLogOptions& options, std::chrono::system_clock::time_point time);

}  // namespace nuvex::log
