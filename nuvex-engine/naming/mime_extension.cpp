/*
 * Maps MIME types to extensions and back, asking a built-in table first and a parsed "mime.types"
 * table second. Parsing fills two maps in one pass, one for each direction, and in both the first
 * entry for a key stays. Keys are stored in lower case, so the lookup functions lower their input
 * before they search.
 */
#include "nuvex-engine/naming/mime_extension.hpp"

#include <array>
#include <fstream>
#include <sstream>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::engine::naming {
namespace {

// The views point at string literals, so a row owns nothing.
struct Row {
  std::string_view type;
  std::string_view extension;  // empty: the type names no extension
};

// Types must be written in lower case, because they are compared with lowered input. Order matters
// for the reverse lookup, where the first row with an extension wins: "xml" gives text/xml and
// "exe" gives application/x-msdownload. The array size has to grow with the rows.
constexpr std::array<Row, 28> kFixed = {{
    {"text/xml", "xml"},
    {"application/xml", "xml"},
    {"text/html", "html"},
    {"text/plain", "txt"},
    {"image/jpeg", "jpg"},
    {"image/svg+xml", "svg"},
    {"video/mp4", "mp4"},
    {"video/mp2t", "ts"},
    {"audio/mp4", "m4a"},
    {"audio/mpeg", "mp3"},
    {"application/zip", "zip"},
    {"application/x-zip-compressed", "zip"},
    {"application/pdf", "pdf"},
    {"application/gzip", "gz"},
    {"application/x-gzip", "gz"},
    {"application/json", "json"},
    {"application/x-msi", "msi"},
    {"application/x-msdownload", "exe"},
    {"application/vnd.microsoft.portable-executable", "exe"},
    {"application/vnd.rar", "rar"},
    {"application/x-rar-compressed", "rar"},
    {"application/x-7z-compressed", "7z"},
    {"application/dash+xml", "mpd"},
    {"application/x-mpegurl", "m3u8"},
    {"application/vnd.apple.mpegurl", "m3u8"},
    {"application/octet-stream", ""},
    {"binary/octet-stream", ""},
    {"application/unknown", ""},
}};

constexpr std::string_view kSystemTable = "/etc/mime.types";

}  // namespace

MimeDatabase MimeDatabase::from_text(std::string_view text) {
  MimeDatabase db;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string type;
    std::string extension;
    // A blank line, a comment line or a type without extensions adds nothing.
    if (!(words >> type) || !(words >> extension)) continue;
    // The first line that lists a type wins.
    const std::string lower_type = text::ascii_lower(type);
    // From "image/jpeg jpeg jpg", the first map gets image/jpeg to "jpeg", while the second maps
    // both "jpeg" and "jpg" back to the type. A later line for the same type can still add new
    // extensions to the second map.
    db.first_.try_emplace(lower_type, extension);
    do {
      db.by_extension_.try_emplace(text::ascii_lower(extension), lower_type);
    } while (words >> extension);
  }
  return db;
}

MimeDatabase MimeDatabase::from_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return from_text(text.str());
}

const MimeDatabase& MimeDatabase::system() {
  // Initialised once, even with several threads calling; later changes to the file are not seen by
  // the running process.
  static const MimeDatabase db = from_file(kSystemTable);
  return db;
}

std::optional<std::string> MimeDatabase::first_extension(std::string_view type) const {
  // The maps compare with std::less<>, so a view is looked up without building a string.
  const auto it = first_.find(type);
  if (it == first_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> MimeDatabase::type_of_extension(std::string_view extension) const {
  const auto it = by_extension_.find(extension);
  if (it == by_extension_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> mime_for_file_name(std::string_view name, const MimeDatabase& database) {
  const auto dot = name.rfind('.');
  // ".profile" and "name." have no extension here. "archive.tar.gz" goes on with "gz" alone.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  const std::string extension = text::ascii_lower(name.substr(dot + 1));
  for (const auto& row : kFixed) {
    // Rows with an empty extension serve only the other direction and are skipped.
    if (!row.extension.empty() && row.extension == extension) return std::string(row.type);
  }
  return database.type_of_extension(extension);
}

std::optional<std::string> extension_for_mime(std::string_view mime_type,
                                              const MimeDatabase& database) {
  // Without a ";" the find gives npos and the whole text is used; "Text/HTML; charset=utf-8"
  // becomes "text/html".
  const std::string_view bare = text::trim(mime_type.substr(0, mime_type.find(';')));
  if (bare.empty()) return std::nullopt;
  const std::string type = text::ascii_lower(bare);
  for (const auto& row : kFixed) {
    if (row.type == type) {
      // Returning here, not falling through, keeps the database from supplying an extension for a
      // generic type.
      if (row.extension.empty()) return std::nullopt;
      return std::string(row.extension);
    }
  }
  return database.first_extension(type);
}

std::optional<std::string> add_extension_for_mime(std::string_view name,
                                                  const std::optional<std::string>& content_type,
                                                  const MimeDatabase& database) {
  // An existing extension is never replaced, even when the content type disagrees with it.
  if (name.empty() || has_extension(name) || !content_type) return std::nullopt;
  const auto extension = extension_for_mime(*content_type, database);
  if (!extension) return std::nullopt;
  // Cleaned once more so the joined name keeps the length cap.
  return sanitize_file_name(sanitize_file_name(name) + "." + *extension);
}

}  // namespace nuvex::engine::naming
