#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-base/platform/folder_lock.hpp"

// The data folder a Core runs in: made private, taken by one process at a time, and its database
// recovered on request.
namespace nuvex::core::manager::core {

// Creates the folder (owner only) and its "logs" folder. The text names the step and the folder.
std::expected<void, std::string> make_data_dir(const std::filesystem::path& dir);

// The data folder's lock, for one process at a time. Held by another process: a text naming the
// folder and its holder. A file system without such locks gives an empty lock (logged), so the
// program stays usable, unguarded.
std::expected<platform::FolderLock, std::string> take_data_folder_lock(const std::filesystem::path& dir);

// For `--recover-database`: with the data folder's lock held (so no running VANDU has the file
// open), sets a damaged "nuvex.db" aside and copies what can be read into a new one; the text
// says where the damaged file is and what the new one holds. The kept file is named for the
// local time `now` ("nuvex.db.damaged-20261219-174501").
std::expected<std::string, std::string> recover_data_folder_database(const std::filesystem::path& dir,
                                                                     std::shared_ptr<const platform::DataProtection> protection,
                                                                     std::chrono::system_clock::time_point now);

}  // namespace nuvex::core::manager::core
