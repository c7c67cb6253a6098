#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "nuvex-base/platform/environment.hpp"

// The private folder where chunks taken from the phone wait until they are verified. Another user
// can neither plant links there nor swap a verified file: the folder is the user's own (0700,
// owner and mode checked), files are made new (O_EXCL, O_NOFOLLOW, 0600) and each staged file is
// read back through the descriptor it was written with.
namespace nuvex::engine::relay::fetcher {

// "$XDG_RUNTIME_DIR/vandu-relay" (absolute only), else "relay-staging" in the data folder.
std::filesystem::path relay_staging_folder(const platform::Environment& env, const std::filesystem::path& data_folder);

// One staged chunk: written, then read back, then removed (at the latest when destroyed).
class StagedFile {
 public:
  // Makes the folder when missing (0700), checks it and creates `name` in it anew. The failure's
  // text names the file or the folder.
  static std::expected<StagedFile, std::string> create(const std::filesystem::path& folder, const std::string& name);

  StagedFile(StagedFile&&) noexcept;
  StagedFile& operator=(StagedFile&&) noexcept;
  ~StagedFile();

  // Writes all of `bytes` at the end (a write that takes nothing fails).
  std::expected<void, std::string> append(std::string_view bytes);
  // Up to `room` bytes from `offset`; empty at the end.
  std::expected<std::string, std::string> read_at(std::uint64_t offset, std::size_t room) const;
  // Unlinks the file (a failure is ignored); reading stays possible through the descriptor.
  void remove();
  const std::filesystem::path& path() const;

 private:
  struct Handle;
  explicit StagedFile(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// "<download>_<assignment>.chunk"; characters of the download id other than letters, digits,
// '-' and '.' become '_', so the name stays inside the folder.
std::string staged_file_name(std::string_view download_id, std::uint64_t assignment_id);

}  // namespace nuvex::engine::relay::fetcher
