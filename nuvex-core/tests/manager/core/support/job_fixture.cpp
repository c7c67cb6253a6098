/*
 * Puts items and settings in the form a Core reads from its store, and clears a Core of running
 * jobs when a test ends. Settling pauses the items first, then polls by trying to reserve each
 * one.
 */
#include "support/job_fixture.hpp"

#include <stdexcept>

#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/jobs/capture_request.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-core/settings/stored_text.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core::testing {

store::DownloadItem http_item(std::string id, const std::string& url, const std::filesystem::path& dir) {
  store::DownloadItem item = plain_item(std::move(id), dir);
  item.url = url;
  item.file_name.clear();
  jobs::LinkRecord link;
  link.url = url;
  link.save_dir = dir;
  item.request = jobs::request_value_for_capture(link);
  return item;
}

// Starts from the defaults, not from what is stored, so edits of an earlier call are not carried
// over. A failure throws.
void store_settings(const CoreHome& home, const std::function<void(settings::Settings&)>& edit) {
  settings::Settings s = settings::Settings::defaults(settings::fixed_download_dir(home.dir.path() / "downloads"));
  edit(s);
  auto text = settings::to_stored_text(s, *home.protection);
  if (!text) throw std::runtime_error(text.error().message());
  if (auto put = home.open_store().put_setting("settings", *text); !put) throw std::runtime_error(put.error().message());
}

bool settle(Core& core, const std::vector<std::string>& ids) {
  core.pause_items(ids);
  // A reservation succeeds only while the item has no entry; it is given back at once.
  return nuvex::testing::fixtures::eventually([&] {
    // One busy item fails the whole pass, and the next pass starts again from the first id. A
    // reservation kept here would make the following pass fail on its own entry.
    for (const std::string& id : ids) {
      auto generation = core.reserve_job(id);
      if (!generation) return false;
      detail::members(core).release_job(id, *generation);
    }
    return true;
  });
}

}  // namespace nuvex::core::manager::core::testing
