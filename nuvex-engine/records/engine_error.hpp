#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace nuvex::engine::records {

// The kinds of engine failure. The values are stable: they are the kinds' indexes and never change.
enum class EngineErrorKind : std::uint8_t {
  Http = 0,
  Network = 1,
  Timeout = 2,
  Io = 3,
  NoSpace = 4,
  ValidatorMismatch = 5,
  RangeNotSupported = 6,
  AuthRequired = 7,
  LinkExpired = 8,
  BrowserCheck = 9,
  WebPage = 10,
  ChecksumMismatch = 11,
  Cancelled = 12,
  Paused = 13,
  InvalidUrl = 14,
  FileExists = 15,
  Ftp = 16,
  Hls = 17,
  Dash = 18,
  Remux = 19,
  Unsupported = 20,
  InvalidResumeState = 21,
  Internal = 22,
};

inline constexpr std::size_t engine_error_kind_count = 23;

// The kind's name as it is written in diagnostics ("Http", "NoSpace", ...).
std::string_view kind_name(EngineErrorKind kind);

// The data each kind carries; one struct per kind, in kind order.
namespace engine_error {
// `address` is the address that answered, its secrets already left out (user name, password,
// query, fragment); empty when the raiser did not know it (the job names it at its end).
struct Http {
  std::uint16_t status = 0;
  std::string address;
  bool operator==(const Http&) const = default;
};
struct Network {
  std::string message;
  bool operator==(const Network&) const = default;
};
struct Timeout {
  bool operator==(const Timeout&) const = default;
};
struct Io {
  std::string message;
  bool operator==(const Io&) const = default;
};
// `available` is 0 when the system only reported a full disk.
struct NoSpace {
  std::uint64_t needed = 0;
  std::uint64_t available = 0;
  bool operator==(const NoSpace&) const = default;
};
struct ValidatorMismatch {
  bool operator==(const ValidatorMismatch&) const = default;
};
struct RangeNotSupported {
  bool operator==(const RangeNotSupported&) const = default;
};
struct AuthRequired {
  bool operator==(const AuthRequired&) const = default;
};
struct LinkExpired {
  bool operator==(const LinkExpired&) const = default;
};
struct BrowserCheck {
  bool operator==(const BrowserCheck&) const = default;
};
struct WebPage {
  bool operator==(const WebPage&) const = default;
};
// Digests in hexadecimal; `path` is the file whose checksum was computed.
struct ChecksumMismatch {
  std::string expected;
  std::string actual;
  std::filesystem::path path;
  bool operator==(const ChecksumMismatch&) const = default;
};
struct Cancelled {
  bool operator==(const Cancelled&) const = default;
};
struct Paused {
  bool operator==(const Paused&) const = default;
};
struct InvalidUrl {
  std::string message;
  bool operator==(const InvalidUrl&) const = default;
};
struct FileExists {
  std::filesystem::path path;
  bool operator==(const FileExists&) const = default;
};
struct Ftp {
  std::string message;
  bool operator==(const Ftp&) const = default;
};
struct Hls {
  std::string message;
  bool operator==(const Hls&) const = default;
};
struct Dash {
  std::string message;
  bool operator==(const Dash&) const = default;
};
struct Remux {
  std::string message;
  bool operator==(const Remux&) const = default;
};
struct Unsupported {
  std::string message;
  bool operator==(const Unsupported&) const = default;
};
// The message names the broken condition of the saved record.
struct InvalidResumeState {
  std::string message;
  bool operator==(const InvalidResumeState&) const = default;
};
struct Internal {
  std::string message;
  bool operator==(const Internal&) const = default;
};
}  // namespace engine_error

// Alternatives in kind order: the variant's index is the kind's value.
using EngineErrorPayload = std::variant<
    engine_error::Http, engine_error::Network, engine_error::Timeout, engine_error::Io,
    engine_error::NoSpace, engine_error::ValidatorMismatch, engine_error::RangeNotSupported,
    engine_error::AuthRequired, engine_error::LinkExpired, engine_error::BrowserCheck,
    engine_error::WebPage, engine_error::ChecksumMismatch, engine_error::Cancelled,
    engine_error::Paused, engine_error::InvalidUrl, engine_error::FileExists, engine_error::Ftp,
    engine_error::Hls, engine_error::Dash, engine_error::Remux, engine_error::Unsupported,
    engine_error::InvalidResumeState, engine_error::Internal>;

namespace detail {
template <typename T, typename V>
struct IsAlternative : std::false_type {};
template <typename T, typename... Ts>
struct IsAlternative<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {
};
}  // namespace detail

// The data of one kind of engine failure.
template <typename T>
concept EngineErrorData = detail::IsAlternative<std::remove_cvref_t<T>, EngineErrorPayload>::value;

