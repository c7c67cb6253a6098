/*
 * Checks the desktop entry that starts the program at login, from the quoting of its Exec line up
 * to the file on disk. The text functions are tested alone with fixed paths. The Autostart tests
 * then enable, disable and read the entry in a temporary configuration folder, which a
 * FakeEnvironment names through XDG_CONFIG_HOME.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/platform/autostart.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::platform {
namespace {

using nuvex::testing::fixtures::read_text_file;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;

struct QuoteCase {
  std::string program;
  std::string exec;  // as it stands in the file
};

// Two escapes are applied in turn. A quote first becomes \" for the Exec value, then its backslash
// is doubled for the file, giving \\". A backslash in the path goes from one to two to four. A
// percent sign is doubled because Exec uses it for field codes.
TEST(DesktopExecQuote, QuotesReservedCharactersThenEscapesTheFile) {
  const QuoteCase cases[] = {
      {"/opt/vandu/vandu", R"("/opt/vandu/vandu")"},
      {"/home/a b/My Apps/vandu", R"("/home/a b/My Apps/vandu")"},
      {"/o/50%/vandu", R"("/o/50%%/vandu")"},
      {R"(/o/"q"/$x/`y`/vandu)", R"("/o/\\"q\\"/\\$x/\\`y\\`/vandu")"},
      {R"(/o/back\slash)", R"("/o/back\\\\slash")"},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop_exec_quote(c.program), c.exec) << c.program;
}

// A path must be absolute, and a line break in it would end the Exec line and start another line
// of the entry.
TEST(AutostartEntry, RefusesWhatAnExecLineCannotCarry) {
  EXPECT_FALSE(autostart_entry_text("vandu").has_value());
  EXPECT_FALSE(autostart_entry_text("/a\nb/vandu").has_value());
  auto text = autostart_entry_text("/opt/vandu");
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("\nExec=\"/opt/vandu\" --background\n"), std::string::npos) << *text;
  EXPECT_EQ(text->rfind("[Desktop Entry]\n", 0), 0U);
}

class AutostartFile : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TempDir::create("autostart");
    ASSERT_TRUE(made.has_value()) << made.error();
    dir.emplace(std::move(*made));
    env.set("XDG_CONFIG_HOME", (dir->path() / "config").string());
  }
  // Optional because creating the folder can fail, which SetUp reports before filling it.
  std::optional<TempDir> dir;
  FakeEnvironment env;
};

TEST_F(AutostartFile, EnableWritesTheEntryWithTheQuotedPathAndDisableRemovesIt) {
  EXPECT_EQ(autostart_file(env), dir->path() / "config/autostart/vandu.desktop");
  Autostart a(autostart_file(env), "/home/u/My Programs/vandu");
  EXPECT_FALSE(a.is_enabled());
  ASSERT_TRUE(a.enable().has_value());
  EXPECT_TRUE(a.is_enabled());
  auto text = read_text_file(a.file());
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("\nExec=\"/home/u/My Programs/vandu\" --background\n"), std::string::npos) << *text;
  ASSERT_TRUE(a.enable().has_value()) << "enabling again replaces the entry";
  ASSERT_TRUE(a.disable().has_value());
  EXPECT_FALSE(a.is_enabled());
  EXPECT_TRUE(a.disable().has_value()) << "no entry is success";
  EXPECT_FALSE(std::filesystem::exists(a.file().parent_path() / "vandu.desktop.tmp"));
}

// Being enabled depends on the content, not just on the file being there. Spaces around the equals
// sign are accepted, and a Hidden key counts only in the [Desktop Entry] group, so the one under
// [Other] changes nothing.
TEST_F(AutostartFile, AHiddenEntryIsNotEnabled) {
  Autostart a(autostart_file(env), "/opt/vandu");
  ASSERT_TRUE(a.enable().has_value());
  ASSERT_TRUE(write_text_file(a.file(), "[Desktop Entry]\nType=Application\nHidden = true\n").has_value());
  EXPECT_FALSE(a.is_enabled());
  ASSERT_TRUE(write_text_file(a.file(), "[Desktop Entry]\nHidden=false\n[Other]\nHidden=true\n").has_value());
  EXPECT_TRUE(a.is_enabled());
}

TEST_F(AutostartFile, AFolderThatCannotBeMadeIsTheError) {
  // A plain file named config blocks the creation of config/autostart, so enable has to fail.
  ASSERT_TRUE(write_text_file(dir->path() / "config", "a file where the folder goes").has_value());
  Autostart a(autostart_file(env), "/opt/vandu");
  auto enabled = a.enable();
  ASSERT_FALSE(enabled.has_value());
  EXPECT_NE(enabled.error().find("cannot create"), std::string::npos) << enabled.error();
}

}  // namespace
}  // namespace nuvex::platform
