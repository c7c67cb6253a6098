/*
 * Takes one video item through its job with a scripted yt-dlp and follows its file name to the
 * stored item and to the tool's arguments. The script's first answer is the probe's JSON and its
 * second the path of the finished file, matching the order in which the job runs the tool. The
 * listener subscribes before the item is added, or the rename could pass unseen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "support/core_fixture.hpp"
#include "testing/fake_tools/fake_tool.hpp"
#include "testing/fake_tools/fake_ytdlp.hpp"

// A video item's name rendered again by its job through the Core: the stored item gets the name,
// and the video tool is told it as the output template.
namespace nuvex::core::manager::core::video_names {
namespace {

namespace fs = std::filesystem;
using store::DownloadStatus;
using testing::CoreHome;

const fs::path kFixtures = fs::path(VANDU_SOURCE_DIR) / "nuvex-core" / "tests" / "manager" / "core" / "fixtures";

TEST(VideoItemName, AnUploaderTemplateIsRenderedFromTheProbeEvenWithAMediaTitle) {
  CoreHome home = CoreHome::make();
  const fs::path tools = home.data / "tools";
  const fs::path out = home.dir.path() / "out" / "Ann - Clip.mp4";
  const fs::path program =
      nuvex::testing::fake_tools::install_ytdlp_scenario(
          tools, {{.out = nuvex::testing::fake_tools::dump_on_one_line(kFixtures / "uploader_named.json")},
                  {.out = "NUVEXFILE " + out.string() + "\n"}})
          .value();
  for (const char* name : {"deno", "ffmpeg", "ffprobe"}) {
    ASSERT_TRUE(nuvex::testing::fake_tools::write_answering_tool(tools / name, name));
  }
  std::shared_ptr<Core> core = start_core(home.options()).value();
  home.ends.watch(*core);
  // The added item carries no uploader, so "Ann" in the final name can only come from the probe.
  ASSERT_TRUE(core->update_settings(json::parse(R"({"video":{"fileTemplate":"%(uploader)s - %(title)s.%(ext)s"}})").value()));
  auto listener = core->subscribe();

  capture::NewDownload download;
  // The address needs no server behind it, as the fake tool answers from its script.
  download.url = "http://127.0.0.1:9/page.html";
  download.kind = engine::records::DownloadKind::video;
  download.file_name = "Clip.mp4";
  download.media = video::records::MediaInfo{};
  // A title known beforehand must neither keep the name from being rendered again nor be replaced
  // itself.
  download.media->title = "Clip";
  download.request = json::parse("{}").value();
  auto added = core->add_items({std::move(download)}, capture::StartMode(capture::start_mode::Now{}));
  ASSERT_TRUE(added) << added.error();
  const std::string id = added->front().id;

  std::vector<CoreEvent> seen;
  std::optional<store::DownloadItem> renamed;
  // Updates that still show "Clip.mp4" are passed over. When no further event comes in time,
  // `renamed` stays empty and the assertion below fails.
  while (!renamed && testing::wait_for_event(listener, "itemUpdated", seen)) {
    const auto* updated = std::get_if<event::ItemUpdated>(&seen.back());
    if (updated != nullptr && updated->item.id == id && updated->item.file_name != "Clip.mp4") renamed = updated->item;
  }
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->file_name, "Ann - Clip.mp4");
  EXPECT_EQ(renamed->media->title, "Clip") << "a title the media has stays";
  // The first start is the probe and the second the download, which is the one given the output
  // name.
  const auto starts = nuvex::testing::fake_tools::wait_for_starts(program, 2);
  ASSERT_EQ(starts.size(), 2u);
  // The extension is left open for the tool, so "Ann - Clip.mp4" is passed on as "Ann -
  // Clip.%(ext)s".
  EXPECT_EQ(starts[1].after("-o"), "Ann - Clip.%(ext)s") << "the item's stem is the tool's template";
}

}  // namespace
}  // namespace nuvex::core::manager::core::video_names
