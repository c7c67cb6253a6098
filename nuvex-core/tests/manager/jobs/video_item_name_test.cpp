/*
 * Checks when refresh_video_item_name renders a video's file name again from the probed details
 * and when it has to leave the item alone. A NameCase describes the item before the probe and the
 * name expected after it. The test builds that item, gives a copy to the Names store and runs the
 * refresh with one fixed probe result: title Song, id x1, uploader Ann. The outcome is judged by
 * the returned item and by the changes recorded in the store.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/jobs/video_item_name.hpp"

// A video item's name rendered again once the probe tells the video's details.
namespace nuvex::core::manager::jobs::video_names {
namespace {

using video::records::MediaInfo;
using video::records::VideoInfo;

// The item's store as the refresh sees it: every change is recorded and read back.
class Names final : public VideoItemNames {
 public:
  explicit Names(store::DownloadItem item) : item_(std::move(item)) {}
  // Changes are recorded only for the item held here; another id returns false and leaves no
  // entry. The file name is always replaced, the media title only when retitle is set and the item
  // has media.
  bool apply_video_info(std::string_view id, std::string_view name, bool retitle, const VideoInfo& video) override {
    if (id != item_.id) return false;
    applied.push_back({std::string(name), retitle});
    item_.file_name = name;
    if (item_.media && retitle) item_.media->title = video.title;
    return true;
  }
  std::optional<store::DownloadItem> item(std::string_view id) const override {
    if (id != item_.id) return std::nullopt;
    return item_;
  }
  // The name and the retitle flag of each accepted change, in call order.
  std::vector<std::pair<std::string, bool>> applied;

 private:
  store::DownloadItem item_;
};

constexpr const char* kWatch = "https://www.youtube.com/watch?v=x1";

// The rows use designated initializers, which must follow the order of declaration, so a new field
// has to be placed with the existing rows in mind. Fields not named in a row keep these defaults.
struct NameCase {
  std::string name;
  std::string file_name;
  std::optional<std::string> media_title = std::nullopt;
  std::string page = kWatch;
  std::string expected{};  // the name after; empty: unchanged and nothing stored
  bool retitled = false;
  std::string file_template = "%(title)s [%(id)s].%(ext)s";
  std::uint64_t downloaded = 0;
  std::optional<video::records::Section> section = std::nullopt;
  std::optional<std::string> request = std::nullopt;
};

class RefreshVideoItemName : public ::testing::TestWithParam<NameCase> {};

TEST_P(RefreshVideoItemName, RendersPlaceholderNamesAgain) {
  const NameCase& c = GetParam();
  store::DownloadItem item;
  item.id = "v1";
  item.kind = engine::records::DownloadKind::video;
  item.file_name = c.file_name;
  item.downloaded = c.downloaded;
  item.media = MediaInfo{};
  item.media->title = c.media_title;
  item.media->section = c.section;
  // The request is kept as JSON text in the row and parsed only when there is one, so the other
  // items have no request at all.
  if (c.request) item.request = json::parse(*c.request).value();
  settings::Settings settings;
  settings.video.file_template = c.file_template;
  VideoInfo probed;
  probed.id = "x1";
  probed.title = "Song";
  probed.uploader = "Ann";
  Names names(item);
  const store::DownloadItem result = refresh_video_item_name(names, item, probed, settings, c.page);
  if (c.expected.empty()) {
    // Comparing the whole item shows that no other field was touched either, and the empty list
    // that the store was not even asked.
    EXPECT_EQ(result, item);
    EXPECT_TRUE(names.applied.empty());
    return;
  }
  EXPECT_EQ(result.file_name, c.expected);
  ASSERT_EQ(names.applied.size(), 1u);
  EXPECT_EQ(names.applied[0].second, c.retitled);
  // Without a retitle the item keeps its own title, so there is no new one to check.
  if (c.retitled) {
    EXPECT_EQ(result.media->title, "Song");
  }
}

// A leading number counts as playlist numbering only with blanks around the dash: "03 - Video
// [x1].mp4" becomes "03 - Song [x1].mp4", while "A - " and "3-" leave the name alone. Ten
// downloaded bytes are enough to keep a name. The section from 30 to 90 seconds matches the label
// (30s–1m30s), which stays behind the new title. With the uploader template the item's title Clip
// stays and only Ann comes from the probe, so the name is "Ann - Clip.mp4" without a retitle.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefreshVideoItemName,
    ::testing::Values(
        NameCase{.name = "PlaylistNumberingKept", .file_name = "03 - Video [x1].mp4", .expected = "03 - Song [x1].mp4",
                 .retitled = true},
        NameCase{.name = "RenamedByTheUser", .file_name = "my clip.mp4"},
        NameCase{.name = "LettersBeforeTheDash", .file_name = "A - Video [x1].mp4"},
        NameCase{.name = "ADashWithoutBlanks", .file_name = "3-Video [x1].mp4"},
        NameCase{.name = "ADownloadThatBegan", .file_name = "03 - Video [x1].mp4", .downloaded = 10},
        NameCase{.name = "ATitledMediaUnderASimpleTemplate", .file_name = "Old [x1].mp4", .media_title = "Old"},
        NameCase{.name = "AnAddressWithoutId", .file_name = "Video.mp4", .page = "https://site.example/v/1",
                 .expected = "Song.mp4", .retitled = true},
        NameCase{.name = "ASectionLabelStaysAtTheEnd", .file_name = "Video [x1] (30s–1m30s).mp4",
                 .expected = "Song [x1] (30s–1m30s).mp4", .retitled = true,
                 .section = video::records::Section{30, 90}},
        NameCase{.name = "NoExtension", .file_name = "Video [x1]", .expected = "Song [x1]", .retitled = true},
        NameCase{.name = "AnUploaderTemplateTakesTheProbe", .file_name = "Clip.mp4", .media_title = "Clip",
                 .expected = "Ann - Clip.mp4", .file_template = "%(uploader)s - %(title)s.%(ext)s"},
        NameCase{.name = "ThePlaylistPlaceOfTheRequest", .file_name = "Mix - Video.mp4",
                 .page = "https://site.example/v/1", .expected = "Mix - Song.mp4", .retitled = true,
                 .file_template = "%(playlist_title)s - %(title)s.%(ext)s",
                 .request = R"({"playlist":{"title":"Mix","index":2}})"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace nuvex::core::manager::jobs::video_names
