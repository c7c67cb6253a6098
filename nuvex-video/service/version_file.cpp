/*
 * Converts the cached versions to JSON and back. Reading gives an empty list for input it cannot
 * use, while writing returns its errors as text. The names in the `json_record` functions are the
 * keys on disk, so renaming one changes the file's form, which `kVersionFileForm` tells apart.
 */
#include "nuvex-video/service/version_file.hpp"

#include <cstdint>
#include <system_error>
#include <type_traits>

#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-base/text/utf8.hpp"

namespace nuvex::video::service {
namespace {

// The file's form; a file of another one is read as empty.
constexpr std::uint32_t kVersionFileForm = 1;

// One StoredVersion laid flat: `path` holds its key, and the stamp is spread over two numbers.
struct ProgramEntry {
  std::string path;
  std::int64_t modified_ns = 0;
  std::uint64_t size = 0;
  std::string version;
};

struct VersionFile {
  // A new record starts with the current form, so the writer need not set it.
  std::uint32_t version = kVersionFileForm;
  std::vector<ProgramEntry> programs;
};

// The argument carries no data; its type alone selects the overload.
constexpr auto json_record(std::type_identity<ProgramEntry>) {
  using json::field;
  using P = ProgramEntry;
  return json::record<P>("ProgramEntry", field("path", &P::path), field("modifiedNs", &P::modified_ns),
                         field("size", &P::size), field("version", &P::version));
}

constexpr auto json_record(std::type_identity<VersionFile>) {
  using json::field;
  using F = VersionFile;
  return json::record<F>("VersionFile", field("version", &F::version), field("programs", &F::programs));
}

}  // namespace

std::vector<StoredVersion> read_version_file(const std::filesystem::path& file) {
  const std::optional<std::string> text = platform::read_whole_file(file);
  if (!text) return {};
  auto read = json::read_text<VersionFile>(*text);
  if (!read || read->version != kVersionFileForm) return {};
  std::vector<StoredVersion> versions;
  versions.reserve(read->programs.size());
  // Taken by non-const reference so that the strings can be moved out of the parsed record.
  for (ProgramEntry& entry : read->programs) {
    versions.push_back(StoredVersion{std::move(entry.path), FileStamp{entry.modified_ns, entry.size},
                                     std::move(entry.version)});
  }
  return versions;
}

std::expected<void, std::string> write_version_file(const std::filesystem::path& file,
                                                    const std::vector<StoredVersion>& versions) {
  std::error_code ec;
  if (versions.empty()) {
    // Removing a file that does not exist sets no error, so clearing twice succeeds.
    std::filesystem::remove(file, ec);
    if (ec) return std::unexpected("cannot remove " + file.string() + ": " + ec.message());
    return {};
  }
  VersionFile record;
  for (const StoredVersion& stored : versions) {
    // JSON text must be UTF-8. Skipping the entry lets the others still be written; the skipped
    // version stays in memory only.
    if (!text::is_valid_utf8(stored.key) || !text::is_valid_utf8(stored.version)) continue;
    record.programs.push_back(ProgramEntry{stored.key, stored.stamp.modified_ns, stored.stamp.size, stored.version});
  }
  auto text = json::write_pretty_text(record);
  if (!text) return std::unexpected("cannot serialise " + file.string() + ": " + text.error().message());
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return std::unexpected("cannot create folder " + file.parent_path().string() + ": " + ec.message());
  auto temp = file;
  // Appends to the name without a separator: "tool-versions.json" gives "tool-versions.json.tmp"
  // in the same folder, so the finished file can be renamed within one file system.
  temp += ".tmp";
  auto written = platform::write_file_atomic(file, *text, 0644, {.temp_path = temp, .skip_unchanged = true});
  if (!written) return std::unexpected(written.error().message());
  return {};
}

}  // namespace nuvex::video::service
