/*
 * Turns files found by a grabber project into downloads. The Core method loads the project's row,
 * decodes its saved results and config, and gathers what the files share into one context; each
 * wanted file is then mapped to a download with a folder worked out from its URL, and the lot goes
 * to add_items in one call. Results or a config that cannot be decoded count as empty or default,
 * while a project that is not found ends the call with an error.
 */
#include "nuvex-core/manager/grab/grabbed_download.hpp"

#include <algorithm>
#include <set>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/percent_encoding.hpp"
#include "nuvex-core/grabber/site.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::grab {

std::optional<std::filesystem::path> grabbed_folder(const std::string& file_url,
                                                    const std::optional<std::filesystem::path>& save_dir,
                                                    bool keep_structure) {
  if (!save_dir || !keep_structure) return save_dir;
  std::filesystem::path folder = *save_dir;
  auto url = url::Url::parse(file_url);
  if (!url) return folder;
  if (url->host_record()) folder /= engine::naming::sanitize_file_name(url->hostname());
  if (!url->has_opaque_path()) {
    const auto& segments = url->path_segments();
    // The last segment names the file and is left out: for the path /a/b/c.zip the folders a and b
    // are added below the host's. Writing the bound as `i + 1` also keeps an empty list from
    // wrapping around, as `size() - 1` would.
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
      // A decoded separator stays part of its segment's one folder ("2024%2F05" gives "2024_05"):
      // the sanitizer alone would keep only what follows it.
      std::string segment = text::to_valid_utf8(url::percent_decode(segments[i]));
      std::replace(segment.begin(), segment.end(), '/', '_');
      std::replace(segment.begin(), segment.end(), '\\', '_');
      folder /= engine::naming::sanitize_file_name(segment);
    }
  }
  return folder;
}

capture::NewDownload grabbed_download(const grabber::FoundFile& file, const GrabContext& context) {
  capture::NewDownload download;
  download.url = file.url;
  download.file_name = file.file_name;
  download.size = file.size;
  download.referer = file.referer;
  download.save_dir = grabbed_folder(file.url, context.save_dir, context.keep_structure);
  download.grabber_project = context.project_id;
  const auto target = url::Url::parse(file.url);
  // Without a start URL that parses, no file counts as being on the site, so neither cookies nor
  // login are handed out.
  const bool same_site = context.start && target && grabber::same_host(*context.start, *target);
  if (same_site && !context.config.cookies.empty()) download.cookies = context.config.cookies;
  const auto& login = context.config.login;
  // A login that has a form URL is not passed on as user name and password.
  if (same_site && login && !login->form_url) {
    download.username = login->username;
    download.password = login->password;
  }
  return download;
}

}  // namespace nuvex::core::manager::grab

namespace nuvex::core::manager::core {

std::expected<std::vector<store::DownloadItem>, std::string> Core::download_grabbed(
    std::string_view project_id, const std::vector<std::string>& urls, std::optional<std::filesystem::path> save_dir,
    bool keep_structure, const capture::StartMode& mode) {
  auto projects = store().load_grabber_projects();
  // Points into `projects`, so that list must stay alive and unchanged as long as this is used.
  const store::GrabberProject* project = nullptr;
  if (projects) {
    for (const auto& p : *projects) {
      if (p.id == project_id) project = &p;
    }
  }
  // A failed read of the store ends here too, with the same message as an id that matches no
  // project.
  if (project == nullptr) return std::unexpected(std::string("unknown grabber project"));

  std::vector<grabber::FoundFile> files;
  if (const json::Value* stored = project->results.is_object() ? project->results.find("files") : nullptr) {
    if (auto read = json::read_value<std::vector<grabber::FoundFile>>(*stored)) files = std::move(*read);
  }
  grab::GrabContext context;
  context.project_id = project->id;
  if (auto config = json::read_value<grabber::GrabberConfig>(project->config)) context.config = std::move(*config);
  if (auto start = url::Url::parse(text::trim(context.config.start_url))) context.start.emplace(std::move(*start));
  context.save_dir = std::move(save_dir);
  context.keep_structure = keep_structure;

  // Found files are checked against this set, so the downloads follow the order of the stored
  // results, not that of `urls`. A URL asked for twice adds nothing more, and one that is not
  // among the results is passed over silently.
  const std::set<std::string, std::less<>> wanted(urls.begin(), urls.end());
  std::vector<capture::NewDownload> downloads;
  for (const grabber::FoundFile& file : files) {
    if (wanted.contains(file.url)) downloads.push_back(grab::grabbed_download(file, context));
  }
  return add_items(std::move(downloads), mode);
}

}  // namespace nuvex::core::manager::core
