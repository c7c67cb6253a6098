/*
 * Maps failures of the engine and of the ZIP directory reader to PeekError codes, and those codes
 * to the texts the pages receive.
 */
#include "nuvex-core/manager/peek/peek_error.hpp"

#include <array>

namespace nuvex::core::manager::peek {

namespace {

using engine::records::EngineErrorKind;

// Indexed by the enum's value, so the order must match PeekError exactly: not_zip is 1 and finds
// "zip:notZip". A new code needs its text at the same position.
constexpr std::array<std::string_view, 13> kTexts = {
    "zip:noRanges", "zip:notZip", "zip:split",  "zip:tooBig", "zip:protected",   "zip:changed",   "zip:server",
    "zip:network",  "zip:damaged", "zip:disk", "zip:threat", "zip:unsupported", "zip:cancelled",
};

}  // namespace

std::string_view peek_error_text(PeekError error) {
  const auto at = static_cast<std::size_t>(error);
  // A value of 13 or more, possible only through a cast, gives "zip:server" instead of reading
  // past the array.
  return at < kTexts.size() ? kTexts[at] : kTexts[static_cast<std::size_t>(PeekError::server)];
}

PeekError peek_error_kind(const engine::records::EngineError& error) {
  switch (error.kind()) {
    case EngineErrorKind::Http: {
      const std::uint16_t status = std::get<engine::records::engine_error::Http>(error.payload()).status;
      // The payload is read as Http only under the matching kind. A 403 gives `protected_`, a 404
      // or 500 gives `server`.
      return status == 401 || status == 403 || status == 407 ? PeekError::protected_ : PeekError::server;
    }
    case EngineErrorKind::Network:
    case EngineErrorKind::Timeout:
      return PeekError::network;
    case EngineErrorKind::Io:
    case EngineErrorKind::NoSpace:
      return PeekError::disk;
    case EngineErrorKind::ValidatorMismatch:
      return PeekError::changed;
    case EngineErrorKind::RangeNotSupported:
      return PeekError::no_ranges;
    case EngineErrorKind::AuthRequired:
    case EngineErrorKind::LinkExpired:
    case EngineErrorKind::BrowserCheck:
    case EngineErrorKind::WebPage:
      return PeekError::protected_;
    case EngineErrorKind::Cancelled:
    case EngineErrorKind::Paused:
      return PeekError::cancelled;
    default:
      return PeekError::server;
  }
}

PeekError peek_error_of(engine::zipdir::ZipDirError error) {
  switch (error) {
    case engine::zipdir::ZipDirError::NoEndRecord:
      return PeekError::not_zip;
    case engine::zipdir::ZipDirError::MultiDisk:
      return PeekError::split;
    case engine::zipdir::ZipDirError::TooLarge:
      return PeekError::too_big;
    // Leaves the switch for the shared `damaged` return, which also covers a value outside the
    // enumerators.
    case engine::zipdir::ZipDirError::Malformed:
      break;
  }
  return PeekError::damaged;
}

}  // namespace nuvex::core::manager::peek
