/*
 * Supplies the three lists a default Capture record starts with. Each call builds a new vector, so
 * changing one record's list leaves later defaults as they were.
 */
#include "nuvex-core/settings/capture.hpp"

namespace nuvex::core::settings {

// Sorted, digits before letters. Split archive volumes are listed one by one: r00 and r01 are
// here, r02 is not.
std::vector<std::string> builtin_capture_extensions() {
  return {"3gp",  "7z",   "aac",  "ace",  "aif",  "aiff", "apk",  "appimage", "arj",  "asf",  "avi",  "bin",
          "bz2",  "cab",  "deb",  "dmg",  "exe",  "flac", "flv",  "gz",       "gzip", "img",  "iso",  "lzh",
          "m4a",  "m4v",  "mkv",  "mov",  "mp3",  "mp4",  "mpa",  "mpe",      "mpeg", "mpg",  "msi",  "msix",
          "msu",  "ogg",  "ogv",  "opus", "pdf",  "pkg",  "ppt",  "pptx",     "qt",   "r00",  "r01",  "ra",
          "rar",  "rm",   "rmvb", "rpm",  "sea",  "sit",  "sitx", "tar",      "tgz",  "tif",  "tiff", "torrent",
          "wav",  "webm", "wma",  "wmv",  "xz",   "z",    "zip",  "zst"};
}

std::vector<std::string> builtin_capture_mime_types() {
  // The first entry is the general type for binary data of no stated kind; RAR appears under two
  // names.
  return {"application/octet-stream",    "application/zip",         "application/x-msdownload",
          "application/x-rar-compressed", "application/x-7z-compressed", "application/vnd.rar",
          "application/x-iso9660-image", "application/x-bittorrent"};
}

// The operating system's update service under its two domains, and the account sign-in host.
std::vector<std::string> builtin_excluded_sites() {
  return {"*.update.microsoft.com", "*.windowsupdate.com", "login.live.com"};
}

}  // namespace nuvex::core::settings
