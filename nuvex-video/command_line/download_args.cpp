/*
 * Translates a chosen row and the output options into a complete yt-dlp run. The arguments are
 * gathered in order: stream selection and conversion, the section, the extras, the fixed
 * arguments, then folder and file name. Whether only a section is downloaded is settled first,
 * because that switches off subtitles, chapters and SponsorBlock. The finished run passes through
 * with_request_context last, which receives it together with the request's context.
 */
#include "nuvex-video/command_line/download_args.hpp"

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-video/command_line/effective_section.hpp"
#include "nuvex-video/command_line/format_selector.hpp"
#include "nuvex-video/command_line/ytdlp_args.hpp"
#include "nuvex-video/records/section_label.hpp"

namespace nuvex::video::command_line {

namespace {

using records::AudioFormat;
using records::ChoiceKind;
using records::Container;

// Used when the options' template is blank.
constexpr std::string_view kDefaultTemplate = "%(title)s [%(id)s].%(ext)s";

// What the tool prints for the progress reader, and how it names and keeps files.
const Args kFixedArgs{"--newline",
                      "--progress",
                      "--color",
                      "never",
                      "--progress-delta",
                      "0.5",
                      "--progress-template",
                      "download:NUVEX %(progress)j",
                      "--progress-template",
                      "postprocess:NUVEXPP %(progress)j",
                      "--print",
                      "after_move:NUVEXFILE %(filepath)j",
                      "--no-mtime",
                      "--windows-filenames",
                      "--no-playlist"};

// Takes its strings by list, so an option and its value can be added together and stay next to
// each other.
void append(Args& to, std::initializer_list<std::string> more) { to.insert(to.end(), more.begin(), more.end()); }

// {"en", "de"} becomes "en,de"; an empty list gives an empty text, so callers check for that
// first.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += ',';
    out += part;
  }
  return out;
}

// MP3 always gets a bit rate, the row's own or else the one in the options: 192 gives "192K". M4A
// and Opus get one only when the row names it. Everything else gets "0", which is the tool's best
// quality and not a rate of zero.
std::string audio_quality(AudioFormat format, const records::Choice& choice, const records::OutputOptions& options) {
  if (format == AudioFormat::mp3)
    return std::to_string(choice.audio_bitrate_kbps.value_or(options.mp3_bitrate_kbps)) + "K";
  if ((format == AudioFormat::m4a || format == AudioFormat::opus) && choice.audio_bitrate_kbps)
    return std::to_string(*choice.audio_bitrate_kbps) + "K";
  return "0";
}

}  // namespace

YtDlpRun build_ytdlp_args(const records::VideoInfo& video, const records::Choice& choice,
                          const records::OutputOptions& options, const records::RequestContext& context,
                          std::uint8_t fragments, std::string reason) {
  const std::optional<records::Section> section = effective_section(video, options);
  const bool audio = choice.kind == ChoiceKind::audio;
  // The row's own format wins over the one in the options.
  const AudioFormat audio_format = choice.audio_format.value_or(options.audio_format);
  Args args{"-f", format_selector(choice)};
  if (audio) {
    append(args, {"-x", "--audio-format", std::string(json::enum_name(audio_format)), "--audio-quality",
                  audio_quality(audio_format, choice, options)});
  } else {
    const std::string container(json::enum_name(choice.container));
    // Merging only concerns separately downloaded streams; remuxing also brings a single muxed
    // file into the row's container.
    append(args, {"--merge-output-format", container, "--remux-video", container});
  }
  // 0 and 1 both give "1", so the tool is never asked for zero parallel fragments.
  append(args, {"-N", std::to_string(fragments <= 1 ? 1 : fragments)});
  if (section) {
    // The leading asterisk marks a time range; without it the tool would read the text as a
    // chapter pattern. The ffmpeg arguments send its progress to standard output in place of the
    // usual statistics line.
    append(args, {"--download-sections",
                  "*" + records::section_seconds_text(section->start) + "-" + records::section_seconds_text(section->end),
                  "--downloader-args", "ffmpeg:-progress pipe:1 -nostats"});
  }
  // Automatic subtitles alone do not open this block: embedding or writing must be on too, and at
  // least one language given.
  if (!audio && !section && (options.embed_subtitles || options.write_subtitles) && !options.sub_langs.empty()) {
    append(args, {"--sub-langs", joined(options.sub_langs)});
    if (options.write_subtitles) args.emplace_back("--write-subs");
    if (options.auto_subtitles) args.emplace_back("--write-auto-subs");
    if (options.embed_subtitles) args.emplace_back("--embed-subs");
  }
  // Decides only about embedding; WAV and WebM are left out. Writing the thumbnail as a separate
  // file does not depend on it.
  const bool thumbnail_fits = audio ? audio_format != AudioFormat::wav : choice.container != Container::webm;
  if (options.embed_thumbnail && thumbnail_fits) append(args, {"--embed-thumbnail", "--convert-thumbnails", "jpg"});
  if (options.write_thumbnail) args.emplace_back("--write-thumbnail");
  if (options.embed_metadata) args.emplace_back("--embed-metadata");
  // With a section, wanted chapters fall through to the next branch, which turns them off if
  // metadata is embedded. With neither option on, no chapter argument is given.
  if (options.embed_chapters && !section) {
    args.emplace_back("--embed-chapters");
  } else if (options.embed_metadata) {
    // The tool's metadata embedding takes the chapters along unless told not to: a part would
    // carry the whole video's chapters and read as long as the whole video.
    args.emplace_back("--no-embed-chapters");
  }
  // Without chosen categories the tool's own "default" set is named, as the option needs a value.
  const auto mode = options.sponsorblock.mode;
  if (!section && mode != records::SponsorBlockMode::off) {
    const auto& categories = options.sponsorblock.categories;
    append(args, {mode == records::SponsorBlockMode::mark ? "--sponsorblock-mark" : "--sponsorblock-remove",
                  categories.empty() ? std::string("default") : joined(categories)});
  }
  args.insert(args.end(), kFixedArgs.begin(), kFixedArgs.end());
  append(args, {"-P", path_argument(options.output_dir)});
  // Trimming only serves the test for blankness; a usable template is passed on with its spaces.
  append(args, {"-o", text::trim(options.file_template).empty() ? std::string(kDefaultTemplate) : options.file_template});

  YtDlpRun run;
  run.section = section;
  // The id stands in when the video has no page address.
  run.url = video.webpage_url.empty() ? video.id : video.webpage_url;
  run.args = std::move(args);
  run.output_dir = options.output_dir;
  run.reason = std::move(reason);
  return with_request_context(std::move(run), context);
}

}  // namespace nuvex::video::command_line
