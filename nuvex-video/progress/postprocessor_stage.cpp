#include "nuvex-video/progress/postprocessor_stage.hpp"


namespace nuvex::video::progress {
namespace {

struct Named {
  std::string_view name;
  YtdlpStage stage;
  bool tag = true;  // also a tag of the bracketed log lines
};

// Post-processor names, and with them the log lines' tags: "Remuxer" and
// "MoveFilesAfterDownload" are known only as names (and the "Fixup" prefix only as a tag).
constexpr Named kNames[] = {
    {"Merger", YtdlpStage::Merging},
    {"ExtractAudio", YtdlpStage::ExtractingAudio},
    {"Remuxer", YtdlpStage::Converting, false},
    {"VideoRemuxer", YtdlpStage::Converting},
    {"VideoConvertor", YtdlpStage::Converting},
    {"EmbedSubtitle", YtdlpStage::Subtitles},
    {"SubtitlesConvertor", YtdlpStage::Subtitles},
    {"EmbedThumbnail", YtdlpStage::Thumbnail},
    {"ThumbnailsConvertor", YtdlpStage::Thumbnail},
    {"Metadata", YtdlpStage::Metadata},
    {"SponsorBlock", YtdlpStage::SponsorBlock},
    {"ModifyChapters", YtdlpStage::SponsorBlock},
    {"MoveFiles", YtdlpStage::MovingFiles},
    {"MoveFilesAfterDownload", YtdlpStage::MovingFiles, false},
};

std::optional<YtdlpStage> find(std::string_view name, bool as_tag) {
  for (const Named& row : kNames) {
    if (row.name == name && (row.tag || !as_tag)) return row.stage;
  }
  return std::nullopt;
}

}  // namespace

YtdlpStage postprocessor_stage(std::string_view name) {
  if (name.starts_with("FFmpeg")) name.remove_prefix(6);
  return find(name, false).value_or(YtdlpStage::PostProcessing);
}

std::optional<YtdlpStage> log_tag_stage(std::string_view tag) {
  if (auto stage = find(tag, true)) return stage;
  if (tag.starts_with("Fixup")) return YtdlpStage::PostProcessing;
  return std::nullopt;
}

}  // namespace nuvex::video::progress
