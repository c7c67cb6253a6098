#pragma once

#include <array>
#include <string_view>

namespace nuvex::core::capture {

// The known video sites, one host a site's pages are served under, in the table's order; the
// browser extension receives the same list as `videoSites`.
inline constexpr std::array<std::string_view, 26> kVideoSites = {
    "youtube.com",   "youtu.be",       "youtube-nocookie.com", "vimeo.com",  "twitch.tv",   "x.com",
    "twitter.com",   "instagram.com",  "tiktok.com",           "facebook.com", "fb.watch",  "reddit.com",
    "dailymotion.com", "soundcloud.com", "bilibili.com",       "rumble.com", "streamable.com", "bandcamp.com",
    "ted.com",       "nicovideo.jp",   "odysee.com",           "vk.com",     "vk.ru",       "vkvideo.ru",
    "ok.ru",         "linkedin.com",
};
// The YouTube hosts the video-id rule knows.
inline constexpr std::string_view kYoutubeHost = kVideoSites[0];
inline constexpr std::string_view kYoutubeShortHost = kVideoSites[1];
inline constexpr std::string_view kYoutubeMusicHost = "music.youtube.com";

// The host without its leading "www." labels, then without its leading "m." labels.
std::string_view normalize_host(std::string_view host);

// Whether a (normalized) host is the site's host or one under it ("a.site.com" for "site.com").
bool host_is_on_site(std::string_view host, std::string_view site);

// Whether an address is a page of a known video site (the video window's road, not the capture
// window's): it parses with a host; it is no HLS or DASH manifest and no torrent; its path's last
// segment has no extension of four characters or fewer other than "php" and "html" (a path ending
// in "." counts as one); and its normalized host is a listed host or ends in "." and one.
bool is_video_site_url(std::string_view text);

}  // namespace nuvex::core::capture
