// The contract fixtures of app/records/fixtures/: one compact file per record case and event
// variant, named RECORD.CASE.json. Each reads as its record and writes back byte for byte, and the
// same through a value tree; the pages' type check and mock load the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/integration/integration_status.hpp"
#include "nuvex-video/tools/tool_update.hpp"
#include "app/records/update_info.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/system_profile.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core_event.hpp"
#include "nuvex-core/manager/core/item_details.hpp"
#include "nuvex-core/capture/pending_batch.hpp"
#include "nuvex-core/capture/pending_video.hpp"
#include "nuvex-core/manager/core/zip_entry_view.hpp"
#include "nuvex-core/manager/jobs/job_progress.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "nuvex-engine/relay/status_snapshot.hpp"

namespace nuvex::app::records {
namespace {

namespace m = core::manager;
namespace s = core::store;
using NextRuns = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Both the instantiation below and the tests that name a fixture directly resolve their paths from
// here, in the source tree.
const std::filesystem::path kFixtures = std::filesystem::path(VANDU_SOURCE_DIR) / "app/records/fixtures";

// Binary mode keeps line endings as they are on disk, which a byte for byte comparison needs. A
// file that cannot be opened gives an empty string and no error, so callers notice it by the empty
// text or by the failed read.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return std::move(buf).str();
}

// Empty when the text reads as T and writes back the same; else what differs. The value road too:
// the record read from the parsed tree writes the same text, and the tree the record writes reads
// back to it (compared as text, since an f32 widens in a tree: 0.6 becomes 0.6000000238418579).
template <typename T>
std::string round_trip(const std::string& text) {
  // Each early return starts with the step that failed, so the one string in the test output tells
  // which leg broke. This first leg is strict about layout as well as content: a fixture with one
  // extra space may read well and still fails when compared with the compact text written back.
  auto read = json::read_text<T>(text);
  if (!read) return "read: " + read.error().message();
  auto written = json::write_text(*read);
  if (!written) return "write: " + written.error().message();
  if (*written != text) return "wrote " + *written;
  // The tree comes from the fixture's own text, not from the text just written, so this leg tests
  // the value reader apart from the text writer.
  auto tree = json::parse(text);
  if (!tree) return "parse: " + tree.error().message();
  auto from_tree = json::read_value<T>(*tree);
  if (!from_tree) return "read from the tree: " + from_tree.error().message();
  auto again = json::write_text(*from_tree);
  // A failed write and a differing text share this line; value_or puts "nothing" in the message
  // when there is no text to show.
  if (!again || *again != text) return "the record read from the tree wrote " + again.value_or("nothing");
  // This leg starts again from the record read directly from text, so the tree under test is the
  // one write_value builds, not the one the parser built.
  auto value = json::write_value(*read);
  if (!value) return "write the tree: " + value.error().message();
  auto back = json::read_value<T>(*value);
  if (!back) return "read the written tree: " + back.error().message();
  auto last = json::write_text(*back);
  if (!last || *last != text) return "the written tree read back wrote " + last.value_or("nothing");
  return {};
}

// The name is matched against the part of a file name before its first dot. The check is a plain
// function pointer, so round trips of unrelated record types fit in one table; an empty result
// means the file passed.
struct RecordKind {
  std::string_view name;
  std::string (*check)(const std::string& text);
};

// A fixture whose record has no row here fails its test, so a new record type needs its row along
// with its first file. NextRuns is not a struct but a list of pairs of a text and an optional
// text, listed under its alias.
constexpr RecordKind kKinds[] = {
    {"Bootstrap", &round_trip<m::core::Bootstrap>},
    {"DownloadItem", &round_trip<s::DownloadItem>},
    {"JobProgress", &round_trip<m::jobs::JobProgress>},
    {"ItemDetails", &round_trip<m::core::ItemDetails>},
    {"ZipEntry", &round_trip<m::core::ZipEntryView>},
    {"PendingCapture", &round_trip<nuvex::core::capture::PendingCapture>},
    {"PendingBatch", &round_trip<nuvex::core::capture::PendingBatch>},
    {"PendingVideo", &round_trip<nuvex::core::capture::PendingVideo>},
    {"CoreEvent", &round_trip<m::core::CoreEvent>},
    {"PendingPostAction", &round_trip<m::core::event::PendingPostAction>},
    {"Category", &round_trip<s::Category>},
    {"Queue", &round_trip<s::Queue>},
    {"Schedule", &round_trip<s::Schedule>},
    {"PostAction", &round_trip<s::PostAction>},
    {"StartMode", &round_trip<m::capture::StartMode>},
    {"NextRuns", &round_trip<NextRuns>},
    {"IntegrationStatus", &round_trip<integration::IntegrationStatus>},
    {"ToolsStatus", &round_trip<video::tools::ToolsStatus>},
    {"ToolUpdate", &round_trip<video::tools::ToolUpdate>},
    {"UpdateInfo", &round_trip<UpdateInfo>},
    {"SystemProfile", &round_trip<platform::SystemProfile>},
    {"RelayStatusSnapshot", &round_trip<engine::relay::RelayStatusSnapshot>},
};

std::vector<std::string> fixture_names() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(kFixtures)) {
    // extension() takes only the last dot's part, so a name with several dots still counts as
    // ".json".
    if (e.path().extension() == ".json") names.push_back(e.path().filename().string());
  }
  // directory_iterator promises no order; sorting keeps the test order the same on each machine.
  std::sort(names.begin(), names.end());
  return names;
}

