#include "nuvex-video/plan/plan_for_choice.hpp"

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-video/command_line/download_args.hpp"
#include "nuvex-video/command_line/effective_section.hpp"
#include "nuvex-video/plan/expected_output.hpp"
#include "nuvex-video/plan/plan_refusal.hpp"
#include "nuvex-video/plan/stream_headers.hpp"
#include "nuvex-video/plan/subtitle_tracks.hpp"
#include "nuvex-video/template/path_component.hpp"

namespace nuvex::video::plan {
namespace {

using records::ChoiceKind;

constexpr std::size_t kDescriptionChars = 2000;

std::optional<std::string> non_empty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// The description trimmed, and cut to 2000 characters and "…" when longer.
std::string plan_description(std::string_view description) {
  description = text::trim(description);
  const std::string_view kept = text::first_scalars(description, kDescriptionChars);
  if (kept.size() == description.size()) return std::string(description);
  return std::string(kept) + "\u2026";
}

// Appends a subtitle or thumbnail download, fetched with the page's context only.
void add_side_stream(const PlanContext& pc, std::string url, std::string ext, std::string file_name,
                     std::optional<std::string> language, std::optional<std::string> title, StreamRole role,
                     AcceleratedPlan& plan) {
  PlannedStream stream;
  stream.headers = stream_request_headers({}, std::nullopt, url, pc.video.webpage_url, pc.context, pc.fallback_user_agent);
  stream.url = std::move(url);
  stream.ext = ext;
  stream.file_name = file_name;
  stream.language = language;
  stream.optional = true;
  stream.role = role;
  plan.streams.push_back(std::move(stream));
  plan.files.push_back(PlannedFile{.name = std::move(file_name),
                                   .language = std::move(language),
                                   .title = std::move(title),
                                   .role = role,
                                   .ext = std::move(ext)});
}

void add_media_streams(const PlanContext& pc, const records::Choice& choice, AcceleratedPlan& plan,
                       std::optional<std::string>& source_codec) {
  const auto found = [&](const std::optional<std::string>& id) {
    return id ? find_format(pc.video, *id) : nullptr;
  };
  if (choice.kind == ChoiceKind::audio) {
    const records::Format* format = found(choice.audio_format_id);
    if (format == nullptr) format = found(choice.format_id);
    if (format == nullptr) return;
    add_format_stream(pc, *format, format->kind == records::FormatKind::audio ? StreamRole::audio : StreamRole::muxed,
                      plan);
    source_codec = format->acodec;
    return;
  }
  if (const auto* f = found(choice.format_id)) add_format_stream(pc, *f, StreamRole::muxed, plan);
  if (const auto* f = found(choice.video_format_id)) add_format_stream(pc, *f, StreamRole::video, plan);
  if (const auto* f = found(choice.audio_format_id)) add_format_stream(pc, *f, StreamRole::audio, plan);
}

void add_subtitle_streams(const PlanContext& pc, const records::OutputOptions& options, AcceleratedPlan& plan) {
  for (const records::SubtitleTrack& track :
       select_subtitle_tracks(pc.video.subtitles, options.sub_langs, options.auto_subtitles)) {
    const records::SubtitleFormat* format = pick_subtitle_format(track);
    if (format == nullptr) continue;
    std::string name = pc.stem + "." + sanitize_name_part(track.lang) + (track.automatic ? ".auto" : "") + "." +
                       sanitize_name_part(format->ext);
    add_side_stream(pc, format->url, format->ext, std::move(name), track.lang, track.name, StreamRole::subtitle, plan);
  }
}

std::optional<postprocess::PostMetadata> plan_metadata(const records::VideoInfo& video) {
  postprocess::PostMetadata metadata;
  metadata.title = video.title;
  metadata.artist = video.uploader ? video.uploader : video.channel;
  metadata.date = video.upload_date;
  metadata.comment = non_empty(video.webpage_url);
  if (video.description) metadata.description = plan_description(*video.description);
  return metadata;
}

}  // namespace

std::string sanitize_name_part(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '/' || c == '\\' || c == ':') c = '_';
  }
  return out;
}

