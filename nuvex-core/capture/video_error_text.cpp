/*
 * Turns a failed probe's raw error into one sentence for the user by searching a lower-cased copy
 * for known phrases. The checks run in a fixed order and the first match returns, so a text that
 * fits two classes gets the earlier answer. An error that matches none is cut down to a short
 * excerpt of the original text, with its case kept.
 */
#include "nuvex-core/capture/video_error_text.hpp"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::core::capture {

namespace {

constexpr std::size_t kExcerptCharacters = 160;

constexpr std::string_view kSignIn =
    "The site wants you to sign in to show this video. Sign in in your browser and try again.";
constexpr std::string_view kNotAVideoPage =
    "This page doesn't show a single video Vandu can read. Point at the video in a post, or open the video's own page.";
constexpr std::string_view kPrivate = "This video is private or not available.";
constexpr std::string_view kSiteChanged =
    "Vandu couldn't find the video on this page (the site may have changed; Vandu updates its video tool by itself).";

bool holds_any(std::string_view lower, std::initializer_list<std::string_view> needles) {
  return std::any_of(needles.begin(), needles.end(), [&](std::string_view n) { return lower.find(n) != std::string_view::npos; });
}

// The first line of the error without the tool's plea for a report and trailing punctuation.
std::string excerpt_of(std::string_view error) {
  std::string_view line = error.substr(0, error.find_first_of("\n;"));
  // The search is case-sensitive and gives npos when the phrase is absent, in which case `substr`
  // keeps the whole line.
  line = line.substr(0, line.find("please report"));
  line = text::trim(line);
  while (!line.empty() && (line.back() == ',' || line.back() == '.' || line.back() == ' ')) line.remove_suffix(1);
  std::size_t end = 0;
  // Steps by decoded characters, not bytes, so the cut falls between two characters: 160 two-byte
  // letters keep 320 bytes.
  for (std::size_t n = 0; n < kExcerptCharacters && end < line.size(); ++n) end += text::decode_at(line, end).length;
  return std::string(line.substr(0, end));
}

}  // namespace

std::string video_error_text(std::string_view error) {
  const std::string lower = text::ascii_lower(error);
  if (holds_any(lower, {"couldn't read the cookies"})) return std::string(text::trim(error));
  // Comes before the "private" check on purpose of order: "Private video. Sign in to watch" holds
  // words of both classes and gets the sign-in sentence.
  if (holds_any(lower, {"/login", "authwall", "signin", "sign in", "log in", "logged-in", "login required"})) {
    return std::string(kSignIn);
  }
  if (holds_any(lower, {"unsupported url"})) return std::string(kNotAVideoPage);
  if (holds_any(lower, {"private", "video unavailable", "video is unavailable", "video is not available",
                        "not available in your", "no longer available", "has been removed"})) {
    return std::string(kPrivate);
  }
  if (holds_any(lower, {"unable to extract", "unable to download"})) return std::string(kSiteChanged);
  return "Vandu couldn't read this page: " + excerpt_of(error) + ".";
}

}  // namespace nuvex::core::capture
