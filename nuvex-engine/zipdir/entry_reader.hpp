#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <variant>

#include "nuvex-engine/zipdir/byte_source.hpp"
#include "nuvex-engine/zipdir/zip_entry.hpp"
#include "nuvex-engine/zipdir/zip_errors.hpp"

// Reading one entry's data: its local header, then its bytes through an 8 KiB buffer into the
// decoder, then the completion test.
namespace nuvex::engine::zipdir {

// The sink refused the bytes; it holds its own error.
struct SinkFailed {
  bool operator==(const SinkFailed&) const = default;
};

using EntryReadError = std::variant<EntryError, SourceFailed, SinkFailed>;

// Takes the entry's uncompressed bytes in order; false stops the read.
using EntrySink = std::function<bool(std::span<const std::byte>)>;

// Where the entry's data begins: after its 30-byte local header, its name and its extra field.
// LocalHeader when the header is missing, has no signature, or is cut off.
std::expected<std::uint64_t, EntryReadError> entry_data_offset(ByteSource& source, const ZipEntry& entry);

// Why the entry's data cannot be read whatever its bytes: Encrypted (no password is ever
// supplied) or UnsupportedMethod (neither stored nor deflate); none when it can.
std::optional<EntryError> entry_refusal(const ZipEntry& entry);

// The entry's uncompressed data into the sink. Refuses an encrypted entry (Encrypted) and any
// method other than stored and deflate (UnsupportedMethod) after reading the local header; the
// size and the CRC-32 are checked as the bytes pass and at the end, so a sink sees bad data only
// up to the failure.
std::expected<void, EntryReadError> read_entry(ByteSource& source, const ZipEntry& entry, const EntrySink& sink);

// `read_entry` into the descriptor `fd`: every byte written (an interrupted write is retried). A
// failed write ends the read as SinkFailed with its errno (EIO for a write of nothing) in
// `write_error`.
std::expected<void, EntryReadError> read_entry_into(ByteSource& source, const ZipEntry& entry, int fd, int& write_error);

}  // namespace nuvex::engine::zipdir
