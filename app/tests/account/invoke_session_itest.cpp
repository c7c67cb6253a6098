#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/account/sealed_file.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"

namespace nuvex::app::account {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::TempDir;

constexpr std::string_view kSession = R"({"access":"a","refresh":"r","expires_at":1,"user_id":"u-7","email":null})";

// vandu-invoke reads `session.bin` of the account folder under its state home before the first
// call, as the program's start does: sealed under that home's key it signs the user in; plain
// JSON or a file sealed under another home's key leaves the user signed out.
TEST(InvokeSession, ReadsTheSealedSessionOfTheAccountFolder) {
  struct Case {
    const char* name;
    const char* key_home;  // where the sealing key comes from; none: plain JSON
    bool signed_in;
  } cases[] = {
      {"sealed under this home's key", "state", true},
      {"sealed under another home's key", "elsewhere", false},
      {"plain JSON", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dir = TempDir::create("invoke-session").value();
    const fs::path relay = dir.path() / "state" / "Vandu" / "relay";
    fs::create_directories(relay);
    if (c.key_home != nullptr) {
      auto key = platform::KeyFileProtection::open(dir.path() / c.key_home / "Vandu").value();
      ASSERT_TRUE(write_sealed_file(key, relay / "session.bin", kSession).has_value());
    } else {
      std::ofstream(relay / "session.bin") << kSession;
    }
    auto run = nuvex::testing::launchers::run_command(
        {"env", "XDG_STATE_HOME=" + (dir.path() / "state").string(), "HOME=" + (dir.path() / "home").string(),
         VANDU_INVOKE, "--data-dir", (dir.path() / "data").string(), "--download-dir", (dir.path() / "dl").string(),
         // A closed port of 127.0.0.1: the relay's loop of a signed-in run never leaves the machine.
         "--account-service", "https://127.0.0.1:9"});
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_EQ(run->exit_code, 0) << run->err;
    const bool signed_in = run->err.find("signed in from the saved session user=u-7") != std::string::npos;
    EXPECT_EQ(signed_in, c.signed_in) << run->err;
    EXPECT_EQ(run->err.find("VANDU: signed out") != std::string::npos, !c.signed_in) << run->err;
    EXPECT_TRUE(fs::exists(relay / "session.bin")) << "an unread file stays";
  }
}

}  // namespace
}  // namespace nuvex::app::account
