/*
 * Finishes a stream download once its track files exist: either ffmpeg copies them into one MP4,
 * or they are moved as they are to their final places. The remux builds its argument list apart
 * from running it, and turns a child that did not succeed into an error after removing the output.
 * Placement moves track 0 first, because the names of the other files derive from where it really
 * landed.
 */
#include "nuvex-engine/media/job/stream_output.hpp"

#include <algorithm>
#include <system_error>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-engine/media/job/child_process.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-engine/storage/move.hpp"

namespace nuvex::engine::media {

namespace {

// `dot` is written in every case and is npos for a name without a dot, so it is a usable position
// only after true. "Show.M3U8" sets it to 4 and compares "m3u8".
bool ends_with_playlist_extension(std::string_view name, std::size_t& dot) {
  dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == "m3u8" || ext == "m3u" || ext == "mpd";
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  // Some character outside the set exists by now, so this search cannot fail. "  a b " gives first
  // 2 and last 4, hence a length of 3.
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

bool probe_ffmpeg(const std::string& program, std::stop_token stop) {
  auto ended = run_child({program, "-version"}, false, std::move(stop));
  // A stop that ends the probe also reads as false, so false alone does not prove that ffmpeg is
  // absent.
  return ended && !ended->signaled && ended->code == 0;
}

std::vector<std::string> remux_arguments(const std::string& program, const std::vector<std::filesystem::path>& tracks,
                                         const std::filesystem::path& output) {
  // -nostdin keeps ffmpeg from reading the caller's input and -y lets it overwrite without asking;
  // a question here would have nobody to answer it.
  std::vector<std::string> args{program, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  for (const auto& track : tracks) {
    args.push_back("-i");
    args.push_back(track.string());
  }
  // The trailing "?" makes a mapping optional, so a stream without video or without audio still
  // remuxes. Explicit maps replace ffmpeg's own stream selection, and -f fixes the format whatever
  // the output is called.
  args.insert(args.end(), {"-map", "0:v?", "-map", tracks.size() >= 2 ? "1:a?" : "0:a?", "-c", "copy", "-movflags",
                           "+faststart", "-f", "mp4", output.string()});
  return args;
}

std::string last_lines(std::string_view text, std::size_t count) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // A final line feed adds no empty line, since the loop ends when `start` reaches the size.
  // "a\nb\r\nc\n" with a count of 2 gives "b | c". The collected views point into `text`.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  const std::size_t from = lines.size() > count ? lines.size() - count : 0;
  std::string joined;
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (i > from) joined += " | ";
    joined += lines[i];
  }
  return text::to_valid_utf8(joined);
}

std::expected<void, RemuxFailure> remux_tracks(const std::string& program, const std::vector<std::filesystem::path>& tracks,
                                               const std::filesystem::path& output, std::stop_token stop) {
  auto ended = run_child(remux_arguments(program, tracks, output), true, std::move(stop));
  auto drop_output = [&] {
    // The error code overload does not throw for a file that is missing or cannot be deleted, so
    // the remux failure stays the one reported.
    std::error_code ec;
    std::filesystem::remove(output, ec);
  };
  if (!ended) {
    drop_output();
    if (ended.error().stopped) return std::unexpected(RemuxFailure{records::EngineError::paused(), true});
    return std::unexpected(
        RemuxFailure{records::EngineError::remux("cannot run " + program + ": " + ended.error().text), false});
  }
  if (ended->signaled || ended->code != 0) {
    drop_output();
    return std::unexpected(RemuxFailure{
        records::EngineError::remux("exit " + exit_status_text(*ended) + ": " + last_lines(ended->stderr, 5)), false});
  }
  return {};
}

std::string_view content_type_of(std::string_view extension) {
  if (extension == "mp4") return "video/mp4";
  if (extension == "m4a") return "audio/mp4";
  if (extension == "aac") return "audio/aac";
  if (extension == "mp3") return "audio/mpeg";
  // Every other extension lands here, an empty one included. The comparisons are case-sensitive,
  // so callers pass lower case.
  return "video/mp2t";
}

std::expected<PlacedTracks, records::EngineError> place_tracks(const std::vector<std::filesystem::path>& tracks,
                                                               const std::vector<TrackPlan>& plan,
                                                               const std::filesystem::path& final_path,
                                                               records::ConflictPolicy policy) {
  PlacedTracks placed;
  if (tracks.empty()) return std::unexpected(records::EngineError::internal("no track to place"));
  auto main = storage::move_media_output(tracks[0], final_path, policy);
  if (!main) return std::unexpected(main.error());
  placed.final_path = *main;
  // The stem comes from the path the move returned, not the one asked for: if track 0 ended up as
  // "film-2.ts", its audio becomes "film-2.audio.m4a".
  const std::string stem = text::to_valid_utf8(placed.final_path.stem().string());
  for (std::size_t i = 1; i < tracks.size(); ++i) {
    // `plan` must hold an entry for each track in the same order; `at` throws if it is shorter.
    // Tracks from index 2 on share the ".extra." form, so equal extensions give equal names and
    // rely on the rename policy below.
    const std::string name = stem + (i == 1 ? ".audio." : ".extra.") + plan.at(i).extension;
    auto extra = storage::move_media_output(tracks[i], placed.final_path.parent_path() / name,
                                            records::ConflictPolicy::Rename);
    if (!extra) return std::unexpected(extra.error());
    placed.extra_files.push_back(*extra);
  }
  return placed;
}

std::string stream_file_name(const std::optional<std::string>& requested, std::string_view base_name,
                             std::string_view extension) {
  const std::string given = requested ? trimmed(*requested) : std::string();
  if (given.empty()) return naming::sanitize_file_name(std::string(base_name) + "." + std::string(extension));
  std::size_t dot = 0;
  if (ends_with_playlist_extension(given, dot)) {
    // The cut keeps the dot: "live.m3u8" with "mp4" becomes "live." plus "mp4". A requested name
    // with another extension, such as "live.ts", keeps it.
    return naming::sanitize_file_name(given.substr(0, dot + 1) + std::string(extension));
  }
  return naming::sanitize_file_name(given);
}

}  // namespace nuvex::engine::media
