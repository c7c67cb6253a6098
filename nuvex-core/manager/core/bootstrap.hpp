#pragma once

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/record_json.hpp"

namespace nuvex::core::manager::core {

// The program's version, as pages and the endpoint report it.
inline constexpr std::string_view kAppVersion = "1.0.9";

// The state a page starts from. An item or capture whose folder is not UTF-8 is left out of its
// list (logged with its id); writing fails with "path contains invalid UTF-8 characters" only
// when the data folder is not UTF-8.
struct Bootstrap {
  std::string version;
  std::vector<store::DownloadItem> items;
  std::vector<store::Category> categories;
  std::vector<store::Queue> queues;
  settings::Settings settings;
  std::vector<store::GrabberProject> grabber_projects;
  std::filesystem::path data_dir;
  std::vector<nuvex::core::capture::PendingCapture> captures;  // waiting for a decision
};

constexpr auto json_record(std::type_identity<Bootstrap>) {
  using json::field;
  using B = Bootstrap;
  using store::ListLeavingOutBadPaths;
  return json::record<B>("Bootstrap", field("version", &B::version),
                         field<ListLeavingOutBadPaths<store::DownloadItem>>("items", &B::items),
                         field("categories", &B::categories), field("queues", &B::queues),
                         field("settings", &B::settings), field("grabberProjects", &B::grabber_projects),
                         field("dataDir", &B::data_dir),
                         field<ListLeavingOutBadPaths<nuvex::core::capture::PendingCapture>>("captures", &B::captures));
}

}  // namespace nuvex::core::manager::core
