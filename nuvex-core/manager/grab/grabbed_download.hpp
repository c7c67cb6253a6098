#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "nuvex-base/url/url.hpp"
#include "nuvex-core/grabber/found_file.hpp"
#include "nuvex-core/grabber/grabber_config.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"

namespace nuvex::core::manager::grab {

// What one download_grabbed call shares between its files.
struct GrabContext {
  std::string project_id;
  grabber::GrabberConfig config;
  std::optional<url::Url> start;  // the trimmed start URL, when it parses
  std::optional<std::filesystem::path> save_dir;
  bool keep_structure = false;
};

// The folder of a found file: none without a save folder; the save folder; with keep structure
// the save folder / host / each folder segment of the URL's path, percent-decoded, every one of
// them (the host too) cleaned by sanitize_file_name, so no part climbs out of the save folder.
std::optional<std::filesystem::path> grabbed_folder(const std::string& file_url,
                                                    const std::optional<std::filesystem::path>& save_dir,
                                                    bool keep_structure);

// The download of one found file: its URL, name, size and referrer, the folder above, and the
// project's cookies and basic login only when the file is on the start URL's site.
capture::NewDownload grabbed_download(const grabber::FoundFile& file, const GrabContext& context);

}  // namespace nuvex::core::manager::grab
