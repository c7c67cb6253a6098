#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "nuvex-video/errors/media_problem.hpp"
#include "nuvex-video/tools/tool_kind.hpp"

namespace nuvex::video::errors {

using tools::ToolKind;

// The one error of the video driver, the tool installer and the media post-processing. Its
// message is what the user finally reads; the variants are in their fixed order.
class VideoError {
 public:
  // "I/O error: " and the system's text of the errno.
  struct Io {
    std::error_code error;
  };
  // "HTTP error: " and the HTTP client's own text.
  struct Http {
    std::string text;
  };
  // "HTTP status 404 for <url>".
  struct HttpStatus {
    std::uint16_t status = 0;
    std::string url;
  };
  // "JSON error: " and the JSON reader's own text.
  struct Json {
    std::string text;
  };
  // "<tool> is not available (install it or set a custom path)".
  struct ToolMissing {
    ToolKind tool = ToolKind::yt_dlp;
  };
  // "<tool> failed (exit code N): <message>", or "<tool> failed: <message>" without a code, then
  // the tip the message calls for.
  struct ToolFailed {
    ToolKind tool = ToolKind::yt_dlp;
    std::optional<std::int32_t> code;
    std::string message;
  };
  struct ChecksumMismatch {
    std::string file;
    std::string expected;
    std::string actual;
  };
  struct ChecksumMissing {
    std::string file;
  };
  struct Archive {
    std::string text;
  };
  struct Unsupported {
    std::string text;
  };
  struct Drm {};
  struct Cancelled {};
  struct MissingInput {
    std::filesystem::path path;
  };
  struct Media {
    MediaProblem problem = MediaProblem::failed;
  };
  struct Other {
    std::string text;
  };

  using Variant = std::variant<Io, Http, HttpStatus, Json, ToolMissing, ToolFailed, ChecksumMismatch, ChecksumMissing,
                               Archive, Unsupported, Drm, Cancelled, MissingInput, Media, Other>;

  template <typename V>
    requires std::is_constructible_v<Variant, V&&>
  VideoError(V&& value) : value_(std::forward<V>(value)) {}  // NOLINT: every variant is an error

  // An I/O error from an errno.
  static VideoError io(int error) { return Io{std::error_code(error, std::system_category())}; }

  const Variant& variant() const { return value_; }
  template <typename V>
  const V* get_if() const {
    return std::get_if<V>(&value_);
  }
  template <typename V>
  bool is() const {
    return std::holds_alternative<V>(value_);
  }

  // The text the user reads, with the tip of a failed tool run.
  std::string message() const;

 private:
  Variant value_;
};

// Whether a tool's text says that the browser's cookie store could not be read.
bool is_browser_cookie_error(std::string_view text);

// Whether yt-dlp failed because the site refused the page's cookies (a page to reload, a format
// no longer offered, cookies no longer valid). False for every other tool and error.
bool is_page_cookie_refusal(const VideoError& error);

}  // namespace nuvex::video::errors
