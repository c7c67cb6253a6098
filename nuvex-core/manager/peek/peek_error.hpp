#pragma once

#include <cstdint>
#include <string_view>

#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/zipdir/zip_errors.hpp"

// The failures of the archive peek (listing a capture's remote ZIP and saving single entries),
// each reaching the pages as its text, "zip:" and the code.
namespace nuvex::core::manager::peek {

// The values are stable.
enum class PeekError : std::uint8_t {
  no_ranges = 0,    // no ranged reads, no total size, or no request for the capture
  not_zip = 1,      // no end of central directory record
  split = 2,        // a spanned archive
  too_big = 3,      // a central directory over 16 MiB
  protected_ = 4,   // HTTP 401, 403, 407; a sign-in, expired link, browser check or web page
  changed = 5,      // the file no longer matches its validators
  server = 6,       // any other HTTP status or engine error
  network = 7,      // a network error or time-out; the listing's deadline
  damaged = 8,      // a malformed directory; in a fetch a bad local header or data
  disk = 9,         // a local folder, file, write, flush or rename failed; no free name
  threat = 10,      // the antivirus found a threat in the saved file
  unsupported = 11, // an index out of range, a folder, an encrypted entry or another method
  cancelled = 12,   // no such capture, it went away, a stopped read or fetch
};

// "zip:noRanges", "zip:notZip", ..., "zip:cancelled".
std::string_view peek_error_text(PeekError error);

// The code of an engine failure.
PeekError peek_error_kind(const engine::records::EngineError& error);

// The code of a directory the reader refuses.
PeekError peek_error_of(engine::zipdir::ZipDirError error);

}  // namespace nuvex::core::manager::peek
