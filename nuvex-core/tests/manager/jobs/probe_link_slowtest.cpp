#include <gtest/gtest.h>

#include "nuvex-core/manager/jobs/probe_link.hpp"
#include "support/probe_fixture.hpp"
#include "testing/http_server/gtest_fixture.hpp"

namespace nuvex::core::manager::jobs {
namespace {

using testing::http_server::Reply;
using testing::http_server::ScriptedServerTest;

class ProbeLinkRealDeadline : public ScriptedServerTest {};

// The default deadline on the real clock: a server that takes the request and never answers.
TEST_F(ProbeLinkRealDeadline, ASilentServerIsGivenUpAfterTwentySeconds) {
  server().script("/f", {}, Reply::no_answer());
  const auto engine = test::direct_engine();
  const auto result =
      probe_link(*engine, test::link_to(server().url("/f"), "f.zip"), test::direct_settings());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (ProbeFailure{"The server did not answer in time", false, false}));
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
