/*
 * Builds file names from titles: one function makes the cleaned stem, and the other two add an
 * extension, either given or worked out from address and MIME type. Without a stem neither of them
 * gives a name.
 */
#include "nuvex-core/capture/title_names.hpp"

#include <algorithm>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/capture/name_parts.hpp"
#include "nuvex-core/capture/url_file_name.hpp"
#include "nuvex-core/manager/helpers/extension_lists.hpp"
#include "nuvex-engine/naming/mime_extension.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::capture {

using manager::helpers::is_media_extension;

std::optional<std::string> file_stem_from_title(std::string_view title) {
  std::string_view kept = text::trim(title);
  // Only one ending is dropped, so "a.mp4.mp4" gives "a.mp4".
  if (std::size_t dot = kept.rfind('.'); dot != std::string_view::npos && is_media_extension(kept.substr(dot + 1))) {
    kept = kept.substr(0, dot);
  }
  // Dropping the ending can bare a space: "Clip .mp4" leaves "Clip ", which is trimmed here.
  kept = text::trim(kept);
  if (kept.empty()) return std::nullopt;
  std::string stem(kept);
  std::replace(stem.begin(), stem.end(), '/', '_');
  std::replace(stem.begin(), stem.end(), '\\', '_');
  return engine::naming::sanitize_file_name(stem);
}

std::optional<std::string> video_file_name_from_title(std::string_view title, std::string_view extension) {
  auto stem = file_stem_from_title(title);
  if (!stem) return std::nullopt;
  return *stem + "." + std::string(extension);
}

std::optional<std::string> stream_file_name_from_title(std::string_view title, std::string_view address,
                                                       const std::optional<std::string>& mime_type) {
  auto stem = file_stem_from_title(title);
  if (!stem) return std::nullopt;
  const std::string from_address = file_name_from_url(address);
  std::optional<std::string> extension;
  // The address may have an extension that is not a media one; the result then stays empty and the
  // MIME type is tried. For "watch.php" with audio/mpeg, "php" is passed over and the name ends in
  // ".mp3".
  if (auto own = name_extension(from_address)) extension = is_media_extension(*own);
  if (!extension && mime_type) {
    if (auto typed = engine::naming::extension_for_mime(*mime_type)) extension = is_media_extension(*typed);
  }
  return *stem + "." + extension.value_or("mp4");
}

}  // namespace nuvex::core::capture
