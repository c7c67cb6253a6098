/*
 * Checks that the variant text stored with a download comes out of the job factory's request as
 * the matching typed selection. An item is written to the store, a Core is started on the same
 * folder, and a fake stream job copies its request into a record shared with the test. The
 * "failed" event tells the test that the record can be read.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "support/core_fixture.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace ec = engine::core;
using testing::CoreHome;

// A stream job that only records what it was asked for, then fails.
struct Recorded {
  std::mutex mutex;
  std::optional<ec::StreamJobRequest> request;
};

class RecordingStream final : public ec::StreamJob {
 public:
  explicit RecordingStream(std::shared_ptr<Recorded> seen) : seen_(std::move(seen)) {}
  ec::StreamResult run(ec::StreamRun run) override {
    // The test's thread takes the same lock before it reads the request.
    std::lock_guard lock(seen_->mutex);
    seen_->request = run.request;
    return ec::StreamResult{std::unexpected(engine::records::EngineError::unsupported("stand-in")), std::nullopt};
  }

 private:
  std::shared_ptr<Recorded> seen_;
};

TEST(StreamJob, TheStoredVariantReachesTheStreamJob) {
  // An empty height marks the case that must arrive as Best; 720 must arrive as MaxHeight with
  // height 720.
  for (auto [variant, height] : std::vector<std::pair<std::string, std::optional<std::uint32_t>>>{
           {R"({"type":"max_height","value":720})", 720}, {R"("tallest")", std::nullopt}}) {
    CoreHome home = CoreHome::make();
    auto seen = std::make_shared<Recorded>();
    CoreOptions options = home.options();
    options.sources.emplace();
    ASSERT_TRUE(options.sources->install(ec::SourceKindId::Stream,
                                         ec::StreamFactory([seen] { return std::make_unique<RecordingStream>(seen); })));
    store::DownloadItem item = testing::plain_item("a", home.dir.path() / "dl");
    item.kind = engine::records::DownloadKind::dash;
    item.url = "https://example.test/m.mpd";
    // The variant is spliced in as raw JSON, so the object and the bare string "tallest" both
    // parse.
    item.request = json::parse(R"({"url":"https://example.test/m.mpd","destination":{"dir":"/x"},"variant":)" +
                               variant + "}")
                       .value();
    // The store is a temporary, gone at the end of this statement and so before the Core starts.
    ASSERT_TRUE(home.open_store().upsert_download(item));
    auto core = start_core(options);
    ASSERT_TRUE(core);
    auto listener = (*core)->subscribe();
    (*core)->start_items({"a"});
    std::vector<CoreEvent> events;
    ASSERT_TRUE(testing::wait_for_event(listener, "failed", events));
    std::lock_guard lock(seen->mutex);
    ASSERT_TRUE(seen->request);
    EXPECT_EQ(seen->request->format, ec::StreamFormat::Dash);
    if (height) {
      // get_if gives null for another alternative, so the assert must precede the dereference.
      const auto* max = std::get_if<engine::records::variant_selection::MaxHeight>(&seen->request->variant);
      ASSERT_TRUE(max) << variant;
      EXPECT_EQ(max->height, *height);
    } else {
      EXPECT_TRUE(std::holds_alternative<engine::records::variant_selection::Best>(seen->request->variant));
    }
  }
}

}  // namespace
}  // namespace nuvex::core::manager::core
