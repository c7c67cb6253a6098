#pragma once

#include <filesystem>

namespace nuvex::video::media::shrink {

// Deletes the files x264 wrote under the prefix (progress::two_pass_log_prefix) ("P-0.log", "P-0.log.temp", "P-0.log.mbtree"):
// the entries of its folder whose names are the prefix's name followed by "-" or ".", so the logs
// of prefix n never take those of 10n. Best effort: nothing is reported.
void remove_pass_logs(const std::filesystem::path& prefix);

// Holds the prefix of one video shrink and removes its logs when it goes, on every way out.
class PassLog {
 public:
  explicit PassLog(std::filesystem::path prefix) : prefix_(std::move(prefix)) {}
  PassLog(const PassLog&) = delete;
  PassLog& operator=(const PassLog&) = delete;
  ~PassLog() { remove_pass_logs(prefix_); }
  const std::filesystem::path& prefix() const { return prefix_; }

 private:
  std::filesystem::path prefix_;
};

}  // namespace nuvex::video::media::shrink
