#pragma once

#include <string_view>

// The sites whose pages the video tool treats apart from all others.
namespace nuvex::video::command_line {

// YouTube: its short-link host, its main domain and its privacy-enhanced embedding domain.
inline constexpr std::string_view kYoutubeShortHost = "youtu.be";
inline constexpr std::string_view kYoutubeDomain = "youtube.com";
inline constexpr std::string_view kYoutubeEmbedDomain = "youtube-nocookie.com";

// LinkedIn's main domain: its post pages go to the tool without the page's cookies.
inline constexpr std::string_view kLinkedinDomain = "linkedin.com";

}  // namespace nuvex::video::command_line