// The parameter is the bare file name, so a failing test names the fixture to look at.
class ContractFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(ContractFixture, ReadsAndWritesBackByteForByte) {
  const std::string& name = GetParam();
  // "IntegrationStatus.neverSeen.json" gives "IntegrationStatus". The view points into the
  // parameter, which outlives the test body.
  std::string_view record = std::string_view(name).substr(0, name.find('.'));
  const auto* kind =
      std::find_if(std::begin(kKinds), std::end(kKinds), [&](const RecordKind& k) { return k.name == record; });
  // This has to be an ASSERT: going on would dereference the end of the table.
  ASSERT_NE(kind, std::end(kKinds)) << "no record named " << record;
  std::string text = file_text(kFixtures / name);
  // Stops an unreadable or empty file here, before it shows up as a confusing parse error.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(kind->check(text), "");
}

INSTANTIATE_TEST_SUITE_P(Files, ContractFixture, ::testing::ValuesIn(fixture_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // gtest takes only letters, digits and underscores in these names and
                           // wants them unique. The last five characters, ".json", are cut and
                           // dots become underscores: "IntegrationStatus.neverSeen.json" is run as
                           // "IntegrationStatus_neverSeen". Two files differing only in a dot
                           // against an underscore would clash.
                           std::string n = info.param.substr(0, info.param.size() - 5);
                           std::replace(n.begin(), n.end(), '.', '_');
                           return n;
                         });

TEST(ContractFixtures, EveryCoreEventVariantHasOneInTheDeclaredOrder) {
  const auto& names = json::UnionCodec<m::core::CoreEvent>::names;
  // The count is pinned, so adding or removing an event variant fails here until the number is
  // changed on purpose.
  ASSERT_EQ(names.size(), 28u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(std::string(names[i]));
    std::string text = file_text(kFixtures / ("CoreEvent." + std::string(names[i]) + ".json"));
    auto event = json::read_text<m::core::CoreEvent>(text);
    ASSERT_TRUE(event.has_value()) << (event ? "" : event.error().message());
    // The position in the codec's names must be the variant's own index; reordering one without
    // the other would pair a tag with the wrong alternative.
    EXPECT_EQ(event->index(), i);
    // rfind from position 0 can match only at the very start, so "type" has to be the first key.
    // The closing quote keeps a name from matching a longer one that begins with it.
    EXPECT_EQ(text.rfind(R"({"type":")" + std::string(names[i]) + "\"", 0), 0u) << text;
  }
}

// The integration rows come in the one fixed order, whichever browsers are installed, and a
// browser that never wrote has no time, no connection and no per-browser hellos.
TEST(ContractFixtures, IntegrationStatusListsTheElevenBrowsersInTheFixedOrder) {
  auto status = json::read_text<integration::IntegrationStatus>(file_text(kFixtures / "IntegrationStatus.neverSeen.json"));
  ASSERT_TRUE(status.has_value()) << status.error().message();
  std::vector<std::string> got;
  for (const auto& row : status->browsers) got.emplace_back(json::enum_name(row.browser));
  EXPECT_EQ(got, (std::vector<std::string>{"chrome", "edge", "brave", "vivaldi", "opera", "helium", "chromium",
                                           "chrome-for-testing", "firefox", "zen", "waterfox"}));
  // The literal list above pins the fixture; this one ties it to the registration's constant, so
  // changing the order in one place alone fails.
  std::vector<std::string> order;
  for (auto b : native_host::registration::kDefaultOrder) order.emplace_back(json::enum_name(b));
  EXPECT_EQ(got, order) << "the registration's default order";
  EXPECT_FALSE(status->last_seen.has_value());
  EXPECT_FALSE(status->extension_connected);
  // No hellos is written as an empty object, which differs from null.
  EXPECT_EQ(status->extension_browsers, json::Value(json::Object{}));
}

// Only the file's presence is checked here; its content goes through ContractFixture like the
// other files in the folder.
TEST(ContractFixtures, EveryToolUpdateVariantHasOne) {
  for (std::string_view name : json::UnionCodec<video::tools::ToolUpdate>::names) {
    SCOPED_TRACE(std::string(name));
    EXPECT_TRUE(std::filesystem::exists(kFixtures / ("ToolUpdate." + std::string(name) + ".json")));
  }
}

}  // namespace
}  // namespace nuvex::app::records
