#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "nuvex-core/hub_api/fetch_hub_json.hpp"
#include "nuvex-core/hub_api/hub_repo.hpp"
#include "nuvex-core/manager/capture/hub_model.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/jobs/http_defaults_from_settings.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "testing/hub_server/hub_stand_in.hpp"
#include "testing/launchers/gtest_skip.hpp"

namespace nuvex::core::manager::capture {
namespace {

using core::testing::CoreHome;
using nuvex::testing::hub_server::HubStandIn;

// The private repository listed with the token, its files added to the model queue, downloaded
// through the hub's redirect to the storage host and checked against their sha256.
TEST(HubModelDownload, PrivateFilesCompleteVerifiedAndTheStorageHostSeesNoToken) {
  NUVEX_LAUNCH_OR_SKIP(hub, HubStandIn::start());
  CoreHome home = CoreHome::make();
  core::testing::store_settings(home, [&](settings::Settings& s) {
    s.hugging_face.endpoint = hub.endpoint();
    s.hugging_face.token = std::string(HubStandIn::kToken);
  });
  auto core = home.start_with({});
  auto listener = core->subscribe();

  // One snapshot feeds both the fetch and its HTTP defaults, so the listing runs with the endpoint
  // and token stored above.
  const settings::Settings snapshot = core->settings();
  const hub::HubFetch fetch{.settings = snapshot, .env = core->user_environment(),
                            .http = jobs::http_defaults_from_settings(snapshot, *core->engine()), .limit = hub::kHubCallLimit};
  auto repo = hub::hf_repo(fetch, "acme/private-model");
  ASSERT_TRUE(repo.has_value()) << repo.error();
  ASSERT_EQ(repo->files.size(), 2u);
  ASSERT_TRUE(repo->files[0].sha256.has_value());

  const std::string folder = (home.dir.path() / "models").string();
  auto added = core->hf_add(AddModel{repo->kind, repo->id, repo->sha, repo->files, folder, std::nullopt});
  ASSERT_TRUE(added.has_value()) << added.error();
  std::vector<CoreEvent> seen;
  // Two completions are awaited, one per listed file; reading the folder sooner could find a file
  // still being written.
  ASSERT_TRUE(core::testing::wait_for_count(listener, "completed", 2, seen));

  for (const hub::RepoFile& file : repo->files) {
    std::ifstream in(std::filesystem::path(folder) / file.path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, hub.file_bytes("models", repo->id, file.path).value_or("?")) << file.path;
  }
  const auto presence = core->hf_present(HfPresentArgs{repo->kind, repo->id, repo->sha, repo->files, folder});
  ASSERT_TRUE(presence.has_value());
  EXPECT_EQ(presence->listed.size(), 2u);

  bool hub_saw_token = false;
  for (const auto& request : hub.requests()) {
    if (request.path.find("/resolve/") != std::string::npos) hub_saw_token = hub_saw_token || request.authorization;
  }
  EXPECT_TRUE(hub_saw_token);
  std::ifstream log(hub.storage_log());
  std::size_t served = 0;
  for (std::string line; std::getline(log, line);) {
    if (line.find("/models/acme/private-model/") == std::string::npos) continue;
    ++served;
    EXPECT_NE(line.find(" auth=no "), std::string::npos) << line;
  }
  // Without this count the loop above would also pass on a missing or empty log, having checked no
  // line.
  EXPECT_GT(served, 0u);
}

}  // namespace
}  // namespace nuvex::core::manager::capture
