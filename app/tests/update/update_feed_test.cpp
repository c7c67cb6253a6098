/*
 * Follows a feed from its configured text to the offers shown to the user, using local folders
 * only. The text is first resolved to a remote base or a folder, files are read below it by plain
 * name, each manifest is parsed into a release, and the releases of both feed files are merged and
 * compared with the running version. The two files are treated differently: releases.json is
 * optional and its faults are passed over, while latest.json is required and its faults become the
 * errors of both list_updates and check_update.
 */
#include "app/update/update_feed.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "app/update/update_manifest.hpp"
#include "app/update/update_releases.hpp"
#include "nuvex-base/json/parse.hpp"
#include "support/feed_tree.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::update {
namespace {

using nuvex::testing::fixtures::TempDir;
using testing::manifest;
using testing::put;

// "remote <href>", "local <path>" or "error <text>".
std::string resolved(std::string_view text) {
  auto feed = resolve_update_feed(text);
  if (!feed) return "error " + feed.error();
  if (const auto* remote = std::get_if<RemoteFeed>(&*feed)) return "remote " + remote->base.href();
  // A feed that is not remote has to be a folder here; std::get throws for anything else.
  return "local " + std::get<LocalFeed>(*feed).folder.string();
}

TEST(ResolveUpdateFeed, TextsGiveOneBaseOrFolder) {
  // A last part spelled exactly latest.json is dropped from https addresses and plain paths, but
  // kept in file URLs. LATEST.JSON counts as a folder name. The closing slash goes before a query,
  // so "/feed?k=1#f" becomes "/feed/?k=1#f". File URLs are percent-decoded and may not name a
  // host. Text with another scheme, such as ftp, is taken as a local path.
  const std::pair<const char*, std::string> rows[] = {
      {"https://u.example/feed", "remote https://u.example/feed/"},
      {"https://u.example/feed/", "remote https://u.example/feed/"},
      {"  https://u.example/feed/latest.json \n", "remote https://u.example/feed/"},
      {"https://u.example", "remote https://u.example/"},
      {"https://u.example/latest.json", "remote https://u.example/"},
      {"https://u.example/feed/LATEST.JSON", "remote https://u.example/feed/LATEST.JSON/"},
      {"https://u.example/feed?k=1#f", "remote https://u.example/feed/?k=1#f"},
      {"http://u.example/feed", "error " + std::string(kFeedNeedsHttpsText)},
      {"", "error " + std::string(kNoFeedText)},
      {" \t ", "error " + std::string(kNoFeedText)},
      {"file:///srv/feed/latest.json", "local /srv/feed/latest.json"},
      {"file:///srv/my%20feed", "local /srv/my feed"},
      {"file://elsewhere/srv/feed", "error bad file: feed"},
      {"/srv/feed/latest.json", "local /srv/feed"},
      {"/srv/feed", "local /srv/feed"},
      {"/srv/feed/.json", "local /srv/feed/.json"},
      {"/srv/feed/..", "local /srv/feed/.."},
      {"C:\\feeds\\stable", "local C:\\feeds\\stable"},
      {"ftp://u.example/feed", "local ftp://u.example/feed"},
  };
  for (const auto& [text, expected] : rows) {
    EXPECT_EQ(resolved(text), expected) << text;
  }
  EXPECT_EQ(kNoFeedText, "No update feed is configured for this channel (Settings \xE2\x80\xBA Updates).");
}

TEST(ReadFeedFile, ALocalFeedReadsPlainNamesInItsFolderOnly) {
  TempDir dir = TempDir::create("feed").value();
  put(dir.path(), "latest.json", "{}");
  const UpdateFeed feed = LocalFeed{dir.path()};
  EXPECT_EQ(read_feed_file(feed, "latest.json").value_or("(failed)"), "{}");
  // A backslash is refused although Linux allows it in file names. "..latest.json" would stay
  // inside the folder, yet it is refused too, so the check does more than look for a bare "..".
  for (const char* name : {"a/latest.json", "a\\b", "..", "..latest.json"}) {
    EXPECT_EQ(read_feed_file(feed, name).error(), kOutsideFolderText) << name;
  }
  const std::string missing = (dir / "releases.json").string();
  EXPECT_EQ(read_feed_file(feed, "releases.json").error(), missing + ": " + std::strerror(ENOENT));
  put(dir.path(), "big.run", std::string(2048, 'x'));
  // The limit is inclusive: 2048 bytes fail with a limit of 2047 and pass with 2048.
  EXPECT_EQ(read_feed_file(feed, "big.run", {.limit = 2047, .ca_file = {}, .progress = {}, .buffer_size = 0}).error(), (dir / "big.run").string() + ": too large");
  EXPECT_EQ(read_feed_file(feed, "big.run", {.limit = 2048, .ca_file = {}, .progress = {}, .buffer_size = 0})->size(), 2048U);
  // A file URL to latest.json is used unchanged: the reads look below a file.
  auto as_file = resolve_update_feed("file://" + (dir / "latest.json").string());
  ASSERT_TRUE(as_file);
  // The folder is itself a file here, so the system reports ENOTDIR and not ENOENT.
  EXPECT_EQ(read_feed_file(*as_file, "latest.json").error(),
            (dir / "latest.json" / "latest.json").string() + ": " + std::strerror(ENOTDIR));
}

TEST(ParseUpdateManifest, OnlyCompleteObjectsWithAPlainFileNameAreReleases) {
  // An empty version_and_file means that the manifest must be refused.
  struct Case {
    std::string text;
    std::optional<std::string> version_and_file;
  };
  // Ends a handwritten row: the signature, then the braces that close the platform, the platforms
  // and the manifest.
  const std::string sig = R"(,"signature":"s"}}})";
  const Case cases[] = {
      {manifest("1.2.0", "vandu-1.2.0.run"), "1.2.0 vandu-1.2.0.run"},
      {manifest("vv1.2.0", "a.run"), "1.2.0 a.run"},
      {manifest("1.2", "a.run"), std::nullopt},
      {manifest("V1.2.0", "a.run"), std::nullopt},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"C:\\dl\\pkg.run")" + sig, "1.0.0 pkg.run"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"pkg.run")" + sig, "1.0.0 pkg.run"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://x/pkg.run"}}})", std::nullopt},
      {R"({"version":"1.0.0","platforms":{"windows-x86_64":{"url":"https://x/pkg.exe")" + sig, std::nullopt},
      {R"({"version":1,"platforms":{"linux-x86_64":{"url":"https://x/pkg.run")" + sig, std::nullopt},
      {"[]", std::nullopt},
      // Names that would leave the folder or the feed's address.
      {manifest("1.0.0", ""), std::nullopt},
      {manifest("1.0.0", "."), std::nullopt},
      {manifest("1.0.0", ".."), std::nullopt},
      {manifest("1.0.0", "a\\u0001b"), std::nullopt},
      {manifest("1.0.0", "a\\u0000b"), std::nullopt},
      {manifest("1.0.0", "a\\nb"), std::nullopt},
      {manifest("1.0.0", "..", "", ""), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto value = json::parse(c.text);
    // Each row must be valid JSON, so that a refusal comes from the manifest rules and not from
    // the JSON parser.
    ASSERT_TRUE(value) << value.error().message();
    auto parsed = parse_update_manifest(*value);
    ASSERT_EQ(parsed.has_value(), c.version_and_file.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->version.text() + " " + parsed->file, *c.version_and_file);
    }
  }
  auto extras = parse_update_manifest(*json::parse(manifest("1.0.0", "a.run", R"(,"notes":"n","build":7,"pub_date":"d")")));
  ASSERT_TRUE(extras);
  EXPECT_EQ(extras->notes, "n");
  // A build that is not a string is dropped and the release stays, whereas a version that is not a
  // string refuses the whole manifest.
  EXPECT_EQ(extras->build, std::nullopt);
  EXPECT_EQ(extras->pub_date, "d");
  EXPECT_EQ(extras->signature, "c2ln");
}

// config takes its feed path from dir, so dir must stay declared first. The folder starts empty;
// each test puts in the files it needs.
struct LocalFeedDir {
  TempDir dir = TempDir::create("feed").value();
  UpdateConfig config{.channel = "stable", .stable_feed = dir.path().string(), .dev_feed = {}, .history = {}, .pending = {},
                      .last_error = {}};
  RunningBuild running{"1.0.9", false};
};

std::vector<std::string> versions_of(const std::vector<records::UpdateInfo>& offers) {
  std::vector<std::string> versions;
  // The mark lets one comparison check both the order and the downgrade flag.
  for (const auto& offer : offers) versions.push_back(offer.version + (offer.downgrade ? " down" : ""));
  return versions;
}

TEST(UpdateReleases, ReleasesAreMergedAndOrderedNewestFirst) {
  LocalFeedDir f;
  // Two of the four entries are no releases: one names no file and one is the number 5. They are
  // skipped without spoiling their neighbours.
  put(f.dir.path(), "releases.json",
      "[" + manifest("1.0.7", "a.run") + "," + manifest("1.0.8", "b.run") + "," + manifest("1.0.8", "") + ",5]");
  put(f.dir.path(), "latest.json", manifest("1.1.0", "c.run"));
  auto offers = list_updates(f.config, f.running);
  ASSERT_TRUE(offers) << offers.error();
  EXPECT_EQ(versions_of(*offers), (std::vector<std::string>{"1.1.0", "1.0.8 down", "1.0.7 down"}));
  auto newer = check_update(f.config, f.running);
  // Two layers are checked: an error, and an empty result that means there is nothing newer.
  ASSERT_TRUE(newer && *newer) << (newer ? "null" : newer.error());
  EXPECT_EQ((*newer)->version, "1.1.0");

  // The running version is the newest: nothing, unless the feed's newest has build metadata.
  put(f.dir.path(), "latest.json", manifest("1.0.9", "c.run"));
  EXPECT_EQ(check_update(f.config, f.running).value(), std::nullopt);
  put(f.dir.path(), "latest.json", manifest("1.0.9+2", "c.run"));
  // SemVer gives build metadata no rank, so 1.0.9+2 is not higher than 1.0.9, yet it has to be
  // offered.
  EXPECT_EQ(check_update(f.config, f.running).value()->version, "1.0.9+2");
}

TEST(UpdateReleases, ReleasesJsonWinsAndItsFaultsAreIgnored) {
  LocalFeedDir f;
  put(f.dir.path(), "releases.json", "[" + manifest("1.1.0", "a.run", R"(,"notes":"from releases","build":"b7")") + "]");
  // The same version stands in both files, and the entry from releases.json must win. The three
  // leading bytes are a UTF-8 byte order mark, which the reader has to accept: in the loop below
  // this file is the only source of the offer.
  put(f.dir.path(), "latest.json", "\xEF\xBB\xBF" + manifest("1.1.0", "a.run", R"(,"notes":"from latest")"));
  auto fetched = fetch_update_releases(f.config);
  ASSERT_TRUE(fetched) << fetched.error();
  ASSERT_EQ(fetched->releases.size(), 1U);
  EXPECT_EQ(fetched->releases[0].notes, "from releases");
  EXPECT_EQ(fetched->releases[0].build, "b7");

  for (const char* broken : {"{\"versions\":[]}", "not json", ""}) {
    put(f.dir.path(), "releases.json", broken);
    auto listed = list_updates(f.config, f.running);
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(versions_of(*listed), (std::vector<std::string>{"1.1.0"})) << broken;
  }
  std::filesystem::remove(f.dir / "releases.json");
  EXPECT_EQ(list_updates(f.config, f.running)->size(), 1U);
}

TEST(UpdateReleases, LatestJsonFaultsAreTheCommandsErrors) {
  LocalFeedDir f;
  // A syntax error is reported after the bare file name, with the position where the text ended.
  // Valid JSON that yields no release gives the general text instead, whether the version or the
  // signature is at fault.
  const std::pair<std::string, std::string> rows[] = {
      {"{", "latest.json: EOF while parsing an object at line 1 column 1"},
      {manifest("1.2", "a.run"), std::string(kNoPackageText)},
      {R"({"version":"1.2.0","platforms":{"linux-x86_64":{"url":"a.run"}}})", std::string(kNoPackageText)},
  };
  for (const auto& [text, error] : rows) {
    put(f.dir.path(), "latest.json", text);
    EXPECT_EQ(list_updates(f.config, f.running).error(), error) << text;
    EXPECT_EQ(check_update(f.config, f.running).error(), error) << text;
  }
  std::filesystem::remove(f.dir / "latest.json");
  // A file that cannot be read is named by its full path.
  EXPECT_EQ(list_updates(f.config, f.running).error(), (f.dir / "latest.json").string() + ": " + std::strerror(ENOENT));
}

TEST(UpdateReleases, AnUnconfiguredChannelHasNoUpdatesAndNoList) {
  LocalFeedDir f;
  f.config.channel = "developer";
  // stable_feed still holds a usable folder, so these results also show that a blank developer
  // feed does not fall back to it.
  f.config.dev_feed = "  ";
  // With no feed set, the check quietly finds nothing while the list reports an error. A feed that
  // is set but refused, like the http one below, is an error for both.
  EXPECT_EQ(check_update(f.config, f.running).value(), std::nullopt);
  EXPECT_EQ(list_updates(f.config, f.running).error(), kNoFeedText);
  f.config.dev_feed = "http://u.example/feed";
  EXPECT_EQ(check_update(f.config, f.running).error(), kFeedNeedsHttpsText);
  EXPECT_EQ(list_updates(f.config, f.running).error(), kFeedNeedsHttpsText);
}

TEST(UpdateReleases, AnOfferCarriesItsFieldsInOrder) {
  LocalFeedDir f;
  f.running.can_install = true;
  // The leading v is dropped and the beta part kept. 1.2.0-beta.1 still ranks above 1.0.9, so the
  // offer is no downgrade.
  put(f.dir.path(), "latest.json", manifest("v1.2.0-beta.1", "a.run", R"(,"notes":"n","pub_date":"2026-12-01")"));
  auto offers = list_updates(f.config, f.running);
  ASSERT_TRUE(offers) << offers.error();
  ASSERT_EQ(offers->size(), 1U);
  // Comparing the written text pins the names and order of the fields as well as their values; the
  // absent build appears as null.
  EXPECT_EQ(json::write_text(offers->front()).value(),
            R"({"version":"1.2.0-beta.1","current":"1.0.9","notes":"n","canInstall":true,"channel":"stable",)"
            R"("build":null,"date":"2026-12-01","downgrade":false})");
}

}  // namespace
}  // namespace nuvex::app::update
