#include "tools/vandu-core-harness/add_items_command.hpp"

#include <filesystem>
#include <optional>
#include <type_traits>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"

namespace nuvex::tools::core_harness {

namespace {

namespace mcap = core::manager::capture;

// The harness's JSON form of a spec: the fields a test run needs.
struct SpecLine {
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
};

constexpr auto json_record(std::type_identity<SpecLine>) {
  using json::field;
  using S = SpecLine;
  return json::record<S>("SpecLine", field("url", &S::url), field("fileName", &S::file_name),
                         field("saveDir", &S::save_dir), field("category", &S::category), field("size", &S::size),
                         field("description", &S::description).or_default(), field("referer", &S::referer),
                         field("method", &S::method), field("body", &S::body), field("checksum", &S::checksum),
                         field("mirrors", &S::mirrors).or_default());
}

struct AddItemsLine {
  std::vector<SpecLine> specs;
  mcap::StartMode mode{mcap::start_mode::Now{}};
};

constexpr auto json_record(std::type_identity<AddItemsLine>) {
  using json::field;
  return json::record<AddItemsLine>("AddItemsLine", field("specs", &AddItemsLine::specs),
                                    field("mode", &AddItemsLine::mode))
      .defaulted();
}

mcap::NewDownload spec_of(SpecLine line) {
  mcap::NewDownload spec;
  spec.url = std::move(line.url);
  spec.file_name = std::move(line.file_name);
  spec.save_dir = std::move(line.save_dir);
  spec.category = std::move(line.category);
  spec.size = line.size;
  spec.description = std::move(line.description);
  spec.referer = std::move(line.referer);
  spec.method = std::move(line.method);
  spec.body = std::move(line.body);
  spec.checksum = std::move(line.checksum);
  spec.mirrors = std::move(line.mirrors);
  return spec;
}

}  // namespace

std::expected<std::vector<core::store::DownloadItem>, std::string> add_items_from_json(core::manager::core::Core& core,
                                                                                       std::string_view text) {
  auto line = json::read_text<AddItemsLine>(text);
  if (!line) return std::unexpected(line.error().message());
  std::vector<mcap::NewDownload> specs;
  for (SpecLine& spec : line->specs) specs.push_back(spec_of(std::move(spec)));
  return core.add_items(std::move(specs), line->mode);
}

}  // namespace nuvex::tools::core_harness
