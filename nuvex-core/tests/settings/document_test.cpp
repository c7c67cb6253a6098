// The default document against the golden files, the three written forms and their round trips,
// the default folder, and the f32 volume on both roads.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/tests/settings/support/fixed_folder.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::settings {
namespace {

using test::fake_source;
using test::kFakeDownloadDir;

// Reads a golden file by its path under the source folder, so the tests do not depend on the
// directory they are started from. A file that cannot be read is recorded as a failure without
// ending the test, and an empty string is returned in its place.
std::string golden(std::string_view name) {
  auto text = nuvex::testing::fixtures::read_text_file(std::filesystem::path(VANDU_SOURCE_DIR) /
                                                       "nuvex-core/tests/settings/golden" / name);
  EXPECT_TRUE(text.has_value()) << text.error();
  return text.value_or("");
}

// The tree form needs a golden file of its own: the tree holds the f32 volume widened to a double,
// and 0.6F widened is about 0.60000002, while the two direct writers print 0.6.
TEST(SettingsDocument, DefaultMatchesGoldenFilesOnEveryRoad) {
  Settings d = Settings::defaults(fake_source());
  EXPECT_EQ(d.downloads.default_dir, std::filesystem::path(kFakeDownloadDir));
  EXPECT_EQ(d.serialize_compact().value(), golden("default.compact.json"));
  EXPECT_EQ(d.serialize_pretty().value(), golden("default.pretty.json"));
  EXPECT_EQ(json::to_text(d.to_value().value()), golden("default.tree.json"));
}

TEST(SettingsDocument, GoldenFilesReadBackAsTheDefault) {
  Settings d = Settings::defaults(fake_source());
  for (const char* name : {"default.compact.json", "default.pretty.json", "default.tree.json"}) {
    // Names the golden file in a failure message, since the same assertions run for three files.
    SCOPED_TRACE(name);
    auto read = Settings::from_text(golden(name), fake_source());
    // A failed read has to end the test here, because the next line dereferences the result.
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(*read, d);
  }
  auto tree = d.to_value();
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(Settings::deserialize(*tree, fake_source()).value(), d);
}

TEST(SettingsDocument, ChangedDocumentRoundTripsOnEveryRoad) {
  Settings s = Settings::defaults(fake_source());
  s.appearance.theme = Theme::light;
  // The quotes have to be escaped on writing, and ü takes two bytes in UTF-8, so both escaping and
  // plain multi-byte text are covered.
  s.downloads.default_dir = "/data/dl \"quoted\" ü";
  // 2^64 - 1, the largest u64. A road that passed it through a double would round it to 2^64 and
  // lose it.
  s.downloads.speed_limit = 18446744073709551615ULL;
  s.proxy.password = "p\u00e4ss\\word";
  // An emptied list must come back empty and not be refilled with the default extensions.
  s.capture.extensions.clear();
  // 0.1 has no exact binary form, so the short decimal text and the widened double in the tree
  // must both narrow back to the same f32.
  s.sounds.volume = 0.1F;
  s.video.sponsorblock = SponsorBlock::remove;
  // Given out of order on purpose of the check at the end: std::map sorts by byte, and "A" (0x41)
  // comes before "b" (0x62), so A is written first.
  s.shortcuts = {{"b", "Ctrl+B"}, {"A", "Ctrl+A"}};
  s.onboarding_done = true;
  s.last_seen_version = "2.0.0";
  auto compact = s.serialize_compact().value();
  auto pretty = s.serialize_pretty().value();
  EXPECT_EQ(Settings::from_text(compact, fake_source()).value(), s);
  EXPECT_EQ(Settings::from_text(pretty, fake_source()).value(), s);
  EXPECT_EQ(Settings::deserialize(s.to_value().value(), fake_source()).value(), s);
  EXPECT_NE(compact.find(R"("shortcuts":{"A":"Ctrl+A","b":"Ctrl+B"})"), std::string::npos) << compact;
}

TEST(SettingsDocument, WrittenFormsFrameTheDocument) {
  Settings d = Settings::defaults(fake_source());
  auto compact = d.serialize_compact().value();
  EXPECT_TRUE(compact.starts_with(R"({"general":{"launchAtStartup":true,)"));
  EXPECT_TRUE(compact.ends_with(R"("onboardingDone":false,"preferredBrowser":"","lastSeenVersion":""})"));
  // The first space or line break in the compact text must be the one inside the file name
  // template. A writer that put a space after a colon or comma would move the first hit to an
  // earlier position.
  EXPECT_EQ(compact.find_first_of(" \n"), compact.find(" [%(id)s]")) << "no white space outside strings";
  auto pretty = d.serialize_pretty().value();
  EXPECT_TRUE(pretty.starts_with("{\n  \"general\": {\n    \"launchAtStartup\": true,\n"));
  EXPECT_TRUE(pretty.ends_with("\n  \"lastSeenVersion\": \"\"\n}"));
}

TEST(SettingsDocument, TrailingTextRefusedTrailingWhiteSpaceRead) {
  auto bad = Settings::from_text("{} x", fake_source());
  ASSERT_FALSE(bad.has_value());
  // message() adds the position to the reason. In "{} x" the stray x is the fourth character,
  // hence column 4.
  EXPECT_EQ(bad.error().message(), "trailing characters at line 1 column 4");
  EXPECT_TRUE(Settings::from_text("{}  \n\t\r\n ", fake_source()).has_value());
  auto nested = Settings::from_text("{\n  \"general\": null\n}", fake_source());
  ASSERT_FALSE(nested.has_value());
  EXPECT_EQ(nested.error().message(), "invalid type: null, expected struct General at line 2 column 17");
}

TEST(SettingsDocument, VolumeSixTenthsOnBothRoads) {
  Settings d = Settings::defaults(fake_source());
  auto tree = d.to_value().value();
  const json::Value* volume = tree.find("sounds")->find("volume");
  // Both pointers are checked before use: the first is null when the key is absent, the second
  // when the value is not held as a double.
  ASSERT_NE(volume, nullptr);
  ASSERT_NE(volume->as_f64(), nullptr);
  // Compared with the widened f32 and not with 0.6, because the double 0.6 is a different number.
  EXPECT_EQ(*volume->as_f64(), static_cast<double>(0.6F));
  EXPECT_EQ(Settings::deserialize(tree, fake_source()).value().sounds.volume, 0.6F);

  auto text = Settings::from_text(R"({"sounds":{"volume":0.6}})", fake_source()).value();
  EXPECT_EQ(text.sounds.volume, 0.6F);
  EXPECT_NE(text.serialize_compact().value().find(R"("volume":0.6,)"), std::string::npos);

  // An integer is accepted for the f32 and is written back as a float, so 1 becomes 1.0.
  auto one = Settings::from_text(R"({"sounds":{"volume":1}})", fake_source()).value();
  EXPECT_NE(one.serialize_compact().value().find(R"("volume":1.0,)"), std::string::npos);
}

// The default folder is asked for each default Downloads: every read of a downloads section,
// also one that names its folder, and every default document.
TEST(SettingsDocument, DefaultFolderAskedOncePerDownloadsDefault) {
  int asked = 0;
  DownloadDirSource counting = [&asked] {
    ++asked;
    return std::filesystem::path("/counted");
  };
  auto s = Settings::from_text(R"({"downloads":{"defaultDir":"/mine"}})", counting);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->downloads.default_dir, "/mine");
  // For a section that names its folder only a lower bound is checked; the empty document further
  // down must ask exactly once.
  EXPECT_GE(asked, 1);
  asked = 0;
  auto d = Settings::from_text("{}", counting);
  EXPECT_EQ(d.value().downloads.default_dir, "/counted");
  EXPECT_EQ(asked, 1);
}

