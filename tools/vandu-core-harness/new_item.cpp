/*
 * Builds a download record from little more than an address, then returns it without adding it to
 * the core. The steps feed one another: the file name picks the category, the category picks the
 * folder, and the folder goes into the stored request. Reordering them would leave later fields
 * built from empty values.
 */
#include "tools/vandu-core-harness/new_item.hpp"

#include <chrono>

#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/manager/jobs/capture_request.hpp"
#include "nuvex-core/manager/placement/category_choice.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-engine/naming/url_name.hpp"

namespace nuvex::tools::core_harness {

namespace mc = core::manager;

core::store::DownloadItem new_item(mc::core::Core& core, std::string_view url, std::optional<std::string> queue_id) {
  const core::settings::Settings settings = core.settings();
  core::store::DownloadItem item;
  item.id = platform::new_uuid();
  item.kind = engine::records::DownloadKind::from_url(url);
  item.url = std::string(url);
  // Trimming serves only the parse; item.url keeps the text as given. An address that does not
  // parse leaves the file name empty, and the category is then picked from that empty name.
  if (auto address = url::Url::parse(text::trim(url))) {
    if (auto name = engine::naming::name_from_url(*address)) item.file_name = engine::naming::detail::clean_file_name(*name);
  }
  const auto categories = core.categories();
  item.category = mc::placement::pick_category(categories, item.file_name);
  // Stays null when no category has the picked id. Otherwise it points into `categories`, which
  // must outlive its use below.
  const core::store::Category* category = nullptr;
  for (const auto& c : categories) {
    if (c.id == item.category) category = &c;
  }
  item.save_dir =
      mc::placement::category_save_dir(category, settings.downloads.default_dir, settings.downloads.use_category_folders);
  mc::jobs::LinkRecord link;
  link.url = item.url;
  link.save_dir = item.save_dir;
  item.request = mc::jobs::request_value_for_capture(link);
  item.queue_id = std::move(queue_id);
  // Reads the item's queue id because the parameter has just been moved from.
  item.position = core.next_queue_position(item.queue_id);
  item.connections = settings.downloads.default_connections;
  item.added_at = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return item;
}

}  // namespace nuvex::tools::core_harness
