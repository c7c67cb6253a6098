/*
 * Starts a Core that really serves its local endpoint and checks it from outside. The record
 * ipc.json supplies the port and token for a curl request, and stopping must take away both the
 * listener and the record. The second test blocks the writing of the record and expects the Core
 * to start all the same, with no port and no socket left open.
 */
#include <gtest/gtest.h>
#include <string>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/endpoint/ipc_info_file.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "support/core_fixture.hpp"
#include "testing/clients/curl_cli.hpp"
#include "testing/fixtures/local_sockets.hpp"

namespace nuvex::core::manager::core {
namespace {

using nuvex::testing::fixtures::listening_sockets;
using nuvex::testing::fixtures::refuses_connection;
using testing::CoreHome;
using namespace std::chrono_literals;

TEST(CoreEndpoint, ServesWhileTheCoreRunsAndItsStopRemovesTheRecord) {
  CoreHome home = CoreHome::make();
  CoreOptions options = home.options();
  options.serve_endpoint = true;
  auto started = start_core(options);
  ASSERT_TRUE(started.has_value()) << started.error();
  std::shared_ptr<Core> core = *started;
  const auto info = endpoint::read_ipc_info(home.data / "ipc.json");
  ASSERT_TRUE(info.has_value());
  ASSERT_EQ(core->ipc_port(), info->port);
  EXPECT_EQ(info->version, kAppVersion);

  auto health = nuvex::testing::clients::run_curl(
      {"-H", "Authorization: Bearer " + info->token, "http://127.0.0.1:" + std::to_string(info->port) + "/v1/health"}, 20s);
  ASSERT_TRUE(health.has_value()) << health.error();
  // The version is spelled out here, so this text has to change together with kAppVersion.
  EXPECT_EQ(health->body, R"({"app":"nuvex","ok":true,"version":"1.0.9"})");

  detail::members(*core).stop_endpoint();
  EXPECT_EQ(core->ipc_port(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(home.data / "ipc.json"));
  EXPECT_TRUE(refuses_connection(info->port));
  detail::members(*core).stop_endpoint();  // nothing left to stop
}

TEST(CoreEndpoint, AnUnwritableRecordLeavesNoListenerAndTheStartGoesOn) {
  CoreHome home = CoreHome::make();
  // A directory in the place of the temporary file makes creating that file fail, which gives the
  // "Is a directory" text expected in the log.
  std::filesystem::create_directories(home.data / "ipc.json.tmp");
  CoreOptions options = home.options();
  options.serve_endpoint = true;
  // With no port reported there is none to try a connection on, so a listener left behind is found
  // by comparing socket counts.
  const int listening_before = listening_sockets();
  // Has to exist before start_core, since the message is logged during the start.
  log::CapturedLog captured;
  auto started = start_core(options);
  ASSERT_TRUE(started.has_value()) << started.error();
  EXPECT_EQ((*started)->ipc_port(), std::nullopt);
  EXPECT_TRUE(captured.contains("browser IPC unavailable: cannot create " + (home.data / "ipc.json.tmp").string() +
                                ": Is a directory"));
  EXPECT_FALSE(std::filesystem::exists(home.data / "ipc.json"));
  EXPECT_EQ(listening_sockets(), listening_before);
}

}  // namespace
}  // namespace nuvex::core::manager::core