void add_format_stream(const PlanContext& pc, const records::Format& format, StreamRole role, AcceleratedPlan& plan) {
  PlannedStream stream;
  stream.size = format.filesize ? format.filesize : format.filesize_approx;
  stream.chunk_size = format.http_chunk_size;
  stream.url = format.url.value_or("");
  stream.headers = stream_request_headers(format.http_headers, format.cookies, stream.url, pc.video.webpage_url,
                                          pc.context, pc.fallback_user_agent);
  stream.ext = format.ext;
  stream.file_name = pc.stem + ".f" + sanitize_name_part(format.format_id) + "." +
                     (format.ext.empty() ? std::string("bin") : sanitize_name_part(format.ext));
  stream.format_id = format.format_id;
  stream.language = format.language;
  stream.page_url = non_empty(pc.video.webpage_url);
  stream.size_exact = format.filesize.has_value();
  stream.role = role;
  plan.files.push_back(PlannedFile{.name = stream.file_name,
                                   .language = format.language,
                                   .role = role,
                                   .ext = format.ext,
                                   .codec = format.acodec ? format.acodec : format.vcodec});
  plan.streams.push_back(std::move(stream));
}

std::string thumbnail_extension(std::string_view address) {
  const std::string_view part = address.substr(0, address.find_first_of("?#"));
  const std::size_t dot = part.rfind('.');
  const std::string candidate = text::ascii_lower(dot == std::string_view::npos ? part : part.substr(dot + 1));
  if (candidate == "jpeg" || candidate == "webp" || candidate == "jpg" || candidate == "png") return candidate;
  return "jpg";
}

VideoDownloadPlan plan_for_choice(const records::VideoInfo& video, const records::Choice& choice,
                                  const records::OutputOptions& options, const records::RequestContext& context,
                                  const std::optional<std::string>& fallback_user_agent, bool remove_stream_files,
                                  std::uint8_t concurrent_fragments) {
  if (auto reason = accelerated_plan_refusal(video, choice, options)) {
    return VideoDownloadPlan{command_line::build_ytdlp_args(video, choice, options, context, concurrent_fragments, std::move(*reason))};
  }
  const PlanContext pc{templating::safe_id_stem(video), video, context, fallback_user_agent};
  const bool audio_only = choice.kind == ChoiceKind::audio;
  const std::optional<records::Section> section = command_line::effective_section(video, options);
  AcceleratedPlan plan;
  std::optional<std::string> source_codec;
  add_media_streams(pc, choice, plan, source_codec);
  if (!section && !audio_only && (options.embed_subtitles || options.write_subtitles)) {
    add_subtitle_streams(pc, options, plan);
  }
  if ((options.embed_thumbnail || options.write_thumbnail) && video.thumbnail) {
    const std::string ext = thumbnail_extension(*video.thumbnail);
    add_side_stream(pc, *video.thumbnail, ext, pc.stem + ".thumb." + ext, std::nullopt, std::nullopt,
                    StreamRole::thumbnail, plan);
  }
  if (audio_only) {
    plan.audio_format = choice.audio_format.value_or(options.audio_format);
    plan.audio_bitrate_kbps = plan.audio_format == records::AudioFormat::mp3
                                  ? choice.audio_bitrate_kbps.value_or(options.mp3_bitrate_kbps)
                                  : choice.audio_bitrate_kbps;
    plan.audio_extract = postprocess::AudioExtract{source_codec};
  }
  if (!section && options.sponsorblock.mode == records::SponsorBlockMode::mark &&
      text::ascii_lower(video.extractor).starts_with("youtube") && !options.sponsorblock.categories.empty()) {
    plan.sponsor_query = sponsorblock::SponsorQuery{video.id, options.sponsorblock.categories};
  }
  plan.output = expected_output_path(video, choice, options);
  if (options.embed_metadata) plan.metadata = plan_metadata(video);
  if (section) {
    plan.duration = section->end - section->start;
    plan.section = postprocess::SectionCut{.length = section->end - section->start, .start = section->start};
  } else {
    plan.duration = video.duration;
    if (options.embed_chapters) plan.chapters = video.chapters;
  }
  plan.embed_subtitles = options.embed_subtitles && !audio_only && !section;
  plan.embed_thumbnail = options.embed_thumbnail;
  plan.embed_chapters = options.embed_chapters && !section;
  plan.write_subtitles = options.write_subtitles && !audio_only && !section;
  plan.write_thumbnail = options.write_thumbnail;
  plan.remove_inputs = remove_stream_files;
  plan.container = audio_only ? records::Container::mp4 : choice.container;
  return VideoDownloadPlan{std::move(plan)};
}

void rebase_plan_files(AcceleratedPlan& plan, const std::filesystem::path& folder) {
  for (PlannedFile& file : plan.files) file.path = folder / file.name;
}

}  // namespace nuvex::video::plan
