/*
 * Decides whether a new download belongs to a category other than "other", judging by one name:
 * the download's own, else the one a link check answered with, else one derived from the address.
 */
#include <string>

#include "nuvex-core/capture/url_file_name.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/placement/category_choice.hpp"

namespace nuvex::core::manager::capture {

bool CaptureFlow::is_categorized(const NewDownload& download, const jobs::LinkCheck& check) const {
  std::string name;
  if (download.file_name) {
    name = *download.file_name;  // given: as it is, also when empty
  } else if (check && check->has_value() && !(*check)->file_name.empty()) {
    // A check that is absent, failed or without a name never gets here, so it counts for nothing.
    name = (*check)->file_name;
  } else {
    name = nuvex::core::capture::file_name_from_url(download.url);
  }
  return placement::pick_category(core_.categories(), name) != "other";
}

}  // namespace nuvex::core::manager::capture
