/*
 * Turns a job's downloaded pieces into one media file with a main ffmpeg run, after preparing a
 * cover, sponsor chapters and a metadata file where they are wanted. Each helper settles one
 * input; run_postprocess_job hands their results to build_postprocess_args and renames the
 * temporary result onto the output. An unusable main or merge piece ends the job, while an absent
 * subtitle, an unconvertible cover or a failed lookup only leaves that part out. Side copies come
 * before the removals, which may delete the files they read.
 */
#include "nuvex-video/postprocess/postprocess_job.hpp"

#include <algorithm>
#include <fstream>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-video/ffmpeg/encoders.hpp"
#include "nuvex-video/ffmpeg/run_ffmpeg.hpp"
#include "nuvex-video/media/conversion_target.hpp"
#include "nuvex-video/media/file_name_parts.hpp"
#include "nuvex-video/media/remove_file_quietly.hpp"
#include "nuvex-video/postprocess/ffmetadata.hpp"
#include "nuvex-video/postprocess/job_files.hpp"
#include "nuvex-video/postprocess/postprocess_args.hpp"
#include "nuvex-video/sponsorblock/sponsor_chapters.hpp"
#include "nuvex-video/sponsorblock/sponsor_lookup.hpp"

namespace nuvex::video::postprocess {
namespace {

namespace fs = std::filesystem;

using errors::VideoError;
using progress::YtdlpStage;

// The pointer leads into args.files, so it holds only while that list stays unchanged. Of two
// files with the same role the earlier one wins; null means that none has it.
const PostFile* first_of(const PostArgs& args, PostFileRole role) {
  const auto found =
      std::find_if(args.files.begin(), args.files.end(), [role](const PostFile& f) { return f.role == role; });
  return found == args.files.end() ? nullptr : &*found;
}

// Step 1: the audio piece first for the audio shape, else the video piece; then muxed, video.
const PostFile* main_piece(const PostArgs& args) {
  if (args.audio_extract) {
    // The order is the preference: given a video and an audio piece the audio is taken, given a
    // video alone that file becomes the source of the sound.
    for (PostFileRole role : {PostFileRole::audio, PostFileRole::muxed, PostFileRole::video}) {
      if (const PostFile* file = first_of(args, role)) return file;
    }
    return nullptr;
  }
  // A lone audio piece is no main input here: null comes back and the job ends with an error.
  if (const PostFile* file = first_of(args, PostFileRole::video)) return file;
  return first_of(args, PostFileRole::muxed);
}

std::vector<media::SubtitleInput> present_subtitles(const PostArgs& args) {
  std::vector<media::SubtitleInput> subtitles;
  for (const PostFile& file : args.files) {
    // A subtitle without a path or not on disk is passed over instead of failing the job.
    if (file.role == PostFileRole::subtitle && file.path && is_existing_file(*file.path)) {
      subtitles.push_back({*file.path, file.language, file.title});
    }
  }
  return subtitles;
}

// `converted` marks a picture the job made itself and has to delete; otherwise the path is the
// downloaded thumbnail, which counts as one of the pieces.
struct Cover {
  std::optional<std::filesystem::path> path;
  bool converted = false;
};

// Step 4: the thumbnail as it is, or converted to "<stem>.cover.jpg"; none when there is no
// thumbnail on disk or its conversion failed (warned). Only a cancel is an error.
std::expected<Cover, VideoError> prepare_cover(const PostArgs& args, const PostprocessTools& tools,
                                               std::stop_token cancel) {
  if (!args.embed_thumbnail && !args.write_thumbnail) return Cover{};
  const PostFile* thumbnail = first_of(args, PostFileRole::thumbnail);
  if (!thumbnail || !thumbnail->path || !is_existing_file(*thumbnail->path)) return Cover{};
  // Without an extension the text is empty and matches none of the three, so such a picture is
  // converted as well.
  const std::string extension = text::ascii_lower(media::extension_of(*thumbnail->path).value_or(""));
  if (extension == "jpg" || extension == "jpeg" || extension == "png") return Cover{*thumbnail->path, false};
  const std::filesystem::path converted = stem_sibling_path(*thumbnail->path, ".cover.jpg");
  ffmpeg::FfmpegRun run;
  run.ffmpeg = tools.ffmpeg;
  // "-frames:v 1" with "-update 1" writes one picture under a plain file name, "-y" replaces a
  // leftover of that name, and "-nostdin" keeps ffmpeg from reading the program's input.
  run.args = {"-hide_banner", "-nostdin", "-y", "-loglevel", "error", "-i", thumbnail->path->string(),
              "-frames:v", "1", "-update", "1", "-q:v", "2", converted.string()};
  run.cancel = cancel;
  run.kind = YtdlpStage::Thumbnail;
  auto done = ffmpeg::run_ffmpeg(run);
  if (done) return Cover{converted, true};
  // A cancel has to stop the whole job, so it is passed up; other failures end in a job without a
  // cover.
  if (done.error().is<VideoError::Cancelled>()) return std::unexpected(done.error());
  log::warn(kPostprocessLog, "thumbnail conversion failed, skipping: " + done.error().message());
  return Cover{};
}

// Step 6: the chapters with the segments marked; a failure of the lookup is a warning.
std::vector<records::Chapter> with_sponsor_marks(const PostArgs& args, const PostprocessTools& tools,
                                                 std::vector<records::Chapter> chapters) {
  if (!args.sponsor_query) return chapters;
  // No client is expressed as the same kind of error as a failed lookup, so both take the one
  // warning path and leave the chapters unmarked.
  auto segments = tools.client ? sponsorblock::lookup_sponsor_segments(*tools.client, tools.sponsorblock_base,
                                                                       *args.sponsor_query)
                               : std::unexpected(VideoError(VideoError::Other{"no HTTP client"}));
  if (!segments) {
    log::warn(kPostprocessLog, "SponsorBlock lookup failed, continuing without: " + segments.error().message());
    return chapters;
  }
  return sponsorblock::merge_sponsor_chapters(chapters, *segments, args.duration);
}

// Step 11: re-encoding options for a cut, when this ffmpeg has the container's encoder.
std::vector<std::string> cut_arguments(const PostArgs& args, const std::filesystem::path& ffmpeg) {
  if (!args.section || args.audio_extract) return {};
  const auto listing = ffmpeg::ffmpeg_encoders(ffmpeg);
  // A failed listing counts as an empty one and does not end the job. The view points into
  // `listing`, which must outlive it.
  const std::string_view encoders = listing ? std::string_view(*listing) : std::string_view();
  // WebM does not take H.264, so without libvpx-vp9 it gets no options rather than falling back to
  // libx264.
  if (args.container == records::Container::webm) {
    if (media::encoder_listed(encoders, "libvpx-vp9")) {
      // For VP9, "-crf" with a bitrate of 0 means constant quality; "realtime" and "-cpu-used 8"
      // trade compression for speed. The ":0" limits the options to the first video stream, so a
      // second one, such as a cover, is not given them.
      return {"-c:v:0", "libvpx-vp9", "-deadline:v:0", "realtime", "-cpu-used:v:0", "8", "-row-mt:v:0", "1",
              "-crf:v:0", "32", "-b:v:0", "0"};
    }
  } else if (media::encoder_listed(encoders, "libx264")) {
    return {"-c:v:0", "libx264", "-preset:v:0", "veryfast", "-crf:v:0", "20"};
  }
  return {};
}

std::expected<void, VideoError> write_text_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Buffered text may reach the disk only at the close, so a full disk can show up here; the check
  // below has to follow it.
  if (out) out.close();
  // A stream need not set errno, and an error code of 0 would read as success, so EIO takes its
  // place.
  if (!out) return std::unexpected(VideoError::io(errno ? errno : EIO));
  return {};
}

// Copies a finished side file; a failure is ignored. The name is built from checked parts, and
// the copy is made only into the output's own folder.
void copy_side_file(const fs::path& from, const fs::path& to, const fs::path& output) {
  if (to.parent_path() != output.parent_path()) {
    log::warn(kPostprocessLog, "side file outside the output folder, skipped", {{"file", to.string()}});
    return;
  }
  std::error_code ignored;
  // Copying a file onto itself is an error. If `to` does not exist yet, the test gives false and
  // the copy goes ahead.
  if (fs::equivalent(from, to, ignored)) return;  // the piece already has the side file's name
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ignored);
}

}  // namespace

