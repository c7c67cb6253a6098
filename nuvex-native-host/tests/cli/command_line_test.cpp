/*
 * Checks how an argument list becomes one of the host's commands or an error text, calling the
 * parser directly without starting a process. Two helpers unwrap the parser's result: one expects
 * host mode and gives the caller, the other expects a failure and gives its message. The remaining
 * tests look into the command variant themselves, try the browser list parser alone, and compare
 * the usage text with a golden file.
 */
#include "nuvex-native-host/cli/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::native_host::cli {
namespace {

using registration::Browser;
using Args = std::vector<std::string>;

// Gives nullopt both for host mode without a caller and for a failed parse, but the latter has
// already failed the expectation. Another command makes std::get throw, which also fails the test.
std::optional<std::string> host_caller(const Args& args) {
  auto command = parse_command_line(args);
  EXPECT_TRUE(command && std::holds_alternative<command::HostMode>(*command));
  return command ? std::get<command::HostMode>(*command).caller : std::nullopt;
}

std::string failure(const Args& args) {
  auto command = parse_command_line(args);
  EXPECT_FALSE(command);
  return command ? "" : command.error();
}

TEST(ParseCommandLine, AnyOtherFirstArgumentMeansHostMode) {
  EXPECT_EQ(host_caller({}), std::nullopt);
  EXPECT_EQ(host_caller({""}), std::nullopt);
  EXPECT_EQ(host_caller({"free-word"}), std::nullopt);
  // Command words are matched with their case, so this is host mode and not a registration.
  EXPECT_EQ(host_caller({"REGISTER"}), std::nullopt);
  EXPECT_EQ(host_caller({"chrome-extension://abc/", "--parent-window=0"}), "chrome-extension://abc/");
  EXPECT_EQ(host_caller({"moz-extension://x"}), "moz-extension://x");
  // After a manifest path the caller is the second argument, and the ending matches in capitals
  // too. The next checks keep an empty second argument, "", apart from an absent one, nullopt.
  EXPECT_EQ(host_caller({"/home/u/.mozilla/native-messaging-hosts/com.quorvale.vandu.JSON", "browser@vandu.quorvale.io"}),
            "browser@vandu.quorvale.io");
  EXPECT_EQ(host_caller({"/m/com.quorvale.vandu.json", ""}), "");
  EXPECT_EQ(host_caller({"/m/com.quorvale.vandu.json"}), std::nullopt);
}

TEST(ParseCommandLine, HelpAndVersionIgnoreWhatFollows) {
  for (auto word : {"-h", "help", "--help"}) EXPECT_TRUE(std::holds_alternative<command::Help>(*parse_command_line(Args{word, "x"})));
  for (auto word : {"-V", "version", "--version"}) {
    EXPECT_TRUE(std::holds_alternative<command::Version>(*parse_command_line(Args{word, "--nonsense"})));
  }
}

TEST(ParseCommandLine, OptionsFailWithTheirMessages) {
  EXPECT_EQ(failure({"register", "--help"}), "unknown argument: --help");
  // Option names keep their case, and the message names only the part before the equals sign.
  EXPECT_EQ(failure({"register", "--Browsers=chrome"}), "unknown argument: --Browsers");
  EXPECT_EQ(failure({"status", "chrome"}), "unknown argument: chrome");
  EXPECT_EQ(failure({"register", "--browsers"}), "missing value for --browsers");
  EXPECT_EQ(failure({"status", "--browsers", "foo"}), "unknown browser: foo");
  // The browser name is trimmed and put in lower case before it is looked up, so the message shows
  // "foo".
  EXPECT_EQ(failure({"status", "--browsers", " Foo "}), "unknown browser: foo");
}

TEST(ParseCommandLine, RegisterTakesItsOptionsInOrder) {
  // An option that needs a value takes the next word whatever it looks like, so the host path
  // becomes "--browsers". A later browser list or manifest folder replaces the earlier one, while
  // extension ids add up, duplicates included.
  auto command = parse_command_line(Args{"register", "--browsers=", "--host-path", "--browsers", "--extension-id-chrome",
                                         "a", "--extension-id-chrome=a", "--browser", "edge,chrome", "--manifest-dir",
                                         "/m", "--manifest-dir", "/n"});
  ASSERT_TRUE(command) << command.error();
  const auto& r = std::get<command::Register>(*command);
  EXPECT_EQ(r.browsers, (std::vector<Browser>{Browser::Edge, Browser::Chrome}));
  EXPECT_EQ(r.host_path, std::filesystem::path("--browsers"));
  EXPECT_EQ(r.chrome_ids, (std::vector<std::string>{"a", "a"}));
  EXPECT_TRUE(r.firefox_ids.empty());
  EXPECT_EQ(r.manifest_folder, std::filesystem::path("/n"));

  auto all = parse_command_line(Args{"register", "--browsers="});
  EXPECT_TRUE(std::get<command::Register>(*all).browsers.empty()) << "an empty list is all browsers";
  auto unregister = parse_command_line(Args{"unregister", "--host-path", "/h", "--extension-id-chrome", "x"});
  EXPECT_TRUE(std::holds_alternative<command::Unregister>(*unregister));
}

// An empty result stands for all browsers. In "chrome,all,nonsense" the word "all" drops Chrome
// and ends the reading, so "nonsense" is never reported as unknown. Otherwise the order of first
// mention is kept.
TEST(ParseBrowserList, TrimsDropsDuplicatesAndStopsAtAll) {
  struct Row {
    const char* value;
    std::vector<Browser> expected;
  } rows[] = {
      {"Chrome,EDGE,chrome", {Browser::Chrome, Browser::Edge}},
      {"chrome,all,nonsense", {}},
      {" , ,", {}},
      {"", {}},
      {"cft, msedge ,mozilla,zen-browser,waterfox-g,google-chrome,helium",
       {Browser::ChromeForTesting, Browser::Edge, Browser::Firefox, Browser::Zen, Browser::Waterfox, Browser::Chrome,
        Browser::Helium}},
      {"microsoft-edge,brave,vivaldi,opera,chromium,firefox,waterfox,chrome-for-testing",
       {Browser::Edge, Browser::Brave, Browser::Vivaldi, Browser::Opera, Browser::Chromium, Browser::Firefox,
        Browser::Waterfox, Browser::ChromeForTesting}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    auto list = parse_browser_list(row.value);
    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ(*list, row.expected);
  }
}

TEST(Usage, MatchesTheGoldenText) {
  auto golden = nuvex::testing::fixtures::read_text_file(std::filesystem::path(VANDU_SOURCE_DIR) /
                                                         "nuvex-native-host/tests/cli/golden/usage.txt");
  ASSERT_TRUE(golden);
  EXPECT_EQ(kUsage, *golden);
}

}  // namespace
}  // namespace nuvex::native_host::cli
