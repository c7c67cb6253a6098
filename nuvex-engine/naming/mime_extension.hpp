#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace nuvex::engine::naming {

// A table from MIME types to their registered file extensions, in the "mime.types" format: one
// type a line followed by its extensions, "#" starting a comment.
class MimeDatabase {
 public:
  MimeDatabase() = default;
  static MimeDatabase from_text(std::string_view text);
  // A file that cannot be read gives an empty table.
  static MimeDatabase from_file(const std::filesystem::path& file);
  // The system's table, /etc/mime.types, read once on first use.
  static const MimeDatabase& system();

  // The first extension listed for a lower-case type; none for an unknown type.
  std::optional<std::string> first_extension(std::string_view type) const;
  // The first type that lists a lower-case extension; none for an unknown one.
  std::optional<std::string> type_of_extension(std::string_view extension) const;

 private:
  std::map<std::string, std::string, std::less<>> first_;
  std::map<std::string, std::string, std::less<>> by_extension_;
};

// The extension, without dot, for a MIME type (parameters after ";" ignored, letter case
// ignored): the fixed table first, then the database. None for an empty or unknown type and for
// the generic binary types.
std::optional<std::string> extension_for_mime(
    std::string_view mime_type, const MimeDatabase& database = MimeDatabase::system());

// The MIME type of a file name's extension: the text after the last "." when that "." is not the
// name's first character and the text is not empty (letter case ignored); the fixed table first,
// then the database (first match). None without an extension or a match.
std::optional<std::string> mime_for_file_name(
    std::string_view name, const MimeDatabase& database = MimeDatabase::system());

// The sanitized name with the type's extension appended, when the name is not empty, has no
// extension of its own and the type maps to one; none otherwise (the caller keeps its name).
std::optional<std::string> add_extension_for_mime(
    std::string_view name, const std::optional<std::string>& content_type,
    const MimeDatabase& database = MimeDatabase::system());

}  // namespace nuvex::engine::naming
