#pragma once

#include <optional>
#include <string>

#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::engine::transfer {

// What the probe says about the server's file, for the check of a saved FTP state.
struct FtpServerFile {
  std::optional<std::uint64_t> size;
  std::optional<std::string> last_modified;
  bool resumable = false;
};

// Whether the server's file is another one than the saved state's: the sizes are not both
// absent or both equal, or both modification times are known and differ.
bool ftp_file_changed(const records::ResumeState& saved, const FtpServerFile& server);

}  // namespace nuvex::engine::transfer
