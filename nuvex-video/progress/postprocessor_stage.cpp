#include "nuvex-video/progress/postprocessor_stage.hpp"

#include <utility>

namespace nuvex::video::progress {
namespace {

struct Named {
  std::string_view name;
  YtdlpStage stage;
};

// The two tables differ on purpose: "Remuxer" and "MoveFilesAfterDownload" are known only as
// post-processor names, the "Fixup" prefix only as a tag.
constexpr Named kPostprocessors[] = {
    {"Merger", YtdlpStage::Merging},
    {"ExtractAudio", YtdlpStage::ExtractingAudio},
    {"Remuxer", YtdlpStage::Converting},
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
    {"MoveFilesAfterDownload", YtdlpStage::MovingFiles},
};

constexpr Named kTags[] = {
    {"Merger", YtdlpStage::Merging},
    {"ExtractAudio", YtdlpStage::ExtractingAudio},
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
};

template <std::size_t N>
std::optional<YtdlpStage> find(const Named (&table)[N], std::string_view name) {
  for (const Named& row : table) {
    if (row.name == name) return row.stage;
  }
  return std::nullopt;
}

}  // namespace

YtdlpStage postprocessor_stage(std::string_view name) {
  if (name.starts_with("FFmpeg")) name.remove_prefix(6);
  return find(kPostprocessors, name).value_or(YtdlpStage::PostProcessing);
}

std::optional<YtdlpStage> log_tag_stage(std::string_view tag) {
  if (auto stage = find(kTags, tag)) return stage;
  if (tag.starts_with("Fixup")) return YtdlpStage::PostProcessing;
  return std::nullopt;
}

}  // namespace nuvex::video::progress