// The error value of the download engine: one kind with its data. A plain value, copied freely; a
// copy owns its own texts and paths.
class EngineError {
 public:
  using Payload = EngineErrorPayload;

  // Implicit from a kind's data, so `return engine_error::Timeout{};` gives an error value.
  template <EngineErrorData T>
  EngineError(T&& data) : payload_(std::forward<T>(data)) {}  // NOLINT(google-explicit-constructor)
  explicit EngineError(Payload payload) : payload_(std::move(payload)) {}

  static EngineError http(std::uint16_t status) { return engine_error::Http{status, {}}; }
  // The status with the address that answered it, redacted here.
  static EngineError http(std::uint16_t status, std::string_view address);
  static EngineError network(std::string message) {
    return engine_error::Network{std::move(message)};
  }
  static EngineError timeout() { return engine_error::Timeout{}; }
  static EngineError io(std::string message) { return engine_error::Io{std::move(message)}; }
  static EngineError no_space(std::uint64_t needed, std::uint64_t available) {
    return engine_error::NoSpace{needed, available};
  }
  static EngineError validator_mismatch() { return engine_error::ValidatorMismatch{}; }
  static EngineError range_not_supported() { return engine_error::RangeNotSupported{}; }
  static EngineError auth_required() { return engine_error::AuthRequired{}; }
  static EngineError link_expired() { return engine_error::LinkExpired{}; }
  static EngineError browser_check() { return engine_error::BrowserCheck{}; }
  static EngineError web_page() { return engine_error::WebPage{}; }
  static EngineError checksum_mismatch(std::string expected, std::string actual,
                                       std::filesystem::path path) {
    return engine_error::ChecksumMismatch{std::move(expected), std::move(actual), std::move(path)};
  }
  static EngineError cancelled() { return engine_error::Cancelled{}; }
  static EngineError paused() { return engine_error::Paused{}; }
  static EngineError invalid_url(std::string message) {
    return engine_error::InvalidUrl{std::move(message)};
  }
  static EngineError file_exists(std::filesystem::path path) {
    return engine_error::FileExists{std::move(path)};
  }
  static EngineError ftp(std::string message) { return engine_error::Ftp{std::move(message)}; }
  static EngineError hls(std::string message) { return engine_error::Hls{std::move(message)}; }
  static EngineError dash(std::string message) { return engine_error::Dash{std::move(message)}; }
  static EngineError remux(std::string message) { return engine_error::Remux{std::move(message)}; }
  static EngineError unsupported(std::string message) {
    return engine_error::Unsupported{std::move(message)};
  }
  static EngineError invalid_resume_state(std::string message) {
    return engine_error::InvalidResumeState{std::move(message)};
  }
  static EngineError internal(std::string message) {
    return engine_error::Internal{std::move(message)};
  }

  // A failed disk operation as an engine error. A full disk (no space left on the device, or the
  // disk quota exceeded) gives NoSpace with `needed` (the bytes the operation needed, 0 when the
  // caller does not know) and `available` 0; any other failure gives Io with the error's text.
  static EngineError from_io(const std::error_code& error, std::uint64_t needed);

  EngineErrorKind kind() const { return static_cast<EngineErrorKind>(payload_.index()); }
  bool is(EngineErrorKind k) const { return kind() == k; }

  const Payload& payload() const { return payload_; }

  // The kind's data, or null when the error is of another kind.
  template <typename T>
  const T* get() const {
    return std::get_if<T>(&payload_);
  }

  bool operator==(const EngineError&) const = default;

 private:
  Payload payload_;
};

static_assert(std::variant_size_v<EngineError::Payload> == engine_error_kind_count);

// The diagnostic form for log lines: the kind's name, then for a kind with data each field's name
// and value: `Timeout`, `Http { status: 404 }`, `Io { message: "permission denied" }`. Texts and
// paths are quoted with their quotes, backslashes and control characters escaped.
std::string debug_text(const EngineError& error);

// Test output prints the diagnostic form.
void PrintTo(const EngineError& error, std::ostream* os);

// The job runners' estimate that the target volume cannot hold a video being put together.
struct NotEnoughSpace {
  std::uint64_t needed = 0;  // bytes the operation is estimated to need
  std::uint64_t free = 0;    // bytes free on the volume that receives the result

  // "Not enough free disk space to put the video together: it needs about 4.3 GB, 1.2 GB is
  // free" (10^9 bytes to the GB, one digit after the point).
  std::string message() const;

  bool operator==(const NotEnoughSpace&) const = default;
};

// `NotEnoughSpace { needed: 4320000000, free: 1200000000 }`
std::string debug_text(const NotEnoughSpace& error);

}  // namespace nuvex::engine::records
