/*
 * Turns a destination and a name into an open part file and the final path it belongs to. The
 * folder is created first, because the free space is then asked of that folder; after that the
 * conflict policy picks the name. Without an earlier final path, part files are created
 * exclusively, so creating one is what claims a name against other downloads. One helper makes a
 * single attempt at one name, a second repeats it with fresh names, and a third also notes a part
 * file that blocked the wanted name.
 */
#include "nuvex-engine/storage/prepare_output.hpp"

#include <fmt/format.h>

#include <string>

#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-engine/naming/unique_file_name.hpp"
#include "nuvex-engine/storage/disk_error.hpp"
#include "nuvex-engine/storage/detail/posix_fs.hpp"
#include "nuvex-engine/storage/free_space.hpp"
#include "nuvex-engine/storage/part_file.hpp"

namespace nuvex::engine::storage {
namespace {

using records::ConflictPolicy;
using records::EngineError;

// Attempts at taking a free name before giving up on other processes racing for it.
constexpr int name_attempts = 64;

// Empty text counts as blank too, since the search then finds nothing either.
bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// `needed` does not influence the creation; it only goes into the error. A folder that already
// exists is no error for create_directories.
std::expected<void, EngineError> create_folder(const std::filesystem::path& folder,
                                               std::uint64_t needed) {
  if (folder.empty()) {
    return {};  // a bare name lives in the current folder
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    return std::unexpected(disk_error(error, needed, "cannot create the folder", folder));
  }
  return {};
}

// Makes one attempt at one name. The part path is the final path with the suffix appended:
// report.pdf and a suffix of ".part" give report.pdf.part. With `exclusive` a taken part name is
// FileExists, the one error open_free_name answers with another try; without it an existing part
// file is emptied and used.
std::expected<PreparedOutput, EngineError> open_output(std::filesystem::path final_path,
                                                       std::string_view suffix, bool sized,
                                                       std::uint64_t total, bool exclusive,
                                                       std::uint64_t needed, const BeforePartFile& before_create) {
  std::filesystem::path part = naming::os_string_concat(final_path, suffix);
  // Another download's part file is never announced as this one's, so it is looked for first.
  if (exclusive && naming::entry_exists(part)) return std::unexpected(EngineError::file_exists(part));
  // Runs before the file is created, so the caller may have been told of a path whose creation
  // then fails, and can be called again with another one.
  if (before_create) before_create(final_path, part);
  auto file = open_part_file(part, sized, total, exclusive);
  if (!file) {
    // The name was taken after the check above. It gives the same error as that check, so callers
    // need not tell the two cases apart.
    if (exclusive && file.error() == std::errc::file_exists) {
      return std::unexpected(EngineError::file_exists(part));
    }
    return std::unexpected(disk_error(file.error(), needed, "cannot create the part file", part));
  }
  // The empty last field is part_in_the_way, which open_beside fills in when it applies.
  return PreparedOutput{std::move(final_path), std::move(part), std::move(*file), std::nullopt};
}

// Takes the first free numbered name, again when another process creates that part file between
// the check and the creation.
std::expected<PreparedOutput, EngineError> open_free_name(const std::filesystem::path& dir,
                                                          const std::string& name,
                                                          std::string_view suffix, bool sized,
                                                          std::uint64_t total, std::uint64_t needed,
                                                          const BeforePartFile& before_create) {
  for (int attempt = 0; attempt < name_attempts; ++attempt) {
    auto free_path = naming::unique_file_name(dir, name, suffix);
    if (!free_path) {
      // No free name is left, so further attempts are pointless and the wanted path is reported as
      // taken.
      break;
    }
    auto output = open_output(std::move(*free_path), suffix, sized, total, true, needed, before_create);
    // Only a taken part name is tried again; other errors, such as a full disk, go straight to the
    // caller.
    if (output || !output.error().is(records::EngineErrorKind::FileExists)) {
      return output;
    }
  }
  return std::unexpected(EngineError::file_exists(dir / name));
}

// The free numbered name, noting the wanted name's part file when it was what stood in the way.
std::expected<PreparedOutput, EngineError> open_beside(const std::filesystem::path& dir, const std::string& name,
                                                       std::string_view suffix, bool sized, std::uint64_t total,
                                                       std::uint64_t needed, const BeforePartFile& before_create) {
  const std::filesystem::path wanted_part = naming::os_string_concat(dir / name, suffix);
  // Has to be looked up before open_free_name, which may create this very part file; a later check
  // would then find the download's own file.
  const bool part_exists = naming::entry_exists(wanted_part);
  auto output = open_free_name(dir, name, suffix, sized, total, needed, before_create);
  // All three conditions matter: if the old part file vanished in the meantime and the wanted name
  // was free after all, nothing stood in the way. With report.pdf.part present and the download
  // placed at report (1).pdf, the note names report.pdf.part.
  if (output && part_exists && output->final_path != dir / name) output->part_in_the_way = wanted_part;
  return output;
}

}  // namespace

std::optional<std::string> part_in_the_way_notice(const PreparedOutput& output) {
  if (!output.part_in_the_way) return std::nullopt;
  return fmt::format("a part file of an earlier download is in the way: {}; this download is saved as {}",
                     output.part_in_the_way->string(), output.final_path.string());
}

std::expected<PreparedOutput, EngineError> prepare_output(
    const records::Destination& destination, std::string_view name, std::string_view suffix,
    bool sized, std::uint64_t total, const std::optional<std::filesystem::path>& earlier_final_path,
    const BeforePartFile& before_create) {
  // An unknown size becomes 0, which check_free_space lets pass without a query.
  const std::uint64_t needed = sized ? total : 0;

  // An earlier final path is used as it is: the destination's folder, name and conflict policy
  // play no part. `exclusive` is false here, so the part file already under that name is emptied
  // and not treated as another download's.
  if (earlier_final_path) {
    if (auto created = create_folder(earlier_final_path->parent_path(), needed); !created) {
      return std::unexpected(created.error());
    }
    if (auto room = check_free_space(earlier_final_path->parent_path(), needed); !room) {
      return std::unexpected(room.error());
    }
    return open_output(*earlier_final_path, suffix, sized, total, false, needed, before_create);
  }

  const std::filesystem::path& dir = destination.dir;
  if (auto created = create_folder(dir, needed); !created) {
    return std::unexpected(created.error());
  }
  if (auto room = check_free_space(dir, needed); !room) {
    return std::unexpected(room.error());
  }

  // A file name set in the destination wins over `name`, unless it is blank: "  " falls back to
  // `name`.
  const std::string chosen = destination.file_name && !is_blank(*destination.file_name)
                                 ? naming::sanitize_file_name(*destination.file_name)
                                 : naming::plain_component(name);

  switch (destination.conflict) {
    case ConflictPolicy::Fail: {
      std::filesystem::path final_path = dir / chosen;
      // Looks only at the final file; a taken part file is found by open_output, and both end in
      // FileExists without trying a numbered name.
      if (naming::entry_exists(final_path)) {
        return std::unexpected(EngineError::file_exists(final_path));
      }
      return open_output(std::move(final_path), suffix, sized, total, true, needed, before_create);
    }
    case ConflictPolicy::Overwrite: {
      // The final file may be replaced later; a part file under the name is another download's.
      auto output = open_output(dir / chosen, suffix, sized, total, true, needed, before_create);
      // An existing final file is not checked under overwrite, so FileExists can only mean a taken
      // part name. The download then moves on to a free name instead of failing.
      if (output || !output.error().is(records::EngineErrorKind::FileExists)) {
        return output;
      }
      return open_beside(dir, chosen, suffix, sized, total, needed, before_create);
    }
    case ConflictPolicy::Rename:
      // Rename makes no attempt at the plain name of its own: it goes straight to the search for a
      // free one below.
      break;
  }
  return open_beside(dir, chosen, suffix, sized, total, needed, before_create);
}

}  // namespace nuvex::engine::storage
