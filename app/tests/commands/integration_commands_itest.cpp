/*
 * Checks that open_browser really starts a program, using a shell script in place of the browser.
 * The same call is made before and after the script exists, so its presence is the only
 * difference.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "support/integration_home.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::IntegrationHome;
using testing::json_of;

TEST(OpenBrowserCommand, StartsTheBrowsersProgramFromThePathOrSaysItIsNotInstalled) {
  CoreApp app = CoreApp::make();
  IntegrationHome home(app);
  const fs::path bin = home.dir() / "path-bin";
  fs::create_directories(bin);
  // PATH holds just this empty folder, so a browser installed on the machine can't be found.
  home.env.set("PATH", bin.native());
  EXPECT_EQ(error_of(call(app.app, "open_browser", R"({"browser":"brave"})")),
            "Could not start the browser: brave is not installed");

  const fs::path marker = home.dir() / "brave-started";
  // The script needs nothing else from PATH, because echo is built into sh.
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(bin / "brave-browser",
                                                        "#!/bin/sh\necho started > '" + marker.native() + "'\n"));
  fs::permissions(bin / "brave-browser", fs::perms::owner_all);
  EXPECT_EQ(json_of(call(app.app, "open_browser", R"({"browser":"brave"})")), "null");
  // The reply does not wait for the program to do its work, so the marker is polled for.
  EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] { return fs::exists(marker); }, std::chrono::seconds(60)));
}

}  // namespace
}  // namespace nuvex::app::commands
