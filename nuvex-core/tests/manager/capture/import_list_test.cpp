/*
 * Checks what a core takes over from an imported list and when it calls the browser extension
 * outdated. import_list returns a count, so the tests subscribe just before the call and read the
 * new items from the events it sent. The extension test works through a file in the data folder,
 * written before the core starts. Table rows run on a home of their own, so no row sees what
 * another left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "support/core_fixture.hpp"

namespace nuvex::core::manager::capture {
namespace {

namespace fs = std::filesystem;
using core::CoreEvent;
using core::testing::CoreHome;
using store::DownloadItem;
using store::DownloadStatus;

// Joins the items of the ItemsAdded events in event order and passes over other events.
std::vector<DownloadItem> added_items(const std::vector<CoreEvent>& events) {
  std::vector<DownloadItem> out;
  for (const CoreEvent& e : events) {
    if (const auto* added = std::get_if<core::event::ItemsAdded>(&e)) out.insert(out.end(), added->items.begin(), added->items.end());
  }
  return out;
}

TEST(ImportList, AnExportedListImportedAgainAddsEveryDownloadAnewWithoutItsStateOrCategory) {
  CoreHome home = CoreHome::make();
  DownloadItem done = core::testing::plain_item("a", home.dir.path() / "kept folder");
  done.status = DownloadStatus::completed;
  // The category is set against the file name on purpose: report.pdf sorts under "documents", so a
  // copied "music" can be told from a category chosen anew.
  done.category = "music";
  done.checksum = "sha256:00";
  done.description = "the first";
  done.file_name = "report.pdf";
  DownloadItem waiting = core::testing::plain_item("b", home.dir.path() / "other folder");
  auto core = home.start_with({done, waiting});
  auto text = core->export_list();
  ASSERT_TRUE(text);
  // Subscribing after the start and the export leaves only the import's own events to drain.
  auto listener = core->subscribe();

  auto imported = core->import_list(*text);

  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ(*imported, 2U);
  const std::vector<DownloadItem> added = added_items(core::testing::drain(listener));
  ASSERT_EQ(added.size(), 2U);
  for (const DownloadItem& original : {done, waiting}) {
    // The copies have new ids, so the address is what pairs a copy with its original; the two
    // items need different addresses for this.
    auto copy = std::find_if(added.begin(), added.end(), [&](const DownloadItem& i) { return i.url == original.url; });
    ASSERT_NE(copy, added.end()) << original.url;
    EXPECT_NE(copy->id, original.id);
    EXPECT_EQ(copy->status, DownloadStatus::idle);
    EXPECT_EQ(copy->file_name, original.file_name);
    EXPECT_EQ(copy->save_dir, original.save_dir);
    EXPECT_EQ(copy->description, original.description);
    // The first original had a checksum, so its absence here shows that the import drops it.
    EXPECT_FALSE(copy->checksum);
    EXPECT_FALSE(core->running_job(copy->id));
  }
  auto pdf = std::find_if(added.begin(), added.end(), [](const DownloadItem& i) { return i.file_name == "report.pdf"; });
  EXPECT_EQ(pdf->category, "documents") << "chosen anew, not the exported one";
}

TEST(ImportList, AddressesAsLinesImportWhileAJsonListOfTextsImportsNone) {
  CoreHome home = CoreHome::make();
  auto core = home.start_with({});
  // A JSON array of texts is not an error: the call succeeds and reports zero, although both
  // addresses would be accepted as plain lines.
  auto none = core->import_list(R"(["https://example.test/a.zip","https://example.test/b.zip"])");
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, 0U);
  auto listener = core->subscribe();
  // The lines end in CRLF, whose carriage return must not stay on the address. The middle line has
  // no scheme and is skipped, hence 2 and not 3.
  auto lines = core->import_list("https://example.test/a.zip\r\nexample.test\r\nhttps://example.test/b.zip\r\n");
  ASSERT_TRUE(lines) << lines.error();
  EXPECT_EQ(*lines, 2U);
  const auto events = core::testing::drain(listener);
  // Both items arrive in one event, so the import adds them together and not line by line.
  EXPECT_EQ(core::testing::types_of(events), std::vector<std::string>{"itemsAdded"});
}

// A list file may come from another computer: its folder is taken only when it is absolute and
// holds no "..", else the category's folder is used.
TEST(ImportList, OnlyAnAbsoluteFolderWithoutParentStepsIsTaken) {
  struct Row {
    std::string folder;
    bool kept;
  };
  const std::vector<Row> rows = {{"/srv/dl", true}, {"dl/sub", false}, {"/srv/../etc", false}, {"/srv/dl/..", false},
                                 {"", false}};
  for (const Row& row : rows) {
    CoreHome home = CoreHome::make();
    auto core = home.start_with({});
    // The folder goes into the JSON text unescaped, so a row must not hold quotes or backslashes.
    const std::string text =
        R"({"version":1,"items":[{"url":"https://example.test/f.zip","saveDir":")" + row.folder + R"("}]})";
    auto listener = core->subscribe();
    auto imported = core->import_list(text);
    ASSERT_TRUE(imported) << row.folder << ": " << imported.error();
    ASSERT_EQ(*imported, 1U) << row.folder;
    const auto added = added_items(core::testing::drain(listener));
    ASSERT_EQ(added.size(), 1U);
    if (row.kept) {
      EXPECT_EQ(added[0].save_dir, fs::path(row.folder));
    } else {
      // The fallback folder is not named here; it is enough that it differs from the refused text,
      // is absolute and has no parent steps.
      EXPECT_NE(added[0].save_dir, fs::path(row.folder)) << row.folder;
      EXPECT_TRUE(added[0].save_dir.is_absolute()) << added[0].save_dir;
      EXPECT_EQ(added[0].save_dir.string().find(".."), std::string::npos) << added[0].save_dir;
    }
  }
}

TEST(ExtensionOutdated, ByInstallTypeAndReportedVersion) {
  struct Row {
    std::optional<std::string> version;
    std::optional<std::string> install_type;
    bool outdated;
  };
  // Version parts compare as numbers: 1.0.10 is newer than 1.0.9, though it sorts lower as text. A
  // leading "v" is ignored. An old version counts as outdated for a development install or an
  // unknown type, not for "normal" or "admin", and without a version nothing is outdated.
  const std::vector<Row> rows = {
      {"1.0.8", "development", true}, {"v1.0.9", "development", false}, {"1.0.10", "development", false},
      {"1.0.8", std::nullopt, true},  {"1.0.8", "normal", false},       {"1.0.8", "admin", false},
      {std::nullopt, "development", false}, {std::nullopt, std::nullopt, false},
  };
  for (const Row& row : rows) {
    CoreHome home = CoreHome::make();
    fs::create_directories(home.data);
    // With neither value there is no file at all. With one missing, its line stays empty, so the
    // version is still on the first line and the type on the second: the seventh row writes an
    // empty line, then "development".
    if (row.version || row.install_type) {
      std::ofstream(home.data / "extension-version") << row.version.value_or("") << "\n" << row.install_type.value_or("") << "\n";
    }
    auto core = home.start_with({});
    EXPECT_EQ(core->extension_outdated(), row.outdated)
        << row.version.value_or("(none)") << " " << row.install_type.value_or("(none)");
  }
}

}  // namespace
}  // namespace nuvex::core::manager::capture
