/*
 * Checks the parts of peeking that need no running Core or server: the codes given to failures,
 * the name an entry is saved under, the pacing of progress, the part file on disk, and the views
 * made from a directory. Most tests run a table of inputs and results through one function. The
 * part file tests use a real temporary folder, since their subject is what happens to names on
 * disk. The view tests build a ZipListing by hand through listing_of() and entry().
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nuvex-core/manager/peek/extract_remote_entry.hpp"
#include "nuvex-core/manager/peek/part_file.hpp"
#include "nuvex-core/manager/peek/peek_error.hpp"
#include "nuvex-core/manager/peek/zip_listing.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::peek {
namespace {

using engine::records::EngineError;
using engine::zipdir::ZipDirError;
using engine::zipdir::ZipEntry;

// Several failures share a code. 401, 403 and 407 mean protected while other statuses such as 404
// mean server; a timeout counts as network, and a pause as cancelled.
TEST(PeekErrorKind, EachEngineFailureHasItsCode) {
  const struct {
    EngineError error;
    std::string_view text;
  } rows[] = {
      {EngineError::http(401), "zip:protected"},
      {EngineError::http(403), "zip:protected"},
      {EngineError::http(407), "zip:protected"},
      {EngineError::http(404), "zip:server"},
      {EngineError::http(500), "zip:server"},
      {EngineError::network("reset"), "zip:network"},
      {EngineError::timeout(), "zip:network"},
      {EngineError::io("write"), "zip:disk"},
      {EngineError::no_space(10, 1), "zip:disk"},
      {EngineError::validator_mismatch(), "zip:changed"},
      {EngineError::range_not_supported(), "zip:noRanges"},
      {EngineError::auth_required(), "zip:protected"},
      {EngineError::link_expired(), "zip:protected"},
      {EngineError::browser_check(), "zip:protected"},
      {EngineError::web_page(), "zip:protected"},
      {EngineError::cancelled(), "zip:cancelled"},
      {EngineError::paused(), "zip:cancelled"},
      {EngineError::invalid_url("x"), "zip:server"},
      {EngineError::internal("x"), "zip:server"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(peek_error_text(peek_error_kind(row.error)), row.text) << engine::records::kind_name(row.error.kind());
  }
}

TEST(PeekErrorKind, TheReadersRefusalsAndEveryTextInOrder) {
  EXPECT_EQ(peek_error_of(ZipDirError::NoEndRecord), PeekError::not_zip);
  EXPECT_EQ(peek_error_of(ZipDirError::Malformed), PeekError::damaged);
  EXPECT_EQ(peek_error_of(ZipDirError::MultiDisk), PeekError::split);
  EXPECT_EQ(peek_error_of(ZipDirError::TooLarge), PeekError::too_big);
  const std::vector<std::string_view> texts = {
      "zip:noRanges", "zip:notZip", "zip:split",  "zip:tooBig", "zip:protected",   "zip:changed",   "zip:server",
      "zip:network",  "zip:damaged", "zip:disk", "zip:threat", "zip:unsupported", "zip:cancelled"};
  // The cast ties the list to the order in which PeekError declares its values, so moving one
  // there breaks this test. A value added at the end is covered only once its text is added here.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(peek_error_text(static_cast<PeekError>(i)), texts[i]);
  }
}

// Slashes at the end are passed over first, so "a//" gives "a", and a name of slashes alone gives
// an empty one. Only "/" separates here: a backslash stays in the result, so this function alone
// does not turn such a name into a plain file name.
TEST(ArchiveEntryName, TheLastPartOfThePath) {
  const struct {
    std::string_view name;
    std::string_view last;
  } rows[] = {
      {"docs/sub/report.pdf", "report.pdf"}, {"report.pdf", "report.pdf"}, {"docs/sub/", "sub"},
      {"a//", "a"},                          {"", ""},                     {"..\\..\\evil.exe", "..\\..\\evil.exe"},
      {"/", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(archive_entry_name(row.name), row.last) << row.name;
}

TEST(ProgressPace, AtMostOnceEvery250Milliseconds) {
  using std::chrono::milliseconds;
  const concurrency::Clock::time_point start{};
  ProgressPace pace(start);
  // (ms since the data began, told)
  const std::pair<int, bool> rows[] = {{0, false},   {100, false}, {249, false}, {250, true}, {260, false},
                                       {499, false}, {500, true},  {1400, true}, {1500, false}, {1650, true}};
  // One pace runs through all rows, so their order matters. After 250 is told, 499 is only 249 ms
  // later and 500 is due. The wait counts from the last one told, not from a fixed grid: after
  // 1400, 1500 is too early and 1650 is due.
  for (const auto& [at, told] : rows) EXPECT_EQ(pace.due(start + milliseconds(at)), told) << at;
}

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PartFile, AFileThatTookTheNameMeanwhileIsNeverReplaced) {
  auto dir = nuvex::testing::fixtures::TempDir::create("part-file");
  ASSERT_TRUE(dir);
  const std::filesystem::path folder = dir->path();
  // The part file lies in the same folder as the final name, so the move stays on one file system.
  auto part = PartFile::create(folder / "report.pdf.vandupart");
  ASSERT_TRUE(part);
  ASSERT_EQ(::write(part->fd(), "new", 3), 3);
  // Chosen free, then taken by another program before the move.
  std::ofstream(folder / "report.pdf") << "theirs";
  // The last argument is the path chosen earlier, which is now taken. A plain rename would replace
  // the other file, so the move has to notice this and go on to the next number.
  auto moved = part->move_to(folder, "report.pdf", folder / "report.pdf");
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, folder / "report (1).pdf");
  EXPECT_EQ(contents(folder / "report.pdf"), "theirs");
  EXPECT_EQ(contents(*moved), "new");
  EXPECT_FALSE(std::filesystem::exists(folder / "report.pdf.vandupart"));
}

TEST(PartFile, ItGoesWhenDroppedUnmovedAndCannotBeMadeTwice) {
  auto dir = nuvex::testing::fixtures::TempDir::create("part-file");
  ASSERT_TRUE(dir);
  const std::filesystem::path path = dir->path() / "a.txt.vandupart";
  {
    // The inner block ends the life of the part file before the check below. It was not moved, so
    // its destructor deletes it.
    auto part = PartFile::create(path);
    ASSERT_TRUE(part);
    EXPECT_EQ(PartFile::create(path).error(), PeekError::disk);  // O_EXCL
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A ZipListing cannot be built without a remote, so one is opened for an address that is not
// contacted. The proxy is set to none explicitly.
ZipListing listing_of(std::vector<ZipEntry> entries) {
  engine::http::HttpDefaults defaults;
  defaults.proxy.value = engine::records::ProxyConfig::None{};
  engine::records::DownloadRequest request;
  request.url = "http://127.0.0.1:9/a.zip";  // never read
  return ZipListing{.entries = std::move(entries), .remote = *engine::http::RemoteFile::open(defaults, request)};
}

// The defaults describe an ordinary file: deflated, no flags, 7 bytes. A test then names only what
// it varies.
ZipEntry entry(std::string name, std::uint16_t method = 8, std::uint16_t flags = 0, std::uint64_t size = 7) {
  ZipEntry e;
  e.name = std::move(name);
  e.method = method;
  e.flags = flags;
  e.uncompressed_size = size;
  return e;
}

TEST(ZipEntryViews, FoldersLeftOutWithTheIndexesOfTheWholeDirectory) {
  const auto views = zip_entry_views(listing_of({entry("docs/", 0, 0, 0), entry("docs/a.txt", 8, 0, 11), entry("b.txt", 0, 0, 3)}));
  EXPECT_EQ(views, (std::vector<core::ZipEntryView>{{.index = 1, .path = "docs/a.txt", .size = 11, .encrypted = false, .extractable = true},
                                                    {.index = 2, .path = "b.txt", .size = 3, .encrypted = false, .extractable = true}}));
  // These entries have the default size of 7 and are still left out: the "/" at the end of the
  // name makes a folder, not a size of 0.
  EXPECT_TRUE(zip_entry_views(listing_of({entry("a/", 0), entry("a/b/", 0)})).empty());
}

TEST(ZipEntryViews, EncryptedAndExtractableByMethodAndFlag) {
  // Encryption shows either in flag bit 0 or in method 99, which counts even with no flag set.
  // Methods 12 and 14 are readable in principle but not unpacked here, so they are neither
  // encrypted nor extractable. Flag 8 is another bit and changes nothing.
  const struct {
    std::uint16_t method;
    std::uint16_t flags;
    bool encrypted;
    bool extractable;
  } rows[] = {
      {0, 0, false, true},  {8, 0, false, true},   {12, 0, false, false}, {14, 0, false, false},
      {99, 0, true, false}, {8, 1, true, false},   {0, 1, true, false},   {8, 8, false, true},
  };
  for (const auto& row : rows) {
    const auto views = zip_entry_views(listing_of({entry("f.bin", row.method, row.flags)}));
    ASSERT_EQ(views.size(), 1U);
    EXPECT_EQ(views[0].encrypted, row.encrypted) << row.method << "/" << row.flags;
    EXPECT_EQ(views[0].extractable, row.extractable) << row.method << "/" << row.flags;
  }
}

// An empty name has no "/" at its end, so it counts as a file and keeps index 0.
TEST(ZipEntryViews, AnEntryWithAnEmptyNameIsListed) {
  const auto views = zip_entry_views(listing_of({entry(""), entry("x/", 0)}));
  ASSERT_EQ(views.size(), 1U);
  EXPECT_EQ(views[0].index, 0U);
  EXPECT_EQ(views[0].path, "");
}

}  // namespace
}  // namespace nuvex::core::manager::peek
