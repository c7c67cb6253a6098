// merge_json and Settings::apply_patch: objects merge key by key, everything else replaces.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/settings/merge_json.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/tests/settings/support/fixed_folder.hpp"

namespace nuvex::core::settings {
namespace {

using test::fake_source;

// Parses a literal of the test. Text that is not JSON is recorded as a failure and yields a null
// value, so the caller can go on without touching an error result.
json::Value tree(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << v.error().message();
  return v.value_or(json::Value{});
}

// Target, patch and expected result are JSON texts, so a case can be read in one row.
struct MergeCase {
  const char* name;
  const char* target;
  const char* patch;
  const char* merged;
};

// GoogleTest finds this through the namespace of the type and prints the case by its name in place
// of its raw bytes.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

// In the first case "a" is an object on both sides, so the merge goes into it: c turns from 2 to 5
// while b and d stay. As soon as one side is not an object, the patch value takes the place of the
// target. A null is stored like any other value, unlike in JSON Merge Patch, where it removes the
// key.
const MergeCase kMergeCases[] = {
    {"KeyByKeyAtDepth", R"({"a":{"b":1,"c":2},"d":3})", R"({"a":{"c":5}})", R"({"a":{"b":1,"c":5},"d":3})"},
    {"AddsMissingKeys", R"({"a":1})", R"({"b":{"c":[1]}})", R"({"a":1,"b":{"c":[1]}})"},
    {"ListReplacesWholeList", R"({"a":[1,2,3]})", R"({"a":[4]})", R"({"a":[4]})"},
    {"NullReplacesNeverDeletes", R"({"a":{"b":1}})", R"({"a":null})", R"({"a":null})"},
    {"ObjectReplacesScalar", R"({"a":1})", R"({"a":{"x":true}})", R"({"a":{"x":true}})"},
    {"NonObjectPatchReplacesRoot", R"({"a":1})", "[1,2]", "[1,2]"},
    {"EmptyObjectChangesNothing", R"({"a":{"b":1}})", "{}", R"({"a":{"b":1}})"},
};

class MergeJson : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeJson, Merges) {
  json::Value target = tree(GetParam().target);
  // Changes target in place; the result is then compared as compact text.
  merge_json(target, tree(GetParam().patch));
  EXPECT_EQ(json::to_text(target), GetParam().merged);
}

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Settings, MergeJson, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ApplyPatch : public ::testing::Test {
 protected:
  // Three values away from the defaults, in a map, a number and a secret, so that a patch that
  // wrongly resets a field is noticed.
  ApplyPatch() : doc(Settings::defaults(fake_source())) {
    doc.shortcuts = {{"open", "Ctrl+O"}};
    doc.downloads.speed_limit = 1000;
    doc.proxy.password = "secret";
  }
  json::Status apply(std::string_view patch) { return doc.apply_patch(tree(patch), fake_source()); }
  Settings doc;
};

TEST_F(ApplyPatch, ChangesOnlyWhatThePatchNames) {
  Settings before = doc;
  // The unknown key is passed over without an error when the caller gives no list to collect such
  // keys.
  ASSERT_TRUE(apply(R"({"downloads":{"speedLimiterEnabled":true},"unknown":{"x":1}})").has_value());
  before.downloads.speed_limiter_enabled = true;
  EXPECT_EQ(doc, before);
}

TEST_F(ApplyPatch, EmptyObjectLeavesTheDocumentAsItWas) {
  Settings before = doc;
  ASSERT_TRUE(apply("{}").has_value());
  EXPECT_EQ(doc, before);
}

TEST_F(ApplyPatch, ShortcutsMergeEntryByEntry) {
  ASSERT_TRUE(apply(R"({"shortcuts":{"quit":"Ctrl+Q"}})").has_value());
  EXPECT_EQ(doc.shortcuts, (std::map<std::string, std::string>{{"open", "Ctrl+O"}, {"quit", "Ctrl+Q"}}));
}

TEST_F(ApplyPatch, ListsReplaceWhole) {
  // Neither duplicates nor empty strings are filtered: the list arrives exactly as the patch gives
  // it.
  ASSERT_TRUE(apply(R"({"capture":{"extensions":[]},"proxy":{"bypass":["a","a",""]}})").has_value());
  EXPECT_TRUE(doc.capture.extensions.empty());
  EXPECT_EQ(doc.proxy.bypass, (std::vector<std::string>{"a", "a", ""}));
}

TEST_F(ApplyPatch, EmptyArrayResetsEverything) {
  // An array is not an object, so it replaces the whole document instead of merging. Read as a
  // document, an empty array gives no field a value, and all of them take their defaults, the
  // shortcuts and the password included.
  ASSERT_TRUE(apply("[]").has_value());
  EXPECT_EQ(doc, Settings::defaults(fake_source()));
}

struct RefusedPatch {
  const char* name;
  const char* patch;
  const char* reason;
};

void PrintTo(const RefusedPatch& c, std::ostream* os) { *os << c.name; }

// The reason starts with the dotted path to the refused value, and has no prefix when the root
// itself is wrong. 300 is refused as it exceeds 255, the top of a u8. In the last case the first
// key is valid, which shows that a patch is taken whole or not at all.
const RefusedPatch kRefused[] = {
    {"NullShortcut", R"({"shortcuts":{"open":null}})", "shortcuts.open: invalid type: null, expected a string"},
    {"NullField", R"({"general":{"language":null}})", "general.language: invalid type: null, expected a string"},
    {"SectionAsNumber", R"({"downloads":5})", "downloads: invalid type: integer `5`, expected struct Downloads"},
    {"RootNull", "null", "invalid type: null, expected struct Settings"},
    {"RootNumber", "7", "invalid type: integer `7`, expected struct Settings"},
    {"OutOfRange", R"({"downloads":{"maxConnections":300}})", "downloads.maxConnections: invalid value: integer `300`, expected u8"},
    {"SecondOfTwoKeys", R"({"downloads":{"maxConnections":4,"maxRetries":"x"}})",
     "downloads.maxRetries: invalid type: string \"x\", expected u32"},
};

class ApplyPatchRefused : public ::testing::TestWithParam<RefusedPatch> {};

TEST_P(ApplyPatchRefused, LeavesTheDocumentUnchanged) {
  Settings doc = Settings::defaults(fake_source());
  doc.shortcuts = {{"open", "Ctrl+O"}};
  // Kept to prove that a refusal leaves no half-applied change behind.
  const Settings before = doc;
  auto r = doc.apply_patch(tree(GetParam().patch), fake_source());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().reason, GetParam().reason);
  EXPECT_EQ(doc, before);
}

INSTANTIATE_TEST_SUITE_P(Settings, ApplyPatchRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ApplyPatchUnknownKeys, AreNamedAndLeftOut) {
  Settings doc = Settings::defaults(fake_source());
  std::vector<std::string> unknown;
  ASSERT_TRUE(doc.apply_patch(tree(R"({"downloads":{"maxConnections":4,"maxConections":5},"colour":"red",)"
                                   R"("shortcuts":{"brandNew":"Ctrl+B"}})"),
                              fake_source(), &unknown)
                  .has_value());
  // The names come sorted and not in the order of the patch, where downloads stands before colour.
  // Nested keys carry their section.
  EXPECT_EQ(unknown, (std::vector<std::string>{"colour", "downloads.maxConections"}));
  // The known key next to the misspelt one is still applied.
  EXPECT_EQ(doc.downloads.max_connections, 4);
  EXPECT_EQ(doc.shortcuts.at("brandNew"), "Ctrl+B");  // a map takes any key
}

}  // namespace
}  // namespace nuvex::core::settings
