/*
 * Words an engine error for people in two forms: a short lower-case phrase without a full stop,
 * and an explanation in full sentences, sometimes with advice. Each form is a visitor with one
 * overload for each payload type, and the two public functions only apply it to the error's
 * payload. The forms share the way an address is attached, while disk sizes are scaled to units
 * only in the explanation.
 */
#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/records/error_text.hpp"

#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "nuvex-base/json/quote.hpp"

namespace nuvex::engine::records {
namespace ee = records::engine_error;
namespace {
// ": <address>" quoted, as the other texts that name an address end; empty without one.
std::string at_address(const ee::Http& e) { return e.address.empty() ? std::string() : ": " + json::quoted(e.address); }

// A disk size in the largest of B, KiB and MiB it reaches, in whole units: a needed size rounded
// up (a partial unit counts as one more), a free size rounded down. So 64 KiB needed reads as
// "64 KiB", not as a whole MiB.
enum class Rounding { Up, Down };
// Rounding in opposite directions keeps a shortage visible: with one byte over 5 MiB needed and
// exactly 5 MiB free, the texts read "6 MiB" and "5 MiB". Rounding both down would show the same
// size twice.
std::string disk_size(std::uint64_t bytes, Rounding rounding) {
  const auto in = [&](std::uint64_t unit) {
    // The remainder decides the extra unit, since adding unit - 1 before dividing could overflow
    // for sizes near the 64-bit limit.
    return bytes / unit + (rounding == Rounding::Up && bytes % unit != 0 ? 1 : 0);
  };
  if (bytes >= MiB) return fmt::format("{} MiB", in(MiB));
  if (bytes >= KiB) {
    const std::uint64_t kib = in(KiB);
    // Rounding up can reach a full MiB from below: 1048575 bytes needed make 1024 KiB, which is
    // written as "1 MiB". Rounded down, the same size stays at "1023 KiB".
    return kib == 1024 ? "1 MiB" : fmt::format("{} KiB", kib);
  }
  // Below one KiB the count is exact, so the rounding direction plays no part; zero reads "0 B".
  return fmt::format("{} B", bytes);
}

// There is no catch-all overload, so adding a kind to the payload variant stops std::visit from
// compiling until the kind has a phrase here. The same holds for Explanation.
struct ShortText {
  std::string operator()(const ee::Http& e) const {
    // The address supplies its own ": " in front, so without one the phrase simply ends after the
    // status.
    return fmt::format("server responded with HTTP {}{}", e.status, at_address(e));
  }
  std::string operator()(const ee::Network& e) const {
    return fmt::format("network error: {}", e.message);
  }
  std::string operator()(const ee::Timeout&) const { return "connection timed out"; }
  std::string operator()(const ee::Io& e) const { return fmt::format("disk error: {}", e.message); }
  std::string operator()(const ee::NoSpace& e) const {
    // Gives exact byte counts, unlike the explanation, which scales and rounds them.
    return fmt::format("not enough disk space: {} bytes needed, {} available", e.needed,
                       e.available);
  }
  std::string operator()(const ee::ValidatorMismatch&) const {
    return "the file on the server has changed since the download started";
  }
  std::string operator()(const ee::RangeNotSupported&) const {
    return "the server does not support resuming (byte ranges)";
  }
  std::string operator()(const ee::AuthRequired&) const { return "authentication required"; }
  std::string operator()(const ee::LinkExpired&) const { return "the download link has expired"; }
  std::string operator()(const ee::BrowserCheck&) const {
    return "the site only lets a web browser download this file";
  }
  std::string operator()(const ee::WebPage&) const {
    return "the server sent a web page instead of the file";
  }
  std::string operator()(const ee::ChecksumMismatch& e) const {
    // An empty path means there is no file to point to, so the part about the kept bytes is left
    // out.
    if (e.path.empty()) return fmt::format("checksum mismatch: expected {}, got {}", e.expected, e.actual);
    return fmt::format("checksum mismatch: expected {}, got {}; the downloaded bytes are kept in {}", e.expected,
                       e.actual, e.path.string());
  }
  std::string operator()(const ee::Cancelled&) const { return "download cancelled"; }
  std::string operator()(const ee::Paused&) const { return "download paused"; }
  std::string operator()(const ee::InvalidUrl& e) const {
    return fmt::format("invalid URL: {}", e.message);
  }
  std::string operator()(const ee::FileExists& e) const {
    return fmt::format("file already exists: {}", e.path.string());
  }
  std::string operator()(const ee::Ftp& e) const { return fmt::format("FTP error: {}", e.message); }
  std::string operator()(const ee::Hls& e) const { return fmt::format("HLS error: {}", e.message); }
  std::string operator()(const ee::Dash& e) const {
    return fmt::format("DASH error: {}", e.message);
  }
  std::string operator()(const ee::Remux& e) const {
    return fmt::format("ffmpeg failed: {}", e.message);
  }
  std::string operator()(const ee::Unsupported& e) const {
    return fmt::format("unsupported: {}", e.message);
  }
  std::string operator()(const ee::InvalidResumeState& e) const {
    return fmt::format("invalid resume state: {}", e.message);
  }
  std::string operator()(const ee::Internal& e) const {
    return fmt::format("internal error: {}", e.message);
  }
};

// Shared by HTTP status 401 and the AuthRequired kind, so both read alike. It has no full stop
// because the 401 text may put an address before it.
constexpr std::string_view kAuthRequiredSentence =
    "The server requires a user name and password (or the given ones were rejected)";

// Every text here ends with its own full stop. A message placed directly before that stop should
// therefore come without one, or the sentence would end in two.
struct Explanation {
  // The status's sentence, the address before its full stop.
  std::string operator()(const ee::Http& e) const {
    // Built once for all branches; it is empty when the address is unknown, which leaves the full
    // stop directly after the sentence.
    const std::string at = at_address(e);
    // This is the one branch that does not show the status number.
    if (e.status == 401) return fmt::format("{}{}.", kAuthRequiredSentence, at);
    if (e.status == 403) return fmt::format("Access to the file was denied by the server (HTTP 403){}.", at);
    if (e.status == 404) return fmt::format("The file was not found on the server (HTTP 404){}.", at);
    if (e.status == 410) return fmt::format("The file is no longer available on the server (HTTP 410){}.", at);
    // The whole 5xx range shares one text, which shows the actual number and puts the address
    // before the first full stop, ahead of the advice to retry. A status of 600 or more falls
    // through to the general sentence.
    if (e.status >= 500 && e.status <= 599) {
      return fmt::format("The server reported an internal error (HTTP {}){}. Try again later.", e.status, at);
    }
    // Takes the statuses without wording of their own; 429, for example, gives "The server
    // responded with HTTP 429."
    return fmt::format("The server responded with HTTP {}{}.", e.status, at);
  }
  std::string operator()(const ee::Network& e) const {
    return fmt::format("Network problem: {}.", e.message);
  }
  std::string operator()(const ee::Timeout&) const {
    return "The connection timed out. Check your network and try again.";
  }
  std::string operator()(const ee::Io& e) const {
    return fmt::format("Could not write the file: {}.", e.message);
  }
  std::string operator()(const ee::NoSpace& e) const {
    // The needed size is rounded up and the free size down, so neither makes the shortage look
    // smaller than it is. An error made by EngineError::from_io for a full disk reads "0 B free",
    // as its available amount is 0.
    return fmt::format("Not enough disk space ({} needed, {} free).", disk_size(e.needed, Rounding::Up),
                       disk_size(e.available, Rounding::Down));
  }
  std::string operator()(const ee::ValidatorMismatch&) const {
    return "The file on the server has changed since the download started. Restart the "
           "download.";
  }
  std::string operator()(const ee::RangeNotSupported&) const {
    return "The server does not support resuming this download.";
  }
  std::string operator()(const ee::AuthRequired&) const {
    return fmt::format("{}.", kAuthRequiredSentence);
  }
  std::string operator()(const ee::LinkExpired&) const {
    return "The download link has expired. Refresh the download address from the web page.";
  }
  std::string operator()(const ee::BrowserCheck&) const {
    return "This site lets only a web browser download the file (it checks for robots). "
           "Download it in your browser.";
  }
  std::string operator()(const ee::WebPage&) const {
    return "The server sent a web page instead of the file. The link may have expired or may "
           "only work in the browser.";
  }
  std::string operator()(const ee::ChecksumMismatch& e) const {
    // The expected and actual digests are not repeated here; short_text gives them.
    constexpr std::string_view text = "The downloaded file does not match the expected checksum; it may be corrupted.";
    if (e.path.empty()) return std::string(text);
    return fmt::format("{} Its bytes are kept in {}.", text, e.path.string());
  }
  std::string operator()(const ee::Cancelled&) const { return "The download was cancelled."; }
  std::string operator()(const ee::Paused&) const { return "The download is paused."; }
  std::string operator()(const ee::InvalidUrl& e) const {
    return fmt::format("The address is not valid: {}.", e.message);
  }
  std::string operator()(const ee::FileExists& e) const {
    // The path is inserted as it stands, without the quotes and escapes that debug_text adds.
    return fmt::format("The file {} already exists.", e.path.string());
  }
  std::string operator()(const ee::Ftp& e) const {
    return fmt::format("FTP error: {}.", e.message);
  }
  std::string operator()(const ee::Hls& e) const {
    return fmt::format("Could not download the HLS stream: {}.", e.message);
  }
  std::string operator()(const ee::Dash& e) const {
    return fmt::format("Could not download the DASH stream: {}.", e.message);
  }
  std::string operator()(const ee::Remux& e) const {
    return fmt::format("Could not merge the video: {}.", e.message);
  }
  std::string operator()(const ee::Unsupported& e) const {
    return fmt::format("This download is not supported: {}.", e.message);
  }
  std::string operator()(const ee::InvalidResumeState& e) const {
    // The message stands in parentheses because advice follows it in the same sentence.
    return fmt::format("The saved download state is not usable ({}); restart the download.",
                       e.message);
  }
  std::string operator()(const ee::Internal& e) const {
    return fmt::format("Internal error: {}.", e.message);
  }
};

}  // namespace

std::string short_text(const records::EngineError& error) {
  // The payload's active alternative selects the overload, so kind() is not consulted and the text
  // cannot disagree with the data.
  return std::visit(ShortText{}, error.payload());
}

std::string error_explanation(const records::EngineError& error) {
  // Uses the same dispatch as short_text, so one error value can be given in both forms without
  // being changed.
  return std::visit(Explanation{}, error.payload());
}

}  // namespace nuvex::engine::records
