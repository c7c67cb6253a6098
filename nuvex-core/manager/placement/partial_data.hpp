#pragma once

#include <string>
#include <string_view>

#include "nuvex-core/store/download_item.hpp"

// What a download leaves beside its file in the save folder, and removing it. Only the item's own
// entries inside its save folder are ever removed: a stored file name that is not one plain path
// component (it can come from torrent metadata or the video tool) removes nothing; a recorded part
// path is removed only when it lies directly in the save folder; a folder tree only when it is a
// real folder, never through a link.
namespace nuvex::core::manager::placement {

// The part folder of a download: its part file's name followed by this.
inline constexpr std::string_view kPartFolderSuffix = ".d";

// The hidden work folder of a video item: ".vandu-" followed by the first 12 characters of its id
// (the whole id when shorter).
std::string video_work_dir_name(std::string_view item_id);

// Removes the video item's work folder with everything in it (a real folder only, never through
// a link); a failure is logged, nothing else.
void remove_video_work_dir(const store::DownloadItem& item);

// Removes the item's partial data, each removal ignoring its failure, all steps always run:
// 1. the part path recorded in the resume record (`part_path`, else `partPath`): a folder tree
//    when its name ends in ".vandupart.d" and it is a folder, a file when it ends in ".vandupart",
//    anything else left alone;
// 2. the default part file, the save folder's file name + ".vandupart";
// 3. the default part folder, the same + ".vandupart.d";
// 4. for a video item, its work folder in the save folder.
void remove_part_files(const store::DownloadItem& item);

// Removes the finished file (the save folder's file name), then the partial data.
void remove_item_files(const store::DownloadItem& item);

}  // namespace nuvex::core::manager::placement
