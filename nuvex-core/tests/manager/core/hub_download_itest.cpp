/*
 * Downloads a file through two local servers, one as the hub and one as the storage host it
 * redirects to, and compares the Authorization headers each has logged. SetUp scripts both
 * servers; download_with_token() stores the settings, runs the item to its end and makes sure both
 * servers were asked. The tests then look at every logged request, not just the first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/http_server/scripted_server.hpp"

namespace nuvex::core::manager::core {
namespace {

using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::LoggedRequest;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
using testing::CoreHome;

// The hub's script and the item's address both use this path and must agree, or the redirect would
// not be met.
constexpr std::string_view kFilePath = "/org/m/resolve/0123456789abcdef0123456789abcdef01234567/m.gguf";

// A hub file download: the hub answers its "/resolve/" address with a redirect to a storage host
// on another origin, as the public hub does.
class HubDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two servers listen on two ports, which makes them different origins although they share a
    // host.
    auto started_hub = ScriptedServer::start();
    auto started_storage = ScriptedServer::start();
    ASSERT_TRUE(started_hub) << started_hub.error();
    ASSERT_TRUE(started_storage) << started_storage.error();
    hub = std::move(*started_hub);
    storage = std::move(*started_storage);
    storage->serve("/blobs/m.gguf", Content::of(std::string(200 * 1024, 'g')));
    // The list of one-time replies is empty, so each request for the file gets the redirect.
    hub->script(std::string(kFilePath), {}, Reply::redirect_to(storage->url("/blobs/m.gguf")));
  }

  void download_with_token(const std::string& token) {
    // The settings are stored before the core is built, and the endpoint names the local hub in
    // place of the public one.
    testing::store_settings(home, [&](settings::Settings& s) {
      s.hugging_face.endpoint = hub->origin() + "/";
      s.hugging_face.token = token;
    });
    core = home.start_with({testing::http_item("a", hub->url(kFilePath), home.dir.path() / "dl")});
    listener.emplace(core->subscribe());
    ASSERT_TRUE(detail::members(*core).start_item("a"));
    ASSERT_TRUE(testing::wait_for_event(*listener, "completed", seen));
    // Without a request the header lists would be empty, and the comparisons in the tests would
    // hold without checking anything.
    ASSERT_FALSE(hub->requests().empty());
    ASSERT_FALSE(storage->requests().empty());
  }

  // Gives one entry per request in logged order, with nullopt where the header is absent, so a
  // single differing request shows.
  static std::vector<std::optional<std::string>> authorizations(const std::vector<LoggedRequest>& requests) {
    std::vector<std::optional<std::string>> out;
    for (const LoggedRequest& r : requests) out.push_back(r.header("authorization"));
    return out;
  }

  CoreHome home = CoreHome::make();
  std::unique_ptr<ScriptedServer> hub;
  std::unique_ptr<ScriptedServer> storage;
  std::shared_ptr<Core> core;
  std::optional<concurrency::BroadcastReceiver<CoreEvent>> listener;
  std::vector<CoreEvent> seen;
};

TEST_F(HubDownload, TheHubSeesTheTokenAndTheStorageHostNever) {
  download_with_token("hf_e2e_secret");
  const auto at_hub = authorizations(hub->requests());
  // The expected list is as long as the actual one and repeats one value: for three requests,
  // three equal headers. The parentheses matter, as braces would list the size as an element.
  EXPECT_EQ(at_hub, decltype(at_hub)(at_hub.size(), std::string("Bearer hf_e2e_secret")));
  const auto at_storage = authorizations(storage->requests());
  EXPECT_EQ(at_storage, decltype(at_storage)(at_storage.size(), std::nullopt));
}

TEST_F(HubDownload, WithoutATokenNeitherSeesOne) {
  download_with_token("");
  const auto at_hub = authorizations(hub->requests());
  // The hub too must see no header at all; an empty one would differ from nullopt and fail.
  EXPECT_EQ(at_hub, decltype(at_hub)(at_hub.size(), std::nullopt));
  const auto at_storage = authorizations(storage->requests());
  EXPECT_EQ(at_storage, decltype(at_storage)(at_storage.size(), std::nullopt));
}

}  // namespace
}  // namespace nuvex::core::manager::core
