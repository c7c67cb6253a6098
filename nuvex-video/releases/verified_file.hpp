#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "nuvex-video/tools/tool_progress.hpp"

namespace nuvex::video::releases {

// Bytes between two periodic progress reports of a download.
inline constexpr std::uint64_t kProgressStepBytes = 262'144;

// The stage a release file's body flows through: each piece is written whole to the file,
// added to the SHA-256 state and counted; a report goes out at the start, whenever 256 KiB more
// arrived since the last one (at piece boundaries), and at the end. The file is made 0600 and
// stays so: only a verified file is made executable, by the caller.
class VerifiedFile {
 public:
  // Creates (or truncates) `path` and sends the first report.
  static std::expected<VerifiedFile, std::error_code> create(const std::filesystem::path& path, tools::ToolKind tool,
                                                             std::optional<std::uint64_t> total,
                                                             const tools::ToolProgressSink& progress);
  VerifiedFile(VerifiedFile&&) noexcept;
  VerifiedFile& operator=(VerifiedFile&&) noexcept;
  ~VerifiedFile();  // closes the file if still open; removes nothing

  std::expected<void, std::error_code> write(std::string_view piece);
  // Flushes the file to stable storage, closes it, sends the last report and gives the digest as
  // 64 lower-case hexadecimal digits.
  std::expected<std::string, std::error_code> finish();
  // Closes the file and removes it (a failed removal is ignored).
  void discard();

  std::uint64_t downloaded() const;

 private:
  struct State;
  explicit VerifiedFile(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace nuvex::video::releases
