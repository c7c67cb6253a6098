/*
 * Takes one grabber project through its life: listed, started, stopped, asked for downloads, and
 * deleted. The steps build on each other, since the id from the start reply is used in the later
 * calls and the list must be empty again at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "nuvex-core/store/store.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"

namespace nuvex::app::commands {
namespace {

using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::json_of;

TEST(GrabberCommands, ListStartStopDeleteAndDownloadRows) {
  CoreApp c = CoreApp::make();
  EXPECT_EQ(json_of(call(c.app, "grabber_projects")), "[]");

  // A budget of 0 pages fetches nothing: the run ends at once.
  const auto started =
      json_of(call(c.app, "start_grabber",
                   R"({"projectId":null,"name":"  ","config":{"startUrl":"http://127.0.0.1:1/x.html","maxPages":0}})"));
  auto project = json::read_text<core::store::GrabberProject>(started);
  ASSERT_TRUE(project) << started;
  // The given name is blank, so the project takes the host of its start URL.
  EXPECT_EQ(project->name, "127.0.0.1");
  // The reply shows the project as it was started, so `running` is true even though a run of 0
  // pages has nothing to do.
  EXPECT_EQ(json::to_text(project->results), R"({"files":[],"pages":0,"running":true})");
  EXPECT_NE(json_of(call(c.app, "grabber_projects")), "[]");

  const std::string id = R"({"projectId":")" + project->id + R"("})";
  // Stopping twice and deleting an unknown project both succeed, so a caller need not know the
  // current state.
  EXPECT_EQ(json_of(call(c.app, "stop_grabber", id)), "null");
  EXPECT_EQ(json_of(call(c.app, "stop_grabber", id)), "null");
  EXPECT_EQ(json_of(call(c.app, "delete_grabber_project", R"({"projectId":"unknown"})")), "null");

  // An unknown project is an error even with no URLs to add, while a known one answers 0.
  // `saveDir` may be left out, as here; `keepStructure` may not, as the call after these shows.
  EXPECT_EQ(error_of(call(c.app, "download_grabbed", R"({"projectId":"unknown","urls":[],"keepStructure":false})")),
            "unknown grabber project");
  EXPECT_EQ(json_of(call(c.app, "download_grabbed",
                         R"({"projectId":")" + project->id + R"(","urls":[],"saveDir":null,"keepStructure":false})")),
            "0");
  const std::string missing = error_of(call(c.app, "download_grabbed", R"({"projectId":"unknown","urls":[]})"));
  EXPECT_EQ(missing.rfind("invalid args", 0), 0U) << missing;

  EXPECT_EQ(json_of(call(c.app, "delete_grabber_project", id)), "null");
  EXPECT_EQ(json_of(call(c.app, "grabber_projects")), "[]");
}

}  // namespace
}  // namespace nuvex::app::commands
