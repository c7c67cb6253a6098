#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-native-host/registration/browser.hpp"
#include "nuvex-native-host/registration/browser_folders.hpp"
#include "support/bridged_program.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

// The program registers its native host with the browsers at every start, on a thread of its
// own: the program and its host copied into one folder, run with the test bridge.
namespace nuvex::app::testbridge {
namespace {

namespace fs = std::filesystem;
namespace reg = native_host::registration;
using nuvex::testing::fixtures::eventually;
using nuvex::testing::fixtures::TempDir;
using testing::BridgeConnection;
using testing::BridgedProgram;
using testing::read_all;
using testing::start_program;

constexpr std::string_view kFailed = "native messaging registration failed: ";

// `from` as `to`: a hard link where the file system allows it, else a copy.
void place(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_hard_link(from, to, ec);
  if (ec) fs::copy_file(from, to);
}

// The program and the host side by side in "app".
fs::path install_program(const TempDir& dir) {
  fs::create_directories(dir.path() / "app");
  place(VANDU_PROGRAM, dir.path() / "app" / "vandu");
  place(VANDU_NATIVE_HOST, dir.path() / "app" / "vandu-native-host");
  return dir.path() / "app" / "vandu";
}

// Every log file of the run, one after the other.
std::string logs(const TempDir& dir) {
  std::string text;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir.path() / "data" / "logs", ec)) text += read_all(entry.path());
  return text;
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The browsers' folders as the program sees them.
platform::FakeEnvironment user(const TempDir& dir) {
  return platform::FakeEnvironment(
      {{"HOME", (dir.path() / "home").native()}, {"XDG_CONFIG_HOME", (dir.path() / "config").native()}});
}

TEST(HostRegistrationAtStart, AFailureIsLoggedOnceAndTheProgramAnswersOn) {
  auto dir = TempDir::create("bridge-register-fails").value();
  fs::path program_path = install_program(dir);
  fs::create_directories(dir.path() / "config");
  // Chrome's manifest folder beneath a regular file: the first browser fails.
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(dir.path() / "config" / "google-chrome", "a file"));
  BridgedProgram program = start_program(dir, program_path);
  ASSERT_TRUE(program.child && program.child->running()) << read_all(dir.path() / "err");

  ASSERT_TRUE(eventually([&] { return count(logs(dir), kFailed) > 0; }, std::chrono::seconds(60))) << logs(dir);
  BridgeConnection page(program);
  std::string reply = page.call("integration_status");
  EXPECT_TRUE(reply.find(R"("ok":true)") != std::string::npos) << reply;
  EXPECT_TRUE(reply.find(R"("hostExists":true)") != std::string::npos) << reply;
  EXPECT_EQ(program.child->stop(std::chrono::seconds(60)), 0) << read_all(dir.path() / "err");

  const std::string text = logs(dir);
  EXPECT_EQ(count(text, kFailed), 1u) << text;
  EXPECT_EQ(count(text, std::string(kFailed) + (dir.path() / "config" / "google-chrome" / "NativeMessagingHosts").native() +
                            ": Not a directory (os error 20)"),
            1u)
      << text;
}

TEST(HostRegistrationAtStart, ASuccessRegistersEveryBrowserWithoutALogLine) {
  auto dir = TempDir::create("bridge-register").value();
  fs::path program_path = install_program(dir);
  // Every browser has run here: each one's own folder exists, so each one is registered.
  auto env = user(dir);
  for (auto browser : reg::kDefaultOrder) fs::create_directories(reg::browser_manifest_folder(browser, env).parent_path());
  BridgedProgram program = start_program(dir, program_path);
  ASSERT_TRUE(program.child && program.child->running()) << read_all(dir.path() / "err");

  // Waterfox is the last browser registered: once its key is there, the registration is over.
  const fs::path last_key = reg::browser_key_path(reg::Browser::Waterfox, env);
  ASSERT_TRUE(eventually([&] { return fs::is_symlink(last_key); }, std::chrono::seconds(60))) << logs(dir);
  BridgeConnection page(program);
  std::string reply = page.call("integration_status");
  EXPECT_TRUE(reply.find(R"("registered":false)") == std::string::npos) << "every browser registered: " << reply;
  EXPECT_TRUE(reply.find(R"("pointsToThisHost":false)") == std::string::npos) << reply;
  EXPECT_EQ(program.child->stop(std::chrono::seconds(60)), 0) << read_all(dir.path() / "err");
  EXPECT_EQ(count(logs(dir), kFailed), 0u) << logs(dir);
}

}  // namespace
}  // namespace nuvex::app::testbridge
