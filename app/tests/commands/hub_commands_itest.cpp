#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/json/parse.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "testing/hub_server/hub_stand_in.hpp"
#include "testing/launchers/gtest_skip.hpp"

namespace nuvex::app::commands {
namespace {

using nuvex::testing::hub_server::HubStandIn;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::json_of;

// An ASSERT in a helper returns from the helper only, so a failed patch is reported but the
// calling test goes on. The endpoint is pasted into the JSON unescaped and must not hold a quote
// or a backslash.
void point_at(CoreApp& c, const std::string& endpoint) {
  auto patch = json::parse(R"({"huggingFace":{"endpoint":")" + endpoint + R"("}})");
  ASSERT_TRUE(patch.has_value());
  ASSERT_TRUE(c.core->update_settings(*patch).has_value());
}

TEST(HubCommands, SearchAndListingAnswerRecordsOrCodes) {
  NUVEX_LAUNCH_OR_SKIP(hub, HubStandIn::start());
  CoreApp c = CoreApp::make();
  point_at(c, hub.endpoint());
  const std::string hits = json_of(call(c.app, "hf_search", R"({"query":""})"));
  // The record is searched for as text, so the order of its keys and the absence of spaces are
  // part of what is checked.
  EXPECT_NE(hits.find(R"({"id":"acme/tiny-llama-GGUF","downloads":1200,"likes":40,"pipelineTag":"text-generation","gguf":true,"gated":false})"),
            std::string::npos)
      << hits;
  const std::string repo = json_of(call(c.app, "hf_repo", R"({"input":"acme/tiny-llama-GGUF"})"));
  EXPECT_NE(repo.find(R"("variant":"Q4_K_M")"), std::string::npos) << repo;
  EXPECT_EQ(error_of(call(c.app, "hf_repo", R"({"input":"acme/gated-model"})")), "hf:needsToken");
  EXPECT_EQ(error_of(call(c.app, "hf_repo", R"({"input":"nothing here"})")), "hf:notFound");
}

TEST(HubCommands, ClosedEndpointIsNetwork) {
  CoreApp c = CoreApp::make();
  // Nothing is expected to listen on this port, so the connection fails at once instead of running
  // into a timeout.
  point_at(c, "http://127.0.0.1:1");
  EXPECT_EQ(error_of(call(c.app, "hf_search", R"({"query":"llama"})")), "hf:network");
}

TEST(HubCommands, ModelFilesCommandsReadTheirArgs) {
  CoreApp c = CoreApp::make();
  point_at(c, "http://127.0.0.1:1");
  const std::string context = json_of(call(c.app, "hf_context", "{}"));
  EXPECT_NE(context.find(R"("endpoint":"http://127.0.0.1:1","token":null)"), std::string::npos) << context;
  // The error names the outer argument `args`, although the missing field lies inside it.
  EXPECT_EQ(error_of(call(c.app, "hf_add", R"({"args":{"id":"a/b","sha":"s","files":[]}})")),
            "invalid args `args` for command `hf_add`: missing field `folder`");
  // A folder that does not exist is no error: nothing is on disk and nothing is listed.
  EXPECT_EQ(json_of(call(c.app, "hf_present", R"({"args":{"id":"a/b","sha":"s","files":[],"folder":"/nowhere"}})")),
            R"({"onDisk":[],"listed":[]})");
  const std::string folder = (c.dir.path() / "m").string();
  // One file goes in, so the answer is 1. It comes although the endpoint is closed, so adding does
  // not depend on reaching the hub.
  EXPECT_EQ(json_of(call(c.app, "hf_add",
                         R"({"args":{"id":"a/b","sha":"s","files":[{"path":"x.json","size":2}],"folder":")" + folder +
                             R"(","mode":{"type":"later"}}})")),
            "1");
  // An id with a ".." part is refused even though there are no files to look for.
  EXPECT_EQ(error_of(call(c.app, "hf_present", R"({"args":{"id":"../x","sha":"s","files":[],"folder":"/m"}})")),
            "unusual repository id: ../x");
}

}  // namespace
}  // namespace nuvex::app::commands
