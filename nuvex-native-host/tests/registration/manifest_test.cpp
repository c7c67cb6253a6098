/*
 * Checks how manifests are built, turned into text and named, and how the lists of allowed
 * extension ids are put together. The builders get a host path and ids and return a JSON value,
 * which some tests inspect directly and another compares as complete text. No manifest is written
 * to disk here.
 */
#include "nuvex-native-host/registration/manifest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-native-host/registration/extension_ids.hpp"

namespace nuvex::native_host::registration {
namespace {

// The three accepted spellings of one id have to give the same origin, with neither the scheme nor
// the final slash doubled.
TEST(ChromeOrigin, TakesAnIdOrAnOriginAndEndsInOneSlash) {
  struct Row {
    const char* id;
    const char* origin;
  } rows[] = {
      {"aaaabbbbccccddddeeeeffffgggghhhh", "chrome-extension://aaaabbbbccccddddeeeeffffgggghhhh/"},
      {"chrome-extension://aaaabbbbccccddddeeeeffffgggghhhh", "chrome-extension://aaaabbbbccccddddeeeeffffgggghhhh/"},
      {"chrome-extension://aaaabbbbccccddddeeeeffffgggghhhh/", "chrome-extension://aaaabbbbccccddddeeeeffffgggghhhh/"},
      {"not an id", "chrome-extension://not an id/"},  // nothing else of the id is checked
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(chrome_origin(row.id), row.origin);
  }
}

// Neither sorting nor removal of duplicates happens at this stage: pppp, aaaa, pppp stays in that
// order with both copies.
TEST(ChromiumManifest, ListsAnIdGivenTwiceTwiceInTheGivenOrder) {
  std::vector<std::string> ids{"pppp", "aaaa", "pppp"};
  auto manifest = chromium_manifest("/h", ids);
  const auto* list = manifest.find("allowed_origins")->as_array();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(json_strings(*list), (std::vector<std::string>{"chrome-extension://pppp/", "chrome-extension://aaaa/",
                                                           "chrome-extension://pppp/"}));
}

TEST(ManifestText, EscapesOnlyWhatJsonNeedsAndEndsWithALineFeed) {
  std::vector<std::string> none;
  auto text = manifest_text(firefox_manifest("/opt/v\xC3\xA4/a\\b\"c\x01/host", none));
  EXPECT_EQ(text,
            "{\n"
            "  \"allowed_extensions\": [],\n"
            "  \"description\": \"VANDU download manager browser integration\",\n"
            "  \"name\": \"com.quorvale.vandu\",\n"
            "  \"path\": \"/opt/v\xC3\xA4/a\\\\b\\\"c\\u0001/host\",\n"
            "  \"type\": \"stdio\"\n"
            "}\n");
}

// FF can never occur in UTF-8. It is replaced by EF BF BD, the replacement character U+FFFD,
// already in the manifest value and not only when text is written.
TEST(ManifestText, ReplacesIllFormedBytesOfThePath) {
  std::vector<std::string> ids{"browser@vandu.quorvale.io"};
  auto manifest = firefox_manifest("/opt/\xFF/host", ids);
  EXPECT_EQ(*manifest.find("path")->as_string(), "/opt/\xEF\xBF\xBD/host");
}

TEST(ManifestPath, NamesTheFamilyFileInTheFolder) {
  EXPECT_EQ(manifest_path(Browser::Brave, "/m"), "/m/com.quorvale.vandu.chromium.json");
  EXPECT_EQ(manifest_path(Browser::Zen, "/m"), "/m/com.quorvale.vandu.firefox.json");
}

TEST(JsonStrings, SkipsElementsThatAreNotStrings) {
  json::Array array{json::Value("a"), json::Value(1), json::Value(nullptr), json::Value("b")};
  EXPECT_EQ(json_strings(array), (std::vector<std::string>{"a", "b"}));
}

// Extras are trimmed first, then kept only if they are 32 letters from a to p and not yet in the
// list. Hence 31 letters followed by q fail on the last letter, and upper case is refused, not
// lowered.
TEST(ChromeExtensionIds, KeepsTheBuiltInFirstAndOnlyWellFormedNewExtras) {
  const std::string a(32, 'a');
  const std::string p(32, 'p');
  struct Row {
    const char* name;
    std::string extra1, extra2;
    std::vector<std::string> expected;
  } rows[] = {
      {"none", "", "", {a}},
      {"trimmed", "  " + p + " ", "", {a, p}},
      {"duplicate_of_builtin", a, p, {a, p}},
      {"same_extra_twice", p, p, {a, p}},
      {"letter_beyond_p", std::string(31, 'a') + "q", "", {a}},
      {"too_short", std::string(31, 'b'), "", {a}},
      {"upper_case", std::string(32, 'B'), "", {a}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(chrome_extension_ids(a, row.extra1, row.extra2), row.expected);
  }
}

TEST(ChromeExtensionIds, TheBuiltInIdsHaveTheirForms) {
  EXPECT_TRUE(is_chrome_extension_id(builtin_chrome_extension_id()));
  // Only the first Chrome id is fixed, so extras may follow it; the Firefox list must hold exactly
  // the built-in id.
  EXPECT_EQ(allowed_chrome_extension_ids().front(), builtin_chrome_extension_id());
  EXPECT_EQ(allowed_firefox_extension_ids(), std::vector<std::string>{std::string(builtin_firefox_extension_id())});
  EXPECT_EQ(builtin_firefox_extension_id().size(), 25u);
  EXPECT_NE(builtin_firefox_extension_id().find('@'), std::string_view::npos);
}

}  // namespace
}  // namespace nuvex::native_host::registration
