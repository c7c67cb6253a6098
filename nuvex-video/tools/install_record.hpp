#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "nuvex-base/json/error.hpp"
#include "nuvex-base/json/record.hpp"

namespace nuvex::video::tools {

// The install record "yt-dlp.json" in the tools folder: where an unpacked yt-dlp build lies.
struct YtDlpInstall {
  std::string dir;     // the build's folder, directly inside the tools folder
  std::string exe;     // the program's file name inside that folder
  std::string sha256;  // the installed archive's digest, lower-case hexadecimal
  std::string tag;     // the release tag, kept as a record only
  friend bool operator==(const YtDlpInstall&, const YtDlpInstall&) = default;
};

// Four required texts; object or array form; other keys ignored.
constexpr auto json_record(std::type_identity<YtDlpInstall>) {
  using json::field;
  return json::record<YtDlpInstall>("YtDlpInstall", field("dir", &YtDlpInstall::dir), field("exe", &YtDlpInstall::exe),
                                    field("sha256", &YtDlpInstall::sha256), field("tag", &YtDlpInstall::tag));
}

inline constexpr std::string_view kInstallRecordFile = "yt-dlp.json";

// The record from the whole text of the file (nothing but white space after it), or the reader's
// error ("missing field `sha256` at line 1 column 40", "trailing characters at ...").
json::Result<YtDlpInstall> install_record_from_text(std::string_view text);

// The file's text: indented by two spaces, the keys in field order, no line break at the end.
std::string install_record_text(const YtDlpInstall& record);

// The record of {tools}/yt-dlp.json, when the file reads and both `dir` and `exe` are plain file
// names; none otherwise (nothing is reported).
std::optional<YtDlpInstall> read_ytdlp_install(const std::filesystem::path& tools_folder);

}  // namespace nuvex::video::tools