// Reads on different threads each see their own source.
TEST(SettingsDocument, EachThreadReadsWithItsOwnSource) {
  // Both threads read at the same time, so a source kept in state shared between threads would
  // sooner or later show "/b" to the reader of "/a". The outcome goes into a flag that the main
  // thread checks after the joins.
  auto reader = [](std::string dir, bool& all_matched) {
    DownloadDirSource source = fixed_download_dir(dir);
    all_matched = true;
    for (int i = 0; i < 300; ++i) {
      auto s = Settings::from_text(R"({"downloads":{}})", source);
      // Once false the flag stays false, and the order of the && terms keeps a failed read from
      // being dereferenced.
      all_matched = all_matched && s.has_value() && s->downloads.default_dir == dir;
    }
  };
  bool a = false, b = false;
  // std::thread copies its arguments, so std::ref is needed for the reader to reach the caller's
  // flag. The flags outlive both threads because of the joins.
  std::thread ta(reader, "/a", std::ref(a));
  std::thread tb(reader, "/b", std::ref(b));
  ta.join();
  tb.join();
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
}

// A home folder whose name is not UTF-8 is passed over, so the default document can still be
// written (and with it every change accepted).
TEST(SettingsDocument, DefaultFolderFromEnvironmentIsAlwaysWritable) {
  auto dir = nuvex::testing::fixtures::TempDir::create("settings-home").value();
  // In UTF-8 the byte E9 opens a sequence of three bytes, but the path ends right after it, so the
  // name is not valid.
  platform::FakeEnvironment bad_home({{"HOME", dir.path().string() + "/caf\xE9"},
                                      {"XDG_CONFIG_HOME", (dir / "config").string()}});
  Settings d = Settings::defaults(download_dir_from(bad_home));
  // With the home folder passed over, the default falls back to the current directory.
  EXPECT_EQ(d.downloads.default_dir, ".");
  EXPECT_TRUE(d.serialize_compact().has_value());
  Settings patched = d;
  ASSERT_TRUE(patched.apply_patch(json::parse(R"({"general":{"pulse":false}})").value(), download_dir_from(bad_home))
                  .has_value());
  EXPECT_FALSE(patched.general.pulse);

  platform::FakeEnvironment good_home({{"HOME", dir.path().string()}, {"XDG_CONFIG_HOME", (dir / "config").string()}});
  // The same setup with a readable home gives its Downloads folder, although the test never
  // creates that folder.
  EXPECT_EQ(Settings::defaults(download_dir_from(good_home)).downloads.default_dir, dir.path() / "Downloads");
}

// Should a folder that is not UTF-8 reach the document some other way, writing refuses it in
// every form instead of writing something else.
TEST(SettingsDocument, FolderThatIsNotUtf8RefusedByEveryWriter) {
  Settings s = Settings::defaults(fake_source());
  s.downloads.default_dir = "/home/caf\xE9";
  const std::string want = "path contains invalid UTF-8 characters";
  EXPECT_EQ(s.serialize_compact().error().reason, want);
  EXPECT_EQ(s.serialize_pretty().error().reason, want);
  EXPECT_EQ(s.to_value().error().reason, want);
}

}  // namespace
}  // namespace nuvex::core::settings
