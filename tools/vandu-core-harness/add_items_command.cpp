/*
 * Turns one JSON text into downloads and adds them to the core in a single call. The text is read
 * into private line records, whose json_record overloads map JSON keys to members; each line is
 * then moved into a NewDownload, and the whole list goes to Core::add_items with one start mode. A
 * reading error returns before the core is touched.
 */
#include "tools/vandu-core-harness/add_items_command.hpp"

#include <filesystem>
#include <optional>
#include <type_traits>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-engine/records/download_kind.hpp"

namespace nuvex::tools::core_harness {

namespace {

namespace mcap = core::manager::capture;

// The harness's JSON form of a download: the fields a test run needs.
struct DownloadLine {
  // Neither optional nor marked or_default() in the record below, so a download without it is a
  // reading error.
  std::string url;
  std::optional<std::string> file_name;
  std::optional<std::filesystem::path> save_dir;
  std::optional<std::string> category;
  std::optional<std::uint64_t> size;
  std::string description;
  std::optional<std::string> referer;
  std::optional<std::string> method;
  std::optional<std::string> body;
  std::optional<std::string> checksum;
  std::vector<std::string> mirrors;
  std::optional<std::string> kind;  // a stored kind name ("video", ...)
  std::optional<json::Value> request;  // a stored request, as it is (a video item's page, options, choice)
};

constexpr auto json_record(std::type_identity<DownloadLine>) {
  using json::field;
  using S = DownloadLine;
  // The quoted names are the harness's input format and stand apart from the members: renaming
  // file_name changes nothing for a test, while changing "fileName" breaks the command lines that
  // use it.
  return json::record<S>("DownloadLine", field("url", &S::url), field("fileName", &S::file_name),
                         field("saveDir", &S::save_dir), field("category", &S::category), field("size", &S::size),
                         field("description", &S::description).or_default(), field("referer", &S::referer),
                         field("method", &S::method), field("body", &S::body), field("checksum", &S::checksum),
                         field("mirrors", &S::mirrors).or_default(), field("kind", &S::kind),
                         field("request", &S::request));
}

struct AddItemsLine {
  std::vector<DownloadLine> downloads;
  // One mode serves the whole list; a text without "mode" keeps Now.
  mcap::StartMode mode{mcap::start_mode::Now{}};
};

constexpr auto json_record(std::type_identity<AddItemsLine>) {
  using json::field;
  return json::record<AddItemsLine>("AddItemsLine", field("downloads", &AddItemsLine::downloads),
                                    field("mode", &AddItemsLine::mode))
      .defaulted();
}

mcap::NewDownload download_of(DownloadLine line) {
  mcap::NewDownload download;
  download.url = std::move(line.url);
  download.file_name = std::move(line.file_name);
  download.save_dir = std::move(line.save_dir);
  download.category = std::move(line.category);
  download.size = line.size;
  download.description = std::move(line.description);
  download.referer = std::move(line.referer);
  download.method = std::move(line.method);
  download.body = std::move(line.body);
  download.checksum = std::move(line.checksum);
  download.mirrors = std::move(line.mirrors);
  // The stored name is turned into an engine kind only when given; otherwise the download keeps
  // the kind NewDownload starts with.
  if (line.kind) download.kind = engine::records::DownloadKind::from_str(*line.kind);
  download.request = std::move(line.request);
  return download;
}

}  // namespace

std::expected<std::vector<core::store::DownloadItem>, std::string> add_items_from_json(core::manager::core::Core& core,
                                                                                       std::string_view text) {
  auto line = json::read_text<AddItemsLine>(text);
  if (!line) return std::unexpected(line.error().message());
  std::vector<mcap::NewDownload> downloads;
  // Each line is moved from, so line->downloads must not be read after this loop; line->mode is
  // untouched and still used below. The order of the input is kept.
  for (DownloadLine& download : line->downloads) downloads.push_back(download_of(std::move(download)));
  return core.add_items(std::move(downloads), line->mode);
}

}  // namespace nuvex::tools::core_harness
