/*
 * Works out the names a result goes through and claims the final one. One function proposes a name
 * beside the input, one derives the temporary name to write to first, and one moves the finished
 * file to the wanted name or a numbered variant. The first two only compute paths; the move alone
 * changes the disk.
 */
#include "nuvex-video/media/output_paths.hpp"

#include <cerrno>
#include <string>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-engine/storage/move.hpp"
#include "nuvex-video/media/file_name_parts.hpp"
#include "nuvex-video/media/detail/free_sibling.hpp"
#include "nuvex-video/media/media_kind.hpp"

namespace nuvex::video::media {
namespace {

// Takes an unsigned byte so that the bytes of multi-byte UTF-8 characters, 0x80 and up, are not
// negative and do not pass as control characters.
bool refused_in_names(unsigned char c) {
  return c < 0x20 || c == 0x7f || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' ||
         c == '\\' || c == '|';
}

// The label with what Windows refuses dropped, trimmed, trailing dots removed.
std::string clean_label(std::string_view label) {
  std::string kept;
  for (std::size_t i = 0; i < label.size(); ++i) {
    const auto c = static_cast<unsigned char>(label[i]);
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < label.size()) {
      const auto next = static_cast<unsigned char>(label[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        // With the loop's own step this passes both bytes; dropping only C2 would leave a lone
        // continuation byte.
        ++i;
        continue;
      }
    }
    if (!refused_in_names(c)) kept.push_back(static_cast<char>(c));
  }
  // White space goes before the dots, so dots hidden behind it are reached: "cut.. " becomes
  // "cut.." and then "cut".
  std::string trimmed(text::trim(kept));
  while (!trimmed.empty() && trimmed.back() == '.') trimmed.pop_back();
  return trimmed;
}

}  // namespace

std::filesystem::path sibling_output_path(const std::filesystem::path& input, std::optional<std::string_view> label,
                                          std::string_view extension) {
  std::string name = stem_of(input).value_or("file");
  const std::string cleaned = label ? clean_label(*label) : std::string();
  if (!cleaned.empty()) name += " (" + cleaned + ")";
  name += ".";
  name += extension;
  auto output = input;
  output.replace_filename(name);
  return output;
}

std::filesystem::path temp_sibling_path(const std::filesystem::path& path) {
  auto temp = path;
  temp.replace_filename(stem_of(path).value_or("") + ".nuvextmp." + lower_extension(path));
  return temp;
}

std::expected<std::filesystem::path, std::error_code> free_sibling_path(const std::filesystem::path& source,
                                                                        const std::filesystem::path& wanted) {
  return detail::free_sibling_path_with(source, wanted, {});
}

namespace detail {

std::expected<std::filesystem::path, std::error_code> free_sibling_path_with(
    const std::filesystem::path& source, const std::filesystem::path& wanted,
    const std::function<void(const std::filesystem::path&)>& before_move) {
  const std::string stem = stem_of(wanted).value_or("");
  const auto extension = extension_of(wanted);
  const std::string suffix = extension ? "." + *extension : std::string();
  // The first round tries the wanted name itself, so "photos.zip" is followed by "photos (2).zip".
  for (int n = 1; n <= kLastNameNumber; ++n) {
    auto target = wanted;
    if (n > 1) target.replace_filename(stem + " (" + std::to_string(n) + ")" + suffix);
    // Called right before each attempt, so a file the callback creates at the target is met by the
    // move that follows.
    if (before_move) before_move(target);
    auto moved = engine::storage::move_no_replace(source, target);
    // A taken name comes back as an outcome, not as an error, and leads to the next number. A real
    // error would repeat for other names, so it ends the search.
    if (!moved) return std::unexpected(moved.error());
    if (*moved == engine::storage::MoveOutcome::moved) return target;
  }
  return std::unexpected(std::error_code(EEXIST, std::system_category()));
}

}  // namespace detail
}  // namespace nuvex::video::media
