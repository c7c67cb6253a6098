#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

// Where the reader's bytes come from: a local file at offsets, or a remote file by ranges. The
// search, the directory walk and the decoder are the same over either.
namespace nuvex::engine::zipdir {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills `into` from `offset`: the number of bytes read, fewer only at the end of the data; none
  // when the read failed (the source keeps why, for its caller).
  virtual std::optional<std::size_t> read_at(std::uint64_t offset, std::span<std::byte> into) = 0;
};

// A source's read failed; the source holds the error.
struct SourceFailed {
  bool operator==(const SourceFailed&) const = default;
};

// A local file read with pread (no shared cursor). The descriptor stays the caller's.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  std::optional<std::size_t> read_at(std::uint64_t offset, std::span<std::byte> into) override;
  // The last failed read's error.
  std::error_code error() const { return error_; }

 private:
  int fd_;
  std::error_code error_;
};

// Bytes in memory (an archive already read whole, a fuzz input). The bytes stay the caller's.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::optional<std::size_t> read_at(std::uint64_t offset, std::span<std::byte> into) override;

 private:
  std::string_view bytes_;
};

}  // namespace nuvex::engine::zipdir
