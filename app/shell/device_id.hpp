#pragma once

#include <filesystem>
#include <string>

namespace nuvex::app::shell {

// This computer's id towards the account service and the phone relay, kept in `device_id` in the
// account folder. The file's UTF-8 text without white space at both ends is the id when it is
// exactly 32 bytes long, and the file is left as it is. Otherwise (missing, unreadable, not
// UTF-8, another length) a new random id of 32 lower-case hexadecimal digits is written there
// (0600) and used; a failed write is logged and the new id is still used for this run.
std::string load_device_id(const std::filesystem::path& account_folder);

}  // namespace nuvex::app::shell
