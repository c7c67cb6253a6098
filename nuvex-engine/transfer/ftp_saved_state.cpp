/*
 * Compares size and modification time; a size known on one side only counts as changed, a missing
 * time does not.
 */
#include "nuvex-engine/transfer/ftp_saved_state.hpp"

namespace nuvex::engine::transfer {

bool ftp_file_changed(const records::ResumeState& saved, const FtpServerFile& server) {
  if (saved.total_size != server.size) return true;
  return saved.last_modified && server.last_modified && *saved.last_modified != *server.last_modified;
}

}  // namespace nuvex::engine::transfer
