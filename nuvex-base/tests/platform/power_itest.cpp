/*
 * Runs SystemPower against small shell scripts in a temporary folder, so no test suspends or shuts
 * down the machine. The scripts log their arguments and exit with a chosen code, which lets the
 * tests check both the command line and the error text. RecordingPower, which keeps actions in a
 * list, is checked at the end.
 */
#include "nuvex-base/platform/power.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::platform {
namespace {

using testing::fixtures::read_text_file;
using testing::fixtures::TempDir;
using testing::fixtures::write_text_file;

// Stand-ins for systemd's tools that write their arguments to "<name>.args" and exit as told.
class SystemPowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TempDir::create("power");
    ASSERT_TRUE(made) << made.error();
    dir.emplace(std::move(*made));
  }
  // The log is opened with ">", so a second run of the same tool replaces the first one's
  // arguments; args_of therefore has to be read after each action. The execute bit is needed
  // because the script is started as a program.
  std::filesystem::path tool(const std::string& name, int exit_code) {
    const auto path = *dir / name;
    const auto log = (*dir / (name + ".args")).string();
    EXPECT_TRUE(write_text_file(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log +
                                          "'\nexit " + std::to_string(exit_code) + "\n"));
    ::chmod(path.c_str(), 0755);
    return path;
  }
  std::string args_of(const std::string& name) { return read_text_file(*dir / (name + ".args")).value_or("<none>"); }

  // Optional because the folder is made in SetUp, where a failure can be reported by an assertion.
  std::optional<TempDir> dir;
};

TEST_F(SystemPowerTest, EachActionRunsItsToolWithItsArguments) {
  // The order of the paths matters: systemctl, loginctl, shutdown.
  SystemPower power({tool("systemctl", 0), tool("loginctl", 0), tool("shutdown", 0)});
  ASSERT_TRUE(power.perform(PowerAction::shutdown));
  EXPECT_EQ(args_of("shutdown"), "-h\n+1\nVANDU finished all downloads. Run 'shutdown -c' to cancel.\n");
  ASSERT_TRUE(power.perform(PowerAction::sleep));
  EXPECT_EQ(args_of("systemctl"), "suspend\n");
  ASSERT_TRUE(power.perform(PowerAction::hibernate));
  EXPECT_EQ(args_of("systemctl"), "hibernate\n");
  ASSERT_TRUE(power.perform(PowerAction::lock));
  EXPECT_EQ(args_of("loginctl"), "lock-session\n");
}

TEST_F(SystemPowerTest, ARefusalNamesTheToolAndItsExitCode) {
  // The bare "loginctl" is a placeholder: no lock action is performed here, so the real tool is
  // not started.
  SystemPower power({tool("systemctl", 1), "loginctl", tool("shutdown", 4)});
  EXPECT_EQ(power.perform(PowerAction::shutdown).error(), "shutdown exited with exit code: 4");
  EXPECT_EQ(power.perform(PowerAction::hibernate).error(), "systemctl exited with exit code: 1");
  SystemPower missing({*dir / "nothing", "loginctl", "shutdown"});
  EXPECT_EQ(missing.perform(PowerAction::sleep).error(), (*dir / "nothing").string() + ": No such file or directory");
}

TEST(RecordingPower, RecordsAndFailsWhenTold) {
  RecordingPower power;
  EXPECT_TRUE(power.perform(PowerAction::lock));
  power.fail_with("hibernation is off");
  EXPECT_EQ(power.perform(PowerAction::hibernate).error(), "hibernation is off");
  // The failed hibernate is in the list too: an action is recorded whether or not it succeeds.
  EXPECT_EQ(power.actions(), (std::vector<PowerAction>{PowerAction::lock, PowerAction::hibernate}));
}

}  // namespace
}  // namespace nuvex::platform
