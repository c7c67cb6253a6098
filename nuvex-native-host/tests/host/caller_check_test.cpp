#include "nuvex-native-host/host/caller_check.hpp"

#include <gtest/gtest.h>

#include "nuvex-native-host/registration/extension_ids.hpp"

namespace nuvex::native_host::host {
namespace {

TEST(IsAllowedCaller, TakesOnlyTheExtensionsThisBuildServes) {
  const std::string chrome(registration::builtin_chrome_extension_id());
  const std::string firefox(registration::builtin_firefox_extension_id());
  const std::string extra(32, 'k');
  auto extras = extra_extension_ids(" " + extra + " ,");
  struct Row {
    const char* name;
    std::optional<std::string> caller;
    bool allowed;
  } rows[] = {
      {"no_caller", std::nullopt, false},
      {"built_in_origin", "chrome-extension://" + chrome + "/", true},
      {"built_in_origin_without_slash", "chrome-extension://" + chrome, true},
      {"built_in_origin_with_slashes_and_blanks", "  chrome-extension://" + chrome + "///\n", true},
      {"further_path_segment", "chrome-extension://" + chrome + "/x/", false},
      {"bare_built_in_id", chrome, true},
      {"firefox_id", firefox, true},
      {"moz_origin", "moz-extension://" + firefox + "/", false},
      {"unknown_id", "chrome-extension://" + std::string(32, 'b') + "/", false},
      {"other_case", "chrome-extension://" + std::string(32, 'B') + "/", false},
      {"extra_id_trimmed", "chrome-extension://" + extra + "/", true},
      {"only_slashes", "chrome-extension:///", false},
      {"empty", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(is_allowed_caller(row.caller, extras), row.allowed);
  }
  EXPECT_EQ(extras.size(), 2u) << "the empty entry is kept, and allows nothing";
  EXPECT_TRUE(extra_extension_ids(std::nullopt).empty());
  EXPECT_TRUE(extra_extension_ids(std::string("\xFF")).empty());
}

}  // namespace
}  // namespace nuvex::native_host::host
