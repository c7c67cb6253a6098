#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/shell/app_settings.hpp"
#include "nuvex-core/settings/settings.hpp"

// The shell's share of a settings change: the log-on entry follows "Launch at startup", except
// that a program run from its build folder never writes an entry naming itself.
namespace nuvex::app::shell {
namespace {

TEST(AppSettings, TheLogOnEntryFollowsTheSettingButADevelopmentBuildNeverWritesOne) {
  struct Case {
    const char* name;
    bool development_build;
    bool entry_on;
    bool wanted;
    std::optional<bool> switched_to;  // the call made to the entry, if any
  } cases[] = {
      {"installed, turned on", false, false, true, true},
      {"installed, turned off", false, true, false, false},
      {"installed, already as wanted", false, true, true, std::nullopt},
      {"development build, never written", true, false, true, std::nullopt},
      {"development build, an entry is still removed", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> calls;
    AppSettingsTargets targets;
    targets.autostart_enabled = [&] { return c.entry_on; };
    targets.set_autostart = [&](bool enabled) -> std::expected<void, std::string> {
      calls.push_back(enabled);
      return {};
    };
    targets.development_build = c.development_build;
    core::settings::Settings settings;
    settings.general.launch_at_startup = c.wanted;
    apply_app_settings(targets, settings);
    if (c.switched_to) {
      EXPECT_EQ(calls, std::vector<bool>{*c.switched_to});
    } else {
      EXPECT_TRUE(calls.empty());
    }
  }
}

}  // namespace
}  // namespace nuvex::app::shell