std::expected<std::filesystem::path, VideoError> run_postprocess_job(const PostArgs& args,
                                                                    const PostprocessTools& tools,
                                                                    std::stop_token cancel) {
  const PostFile* main_file = main_piece(args);
  if (!main_file) return std::unexpected(VideoError(VideoError::Other{"post-process job has no main input"}));
  auto main = existing_input_file(*main_file);
  if (!main) return std::unexpected(main.error());
  std::optional<std::filesystem::path> partner;
  // A muxed file brings its own sound and the audio shape has a single source, so neither gets a
  // partner. A listed audio piece that cannot be used ends the job instead of giving a silent
  // video.
  if (!args.audio_extract && main_file->role != PostFileRole::muxed) {
    if (const PostFile* audio = first_of(args, PostFileRole::audio)) {
      auto found = existing_input_file(*audio);
      if (!found) return std::unexpected(found.error());
      partner = std::move(*found);
    }
  }
  const std::vector<media::SubtitleInput> subtitles = present_subtitles(args);
  auto cover = prepare_cover(args, tools, cancel);
  if (!cover) return std::unexpected(cover.error());
  std::vector<std::filesystem::path> cleanup;
  if (cover->converted) cleanup.push_back(*cover->path);

  // With embed_chapters off the video's own chapters are dropped before the marking, so they do
  // not come back along with the sponsor segments.
  std::vector<records::Chapter> chapters = args.embed_chapters ? args.chapters : std::vector<records::Chapter>{};
  chapters = with_sponsor_marks(args, tools, std::move(chapters));
  PostArgs line = args;
  line.chapters = std::move(chapters);
  // The marks are carried as chapters, so a sponsor query turns embedding on even where the
  // request has it off. Only the copy `line` changes.
  if (args.sponsor_query) line.embed_chapters = true;

  const std::filesystem::path& output = args.output;
  if (const auto folder = output.parent_path(); !folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(VideoError(VideoError::Io{error}));
  }
  // For "clip.mp4" this is "clip.vandutmp.mp4": an unfinished result never bears the output's
  // name, the rename stays within one folder, and ffmpeg still sees the extension from which it
  // picks a container by default.
  const std::filesystem::path temporary =
      stem_sibling_path(output, ".vandutmp." + media::extension_of(output).value_or(""));
  std::optional<std::filesystem::path> metadata_file;
  // `line` is tested, not `args`, because the marking may have added chapters. Tags alone or
  // chapters alone are enough to need the file.
  if (line.metadata || (line.embed_chapters && !line.chapters.empty())) {
    metadata_file = stem_sibling_path(output, ".vandumeta.txt");
    auto written = write_text_file(*metadata_file, write_ffmetadata_chapters(line.metadata, line.chapters));
    if (!written) return std::unexpected(written.error());
    cleanup.push_back(*metadata_file);
  }
  // The values follow the member order of PostInputs. The last three share one type, so swapping
  // them would still compile.
  PostInputs inputs{*main, subtitles, cut_arguments(args, tools.ffmpeg), partner, cover->path, metadata_file};

  ffmpeg::FfmpegRun run;
  run.duration = args.duration;
  run.ffmpeg = tools.ffmpeg;
  run.args = build_postprocess_args(line, inputs, temporary);
  run.cancel = cancel;
  run.progress = tools.progress;
  // A section comes first: an audio extraction that also cuts is reported as CuttingSection.
  run.kind = args.section        ? YtdlpStage::CuttingSection
             : args.audio_extract ? YtdlpStage::ExtractingAudio
                                  : YtdlpStage::Merging;
  // `cleanup` holds only files the job made, never a downloaded piece.
  const auto remove_made = [&] {
    for (const std::filesystem::path& file : cleanup) media::remove_file_quietly(file);
  };
  // The pieces survive a failed run whatever remove_inputs says, since their removal comes only
  // after the rename.
  if (auto done = ffmpeg::run_ffmpeg(run); !done) {
    media::remove_file_quietly(temporary);
    remove_made();
    return std::unexpected(done.error());
  }
  std::error_code renamed;
  std::filesystem::rename(temporary, output, renamed);
  if (renamed) return std::unexpected(VideoError(VideoError::Io{renamed}));

  // The side files; a piece that already lies under a side file's name is that file, so the
  // removal of the pieces keeps it.
  std::vector<fs::path> kept{output};
  if (args.write_subtitles) {
    for (const media::SubtitleInput& subtitle : subtitles) {
      const std::string suffix = "." + side_file_language(subtitle.language) + "." +
                                 media::extension_of(subtitle.path).value_or("vtt");
      // The name is kept even if the copy is skipped or fails, so a piece already lying under it
      // survives the removal below.
      kept.push_back(stem_sibling_path(output, suffix));
      copy_side_file(subtitle.path, kept.back(), output);
    }
  }
  if (args.write_thumbnail && cover->path) {
    const std::string suffix = "." + media::extension_of(*cover->path).value_or("jpg");
    kept.push_back(stem_sibling_path(output, suffix));
    copy_side_file(*cover->path, kept.back(), output);
  }
  // This has to follow the side copies: a converted cover is deleted here, and it was the source
  // of one of them.
  remove_made();
  if (args.remove_inputs) {
    for (const PostFile& file : args.files) {
      // `kept` starts with the output, so a piece downloaded under the output's own path is not
      // deleted after the result has replaced it.
      if (file.path && std::find(kept.begin(), kept.end(), *file.path) == kept.end()) {
        media::remove_file_quietly(*file.path);
      }
    }
  }
  // Sent after the file work, so whoever receives the 100 percent finds the output in place. A
  // failed send is ignored because the result is already on disk.
  if (tools.progress) {
    progress::YtdlpProgress last;
    last.stage = YtdlpStage::PostProcessing;
    last.percent = 100;
    last.filename = text::to_valid_utf8(output.string());
    (void)tools.progress->send(std::move(last));
  }
  return output;
}

}  // namespace nuvex::video::postprocess
