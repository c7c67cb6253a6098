/*
 * Turns engine errors into diagnostic text and system error codes into engine errors. The payload
 * variant drives the text: its index selects the kind's name, and a visitor writes the fields of
 * the active alternative. Disk failures enter through from_io, which separates a full disk from
 * other causes.
 */
#include "nuvex-engine/records/engine_error.hpp"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <ostream>
#include <type_traits>

#include "nuvex-base/log/redact.hpp"
#include "nuvex-engine/records/detail/debug_quote.hpp"

namespace nuvex::engine::records {
namespace {

// Indexed by the kind's numeric value, so the order must follow EngineErrorKind. A new kind needs
// its entry at the same position; a forgotten last entry would still compile and give an empty
// name.
constexpr std::array<std::string_view, engine_error_kind_count> kKindNames = {
    "Http",
    "Network",
    "Timeout",
    "Io",
    "NoSpace",
    "ValidatorMismatch",
    "RangeNotSupported",
    "AuthRequired",
    "LinkExpired",
    "BrowserCheck",
    "WebPage",
    "ChecksumMismatch",
    "Cancelled",
    "Paused",
    "InvalidUrl",
    "FileExists",
    "Ftp",
    "Hls",
    "Dash",
    "Remux",
    "Unsupported",
    "InvalidResumeState",
    "Internal",
};

std::string quoted(const std::filesystem::path& p) { return detail::debug_quote(p.native()); }

// The fields of one kind as "name: value" pairs joined by ", "; empty for a kind without data.
struct FieldText {
  std::string operator()(const engine_error::Http& e) const {
    // An unknown address is left out instead of being shown as empty quotes.
    if (e.address.empty()) return fmt::format("status: {}", e.status);
    return fmt::format("status: {}, address: {}", e.status, detail::debug_quote(e.address));
  }
  std::string operator()(const engine_error::NoSpace& e) const {
    return fmt::format("needed: {}, available: {}", e.needed, e.available);
  }
  std::string operator()(const engine_error::ChecksumMismatch& e) const {
    return fmt::format("expected: {}, actual: {}, path: {}", detail::debug_quote(e.expected),
                       detail::debug_quote(e.actual), quoted(e.path));
  }
  std::string operator()(const engine_error::FileExists& e) const {
    return fmt::format("path: {}", quoted(e.path));
  }
  // Serves the kinds that have a message member. The overloads above are for kinds with other
  // fields; a new kind that has fields but neither a message nor its own overload fails to compile
  // in std::visit.
  template <typename T>
  requires requires(const T& t) { t.message; }
  std::string operator()(const T& e) const {
    return fmt::format("message: {}", detail::debug_quote(e.message));
  }
  template <typename T>
  requires std::is_empty_v<T> std::string operator()(const T&) const { return {}; }
};

std::string gigabytes(std::uint64_t bytes) {
  return fmt::format("{:.1f}", static_cast<double>(bytes) / 1e9);
}

}  // namespace

std::string_view kind_name(EngineErrorKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  // A value cast from outside the enum, such as 23, gives "Unknown" instead of reading past the
  // table.
  return i < kKindNames.size() ? kKindNames[i] : std::string_view("Unknown");
}

EngineError EngineError::http(std::uint16_t status, std::string_view address) {
  return engine_error::Http{status, log::redact_url(address)};
}

EngineError EngineError::from_io(const std::error_code& error, std::uint64_t needed) {
  // The system's codes are errno values; the portable condition covers other categories that
  // map onto them.
  const auto is_full = [](int code) { return code == ENOSPC || code == EDQUOT; };
  const std::error_condition condition = error.default_error_condition();
  // The raw value is compared first because std::errc has no enumerator for EDQUOT. The second
  // test catches an error of another category whose default condition is a generic ENOSPC or
  // EDQUOT.
  const bool full = ((error.category() == std::system_category() ||
                      error.category() == std::generic_category()) &&
                     is_full(error.value())) ||
                    (condition.category() == std::generic_category() && is_full(condition.value()));
  // An error code does not tell how much space is left, so the available amount is given as 0.
  if (full) return no_space(needed, 0);
  return io(error.message());
}

std::string debug_text(const EngineError& error) {
  std::string fields = std::visit(FieldText{}, error.payload());
  std::string out(kind_name(error.kind()));
  // Kinds without data yield no field text and print as the bare name, "Timeout" rather than
  // "Timeout { }".
  if (!fields.empty()) {
    out += " { ";
    out += fields;
    out += " }";
  }
  return out;
}

void PrintTo(const EngineError& error, std::ostream* os) { *os << debug_text(error); }

std::string NotEnoughSpace::message() const {
  return fmt::format(
      "Not enough free disk space to put the video together: it needs about {} GB, {} GB is free",
      gigabytes(needed), gigabytes(free));
}

std::string debug_text(const NotEnoughSpace& error) {
  // Keeps the exact byte counts, which message() rounds to a tenth of a GB.
  return fmt::format("NotEnoughSpace {{ needed: {}, free: {} }}", error.needed, error.free);
}

}  // namespace nuvex::engine::records
