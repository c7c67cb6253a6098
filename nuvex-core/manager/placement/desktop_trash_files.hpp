#pragma once

#include <ctime>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/store/download_item.hpp"

// "Delete with files" while the trash is in use: the finished file goes to the desktop's trash,
// where the file manager can restore it; the partial data is removed as always.
namespace nuvex::core::manager::placement {

// Whether the item's finished file (a plain name in its save folder) is there while no desktop
// trash can take it: deleting its files would delete it for good.
bool file_lacks_trash(const store::DownloadItem& item, const platform::Environment& env);

// Moves the finished file to its trash, then removes the partial data. A file no trash can take is
// deleted (the deleting page said so first); a file whose move failed otherwise stays, logged.
void trash_item_files(const store::DownloadItem& item, const platform::Environment& env, std::time_t now);

}  // namespace nuvex::core::manager::placement
