#include "nuvex-engine/zipdir/entry_reader.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <vector>

#include "nuvex-engine/zipdir/detail/little_endian.hpp"
#include "nuvex-engine/zipdir/entry_decoder.hpp"
#include "nuvex-engine/zipdir/zip_format.hpp"

namespace nuvex::engine::zipdir {

namespace {

constexpr std::size_t kOutputBuffer = 64 * 1024;

}  // namespace

std::expected<std::uint64_t, EntryReadError> entry_data_offset(ByteSource& source, const ZipEntry& entry) {
  std::array<std::byte, kLocalHeaderLength> header{};
  auto got = source.read_at(entry.local_header_offset, header);
  if (!got) return std::unexpected(SourceFailed{});
  std::string_view b(reinterpret_cast<const char*>(header.data()), *got);
  if (b.size() < kLocalHeaderLength || !detail::has_signature(b, 0, kLocalHeaderSignature)) {
    return std::unexpected(EntryError::LocalHeader);
  }
  const std::uint64_t skip = kLocalHeaderLength + detail::le16(b, 26) + detail::le16(b, 28);
  if (entry.local_header_offset > UINT64_MAX - skip) return std::unexpected(EntryError::LocalHeader);
  return entry.local_header_offset + skip;
}

std::optional<EntryError> entry_refusal(const ZipEntry& entry) {
  if (is_encrypted(entry)) return EntryError::Encrypted;
  if (entry.method != kMethodStored && entry.method != kMethodDeflate) return EntryError::UnsupportedMethod;
  return std::nullopt;
}

std::expected<void, EntryReadError> read_entry(ByteSource& source, const ZipEntry& entry, const EntrySink& sink) {
  auto offset = entry_data_offset(source, entry);
  if (!offset) return std::unexpected(offset.error());
  if (auto refused = entry_refusal(entry)) return std::unexpected(*refused);
  EntryDecoder decoder(entry);
  std::array<std::byte, kEntryReadBuffer> input{};
  std::vector<std::byte> output(kOutputBuffer);
  std::uint64_t at = *offset;
  std::uint64_t left = entry.compressed_size;
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, input.size()));
    auto got = source.read_at(at, std::span(input).first(want));
    if (!got) return std::unexpected(SourceFailed{});
    if (*got < want) return std::unexpected(EntryError::Truncated);
    at += want;
    left -= want;
    std::span<const std::byte> rest = std::span(input).first(want);
    EntryDecoder::Progress step;
    do {
      auto made = decoder.step(rest, output);
      if (!made) return std::unexpected(made.error());
      step = *made;
      rest = rest.subspan(step.consumed);
      if (step.produced > 0 && !sink(std::span(output).first(step.produced))) return std::unexpected(SinkFailed{});
    } while (!rest.empty() || step.produced == output.size());
  }
  if (auto done = decoder.finish(); !done) return std::unexpected(done.error());
  return {};
}

std::expected<void, EntryReadError> read_entry_into(ByteSource& source, const ZipEntry& entry, int fd, int& write_error) {
  write_error = 0;
  return read_entry(source, entry, [&](std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        write_error = n < 0 ? errno : EIO;
        return false;
      }
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
  });
}

}  // namespace nuvex::engine::zipdir
