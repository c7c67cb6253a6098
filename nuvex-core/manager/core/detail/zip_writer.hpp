#pragma once

#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct zip;

namespace nuvex::core::manager::core::detail {

// A ZIP archive written to a file chosen by the user. Every entry is deflated and dated
// 1980-01-01 00:00:00, the format's own zero time. The archive is assembled beside the file and
// moved over it when finished, so a failure never leaves a broken archive in place of an old one;
// a file that did not exist before and whose archive failed is removed again.
class ZipWriter {
 public:
  // Creates (or opens for replacing) `path`. Fails with the system's message.
  static std::expected<ZipWriter, std::string> create(const std::filesystem::path& path);

  ZipWriter(ZipWriter&& other) noexcept;
  ZipWriter& operator=(ZipWriter&&) = delete;
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;
  ~ZipWriter();

  // An entry holding `text`.
  std::expected<void, std::string> add_text(std::string_view name, std::string text);
  // An entry holding the file's bytes as they are now, streamed when the archive is finished.
  // A file that cannot be opened gives false and no entry.
  std::expected<bool, std::string> add_file(std::string_view name, const std::filesystem::path& file);
  // Writes the archive and moves it into place.
  std::expected<void, std::string> finish();

 private:
  ZipWriter(zip* archive, std::filesystem::path path, bool created)
      : archive_(archive), path_(std::move(path)), created_(created) {}
  std::expected<void, std::string> settle_entry(long long index);
  void discard();

  zip* archive_ = nullptr;
  std::filesystem::path path_;
  bool created_ = false;  // the file was made by create() and is removed on failure
  std::deque<std::string> texts_;  // the entries' bytes, read when the archive is written
};

}  // namespace nuvex::core::manager::core::detail
