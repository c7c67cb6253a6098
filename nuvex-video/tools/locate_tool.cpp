/*
 * Resolves a tool to a program file by trying the custom setting, the managed copy and PATH in
 * that order, stopping at the first hit. A custom setting that fails does not end the search: it
 * leaves a note that travels with whatever result comes later. Each call looks at the disk afresh,
 * so a result holds only for that moment.
 */
#include "nuvex-video/tools/locate_tool.hpp"

#include <unistd.h>

#include <system_error>

#include "nuvex-video/tools/tools_folder.hpp"

namespace nuvex::video::tools {
namespace {

namespace fs = std::filesystem;

// Following links; a metadata error counts as nothing there.
fs::file_status status_of(const fs::path& path) {
  // An unreadable path is treated like an absent one, so the search moves on instead of failing.
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  return error ? fs::file_status(fs::file_type::not_found) : status;
}

bool is_folder(const fs::path& path) { return fs::is_directory(status_of(path)); }

// Something is there and it is not a folder.
bool is_program_file(const fs::path& path) {
  const fs::file_status status = status_of(path);
  return fs::exists(status) && !fs::is_directory(status);
}

// ffprobe has no setting of its own and shares the one for ffmpeg.
const std::optional<fs::path>& custom_setting(const VideoConfig& config, ToolKind kind) {
  switch (kind) {
    case ToolKind::yt_dlp:
      return config.ytdlp_path;
    case ToolKind::ffmpeg:
    case ToolKind::ffprobe:
      return config.ffmpeg_path;
    case ToolKind::deno:
      return config.deno_path;
  }
  // Reached only by a value outside the enumerators; the function must still return a reference.
  return config.deno_path;
}

// The custom program to try, before a folder gets the program's name; none without a setting.
std::optional<fs::path> custom_candidate(const VideoConfig& config, ToolKind kind) {
  const std::optional<fs::path>& setting = custom_setting(config, kind);
  if (!setting || setting->empty()) return std::nullopt;
  if (kind != ToolKind::ffprobe) return *setting;
  // The folder test has to come first: for a folder "/opt/ff", replacing the file name would drop
  // "ff" and search in "/opt". For a program "/opt/ff/ffmpeg", the replacement below correctly
  // stays in "/opt/ff".
  if (is_folder(*setting)) return *setting / tool_exe_name(ToolKind::ffprobe);
  fs::path beside = *setting;
  if (beside.has_filename()) return beside.replace_filename(tool_exe_name(ToolKind::ffprobe));
  return beside / tool_exe_name(ToolKind::ffprobe);
}

std::string not_installed_text(ToolKind kind) {
  return kind == ToolKind::deno ? "not installed \u2014 needed by yt-dlp for full YouTube support" : "not installed";
}

}  // namespace

ToolLocation locate_tool(const fs::path& tools_folder, const VideoConfig& config, ToolKind kind,
                         const platform::Environment& environment) {
  std::optional<std::string> note;
  if (std::optional<fs::path> candidate = custom_candidate(config, kind)) {
    // A setting may name the folder that holds the program instead of the program itself.
    if (is_folder(*candidate)) *candidate /= tool_exe_name(kind);
    if (is_program_file(*candidate)) return {*candidate, ToolSource::custom, std::nullopt};
    note = "custom path " + candidate->string() + " not found; using fallback";
  }
  if (fs::path managed = managed_tool_candidate(tools_folder, kind); is_program_file(managed))
    return {std::move(managed), ToolSource::managed, std::move(note)};
  if (std::optional<fs::path> found = find_on_path(tool_exe_name(kind), environment))
    return {std::move(found), ToolSource::system, std::move(note)};
  const std::string missing = not_installed_text(kind);
  // After a failed custom path both facts are kept, as in "custom path /x/deno not found; using
  // fallback; " followed by the missing text.
  return {std::nullopt, ToolSource::missing, note ? *note + "; " + missing : missing};
}

std::optional<fs::path> find_on_path(std::string_view program, const platform::Environment& environment) {
  const std::optional<std::string> path = environment.get("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = *path;
  while (true) {
    const std::size_t colon = rest.find(':');
    // Without a further colon the count is npos, which takes the whole rest as the last entry.
    // "/a::b:/c" yields "/a", "", "b" and "/c", of which only the first and last are absolute.
    const fs::path entry(std::string(rest.substr(0, colon)));
    if (entry.is_absolute()) {
      fs::path candidate = entry / program;
      // Both tests are needed, since X_OK also succeeds for a folder the user may enter.
      if (fs::is_regular_file(status_of(candidate)) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace nuvex::video::tools
