/*
 * Turns each kind of video error into text for the user and classifies tool failures by phrases in
 * their output. message() visits the alternative held and builds its text; a failed tool's text
 * also gets a tip when its output points to cookies or signing in. The same phrase search serves
 * the two public checks, one for trouble reading a browser's cookies and one for yt-dlp failures
 * tied to the page's cookies.
 */
#include "nuvex-video/errors/video_error.hpp"

#include <string_view>

#include "nuvex-base/text/ascii.hpp"

namespace nuvex::video::errors {
namespace {

// Starts with a blank line because tips are appended directly to the tool's message.
constexpr std::string_view kBrowserCookieTip =
    "\n\nTip: VANDU couldn't read the cookies of the browser chosen under Settings \u2192 Video & streams \u2192 "
    "Cookies from browser. Chrome, Edge and other Chromium browsers on Windows lock and encrypt them: close that "
    "browser and try again, choose Firefox, or set it to None. Videos sent from the VANDU browser extension bring "
    "the page's cookies with them.";

constexpr std::string_view kSignInTip =
    "\n\nTip: sign in to the site in your browser, then choose that browser under Settings \u2192 Video & streams "
    "\u2192 Use cookies from browser.";

// Whether the text, with only its ASCII letters lower-cased, holds one of the phrases.
bool holds_any(std::string_view text, std::initializer_list<std::string_view> phrases) {
  // The phrases are compared as given, so callers must write them in lower case: "Sign In" in the
  // text is found by "sign in".
  const std::string lowered = text::ascii_lower(text);
  for (const auto phrase : phrases) {
    if (lowered.find(phrase) != std::string::npos) return true;
  }
  return false;
}

std::string_view tip_for(std::string_view message) {
  // Must come first: "failed to load cookies" also contains "cookies", so the broader test below
  // would give the sign-in tip instead.
  if (is_browser_cookie_error(message)) return kBrowserCookieTip;
  if (holds_any(message, {"logged-in", "log in", "login", "cookies", "sign in"})) return kSignInTip;
  return {};
}

// Joins several lambdas into one callable with an overload for each, so that std::visit picks by
// type and an alternative no lambda accepts does not compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out for clang, which does not deduce an aggregate's arguments (the fuzz build).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::string VideoError::message() const {
  using std::string;
  // std::visit needs the same return type from every lambda, so those that would return a literal
  // or a view wrap it in a string.
  return std::visit(
      Overloaded{
          [](const Io& e) { return "I/O error: " + e.error.message(); },
          [](const Http& e) { return "HTTP error: " + e.text; },
          [](const HttpStatus& e) { return "HTTP status " + std::to_string(e.status) + " for " + e.url; },
          [](const Json& e) { return "JSON error: " + e.text; },
          [](const ToolMissing& e) {
            return string(tools::tool_name(e.tool)) + " is not available (install it or set a custom path)";
          },
          [](const ToolFailed& e) {
            string text(tools::tool_name(e.tool));
            text += " failed";
            // Exit code 1 gives " failed (exit code 1): " and no code gives " failed: ".
            if (e.code) text += " (exit code " + std::to_string(*e.code) + ")";
            text += ": " + e.message;
            // Judged on the tool's own message, not on the text built so far; an empty tip adds
            // nothing.
            text += tip_for(e.message);
            return text;
          },
          [](const ChecksumMismatch& e) {
            return "checksum mismatch for " + e.file + ": expected " + e.expected + ", got " + e.actual;
          },
          [](const ChecksumMissing& e) {
            return "checksum for " + e.file + " not found in the published checksum file";
          },
          [](const Archive& e) { return "archive error: " + e.text; },
          [](const Unsupported& e) { return "unsupported: " + e.text; },
          [](const Drm&) { return string("the video is DRM protected"); },
          [](const Cancelled&) { return string("operation cancelled"); },
          [](const MissingInput& e) { return "missing input file for post-processing: " + e.path.string(); },
          [](const Media& e) { return string(media_problem_display_name(e.problem)); },
          [](const Other& e) { return e.text; },
      },
      value_);
}

bool is_browser_cookie_error(std::string_view text) {
  // Matching rests on the tool's wording, so a message phrased differently falls through to the
  // broader test in tip_for.
  return holds_any(text, {"cookie database", "cookies database", "failed to decrypt with dpapi", "failed to load cookies"});
}

bool is_page_cookie_refusal(const VideoError& error) {
  const auto* failed = error.get_if<VideoError::ToolFailed>();
  // Other error kinds give null here, and messages of other tools are not searched, even if they
  // hold one of the phrases.
  if (failed == nullptr || failed->tool != ToolKind::yt_dlp) return false;
  return holds_any(failed->message,
                   {"the page needs to be reloaded", "requested format is not available", "cookies are no longer valid"});
}

}  // namespace nuvex::video::errors
