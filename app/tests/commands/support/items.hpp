/*
 * Puts test data in place for the command tests: an idle download in a Core's store, and a small
 * file on disk. The two know nothing of each other, so a test that needs an item whose file exists
 * calls both with the same folder and name.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::app::commands::testing {

// One idle item added through the Core ("later"), its file `name` in `dir`; its id.
inline std::string add_idle_item(core::manager::core::Core& core, const std::string& name,
                                 const std::filesystem::path& dir, const std::string& description = "") {
  core::manager::capture::NewDownload download;
  // The host is this machine, so even an item that did start would ask no outside server.
  download.url = "http://127.0.0.1:9/" + name;
  download.file_name = name;
  download.save_dir = dir;
  download.description = description;
  auto added = core.add_items({download}, core::manager::capture::StartMode{core::manager::capture::start_mode::Later{}});
  // front() on an empty list is undefined, so a count other than one throws first and ends the
  // test there.
  if (!added || added->size() != 1) throw std::runtime_error("add_items failed");
  return added->front().id;
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes = "data") {
  // An ofstream creates the file but not the folders above it.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace nuvex::app::commands::testing
