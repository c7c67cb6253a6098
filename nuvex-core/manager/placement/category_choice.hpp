#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "nuvex-core/store/rows.hpp"

// Which category a file belongs to, and where a category's files go.
namespace nuvex::core::manager::placement {

// The id of the category for a file name: the first category, in list order, that lists the
// name's extension (ASCII case ignored), the user's categories before the built-in ones whatever
// their positions; "other" for a name without an extension or one no category claims.
std::string pick_category(std::span<const store::Category> categories, std::string_view file_name);

// The folder for a category's files: its own save folder when it has one; else, when
// `use_category_folders` is on and the category is not "other", the default folder joined with the
// category's display name (Video for the built-in video category; a name that is not one plain
// path component, such as "../x", is sanitized first so it stays inside); else the default folder.
// `category` may be null.
std::filesystem::path category_save_dir(const store::Category* category, const std::filesystem::path& default_dir,
                                        bool use_category_folders);

}  // namespace nuvex::core::manager::placement
