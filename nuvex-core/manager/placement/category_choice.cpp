/*
 * Chooses a category by a file name's extension and works out the folder that its files go to.
 * Both functions use only their arguments, so the caller supplies the current categories and
 * settings.
 */
#include "nuvex-core/manager/placement/category_choice.hpp"

#include <algorithm>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-core/manager/placement/builtin_categories.hpp"
#include "nuvex-core/manager/placement/extension.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::placement {
namespace {

// Looks at one group only, user or built-in. The result points into the caller's span and is null
// when nothing claims the extension.
const store::Category* first_claiming(std::span<const store::Category> categories, bool builtin,
                                      std::string_view extension) {
  for (const auto& category : categories) {
    if (category.builtin != builtin) continue;
    const bool claims = std::ranges::any_of(
        category.extensions, [&](const std::string& listed) { return text::ascii_iequal(listed, extension); });
    if (claims) return &category;
  }
  return nullptr;
}

}  // namespace

std::string pick_category(std::span<const store::Category> categories, std::string_view file_name) {
  const auto extension = lowercase_extension(file_name);
  if (!extension) return std::string(kOtherCategoryId);
  // Example: a user category listing "ZIP" takes "a.zip" even when the built-in compressed
  // category stands before it, because false, the user's group, is searched first.
  for (bool builtin : {false, true}) {
    if (const auto* category = first_claiming(categories, builtin, *extension)) return category->id;
  }
  return std::string(kOtherCategoryId);
}

std::filesystem::path category_save_dir(const store::Category* category, const std::filesystem::path& default_dir,
                                        bool use_category_folders) {
  // An own folder wins even for "other" and with category folders switched off.
  if (category != nullptr && category->save_dir) return *category->save_dir;
  if (category != nullptr && category->id != kOtherCategoryId && use_category_folders) {
    return default_dir / engine::naming::plain_component(category->name);
  }
  return default_dir;
}

}  // namespace nuvex::core::manager::placement
