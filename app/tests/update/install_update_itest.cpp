#include "app/update/install_update.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/tests/commands/support/core_app.hpp"
#include "app/tests/commands/support/items.hpp"
#include "app/update/detail/built_in_key.hpp"
#include "app/update/update_config.hpp"
#include "app/update/update_messages.hpp"
#include "app/update/update_paths.hpp"
#include "app/update/update_signature.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "support/feed_tree.hpp"
#include "support/minisign_keys.hpp"
#include "testing/http_server/scripted_server.hpp"
#include "testing/tls/test_ca.hpp"

namespace nuvex::app::update {
namespace {

using commands::testing::CoreApp;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::text_or_empty;
using nuvex::testing::fixtures::write_text_file;
using testing::MinisignKeys;

constexpr const char* kPackageText = "#!/bin/sh\nexit 0\n";

std::string manifest_signed(const std::string& version, const std::string& file, const std::string& signature) {
  return R"({"version":")" + version + R"(","platforms":{"linux-x86_64":{"url":"https://d.example/)" + file +
         R"(","signature":")" + signature + R"("}}})";
}

// A Core, a folder feed of 1.0.8, 1.0.9 and 1.1.0 signed with a key of the test's own (trusted
// while the harness lives), and a host that records what the install asks of the program.
struct Harness {
  CoreApp c = CoreApp::make();
  MinisignKeys keys = MinisignKeys::make().value();
  TempDir feed = TempDir::create("feed").value();
  RecordingInstallHost host;
  std::vector<std::filesystem::path> started;
  std::function<void(const std::filesystem::path&)> after_write;
  FeedReadOptions read;

  Harness() {
    set_test_update_key(keys.public_key());
    std::string releases = "[";
    for (const char* version : {"1.0.8", "1.0.9", "1.1.0"}) {
      const std::string file = std::string("vandu-") + version + "-linux-x86_64.run";
      testing::put(feed.path(), file, kPackageText);
      if (releases.size() > 1) releases += ",";
      releases += manifest_signed(version, file, keys.sign(feed / file));
    }
    testing::put(feed.path(), "releases.json", releases + "]");
    testing::put(feed.path(), "latest.json", manifest_signed("1.1.0", "vandu-1.1.0-linux-x86_64.run",
                                                            keys.sign(feed / "vandu-1.1.0-linux-x86_64.run")));
    UpdateConfig config;
    config.stable_feed = feed.path().string();
    save_update_config(config_file(), config);
  }
  ~Harness() { set_test_update_key(std::string(detail::built_in_update_key())); }

  std::filesystem::path config_file() const { return update_config_path(c.core->data_dir()); }
  UpdateConfig config() const { return load_update_config(config_file()); }
  std::filesystem::path package(const std::string& version) const {
    return updates_folder(c.core->data_dir()) / ("vandu-" + version + "-linux-x86_64.run");
  }

  std::expected<void, std::string> install(const std::optional<std::string>& version, bool can_install = true) {
    InstallSite site;
    site.core = c.core.get();
    site.running = RunningBuild{"1.0.9", can_install};
    site.host = &host;
    site.after_write = after_write;
    site.read = read;
    site.start_package = [this](const std::filesystem::path& package) {
      started.push_back(package);
      return start_update_package(package);
    };
    return install_update(site, version);
  }
  std::string error_of(const std::optional<std::string>& version, bool can_install = true) {
    auto done = install(version, can_install);
    return done ? std::string("(installed)") : done.error();
  }
};

TEST(InstallUpdate, RefusalsRecordNothing) {
  Harness h;
  const std::string stored = text_or_empty(h.config_file());
  EXPECT_EQ(h.error_of(std::nullopt, false), kSetupUpdatesText);
  EXPECT_EQ(h.error_of("v1.1.0"), kNotInFeedText);
  EXPECT_EQ(h.error_of("1.2.0"), kNotInFeedText);
  // A running job blocks (its launch under way counts); an item only queued does not.
  const std::string id = commands::testing::add_idle_item(*h.c.core, "a.bin", h.c.dir / "downloads");
  ASSERT_TRUE(h.c.core->reserve_job(id));
  EXPECT_EQ(h.error_of(std::nullopt), "ACTIVE_DOWNLOADS:1");
  EXPECT_EQ(text_or_empty(h.config_file()), stored);
  EXPECT_TRUE(h.started.empty());
  EXPECT_FALSE(h.host.quitting());
}

TEST(InstallUpdate, NothingNewerIsUpToDate) {
  Harness h;
  testing::put(h.feed.path(), "latest.json",
               manifest_signed("1.0.9", "vandu-1.0.9-linux-x86_64.run", h.keys.sign(h.feed / "vandu-1.0.9-linux-x86_64.run")));
  testing::put(h.feed.path(), "releases.json", "[]");
  EXPECT_EQ(h.error_of(std::nullopt), "Vandu is up to date.");
}

TEST(InstallUpdate, ABadSignatureIsRejectedAndRecorded) {
  Harness h;
  testing::put(h.feed.path(), "vandu-1.1.0-linux-x86_64.run", "#!/bin/sh\nrm -rf ~\n");
  EXPECT_EQ(h.error_of(std::nullopt), kSignatureInvalidText);
  const UpdateConfig config = h.config();
  EXPECT_FALSE(std::filesystem::exists(h.package("1.1.0")));
  ASSERT_EQ(config.history.size(), 1U);
  EXPECT_EQ(*config.history[0].find("outcome")->as_string(), "rejected");
  EXPECT_EQ(*config.history[0].find("detail")->as_string(), kSignatureInvalidText);
  EXPECT_EQ(config.last_error, std::string(kSignatureInvalidText));
  EXPECT_TRUE(config.pending.is_null());
}

TEST(InstallUpdate, APackageChangedOnDiskIsNeitherRecordedNorStarted) {
  Harness h;
  const std::string stored = text_or_empty(h.config_file());
  h.after_write = [](const std::filesystem::path& package) {
    std::string bytes = text_or_empty(package);
    bytes[12] ^= 1;
    ASSERT_TRUE(write_text_file(package, bytes));
  };
  EXPECT_EQ(h.error_of(std::nullopt), kSignatureInvalidText);
  EXPECT_EQ(text_or_empty(h.config_file()), stored);
  EXPECT_TRUE(h.started.empty());
  EXPECT_EQ(h.host.exit_code(), -1);
}

TEST(InstallUpdate, APackageThatCannotStartIsRecordedAndTheProgramRestarts) {
  Harness h;
  // Signed, but no program the system can run.
  testing::put(h.feed.path(), "vandu-1.1.0-linux-x86_64.run", std::string("\x01\x02not a program", 15));
  testing::put(h.feed.path(), "latest.json", manifest_signed("1.1.0", "vandu-1.1.0-linux-x86_64.run",
                                                            h.keys.sign(h.feed / "vandu-1.1.0-linux-x86_64.run")));
  testing::put(h.feed.path(), "releases.json", "[]");
  const std::string message = std::string(kNotStartedPrefix) + "Exec format error";
  EXPECT_EQ(h.error_of(std::nullopt), message);
  const UpdateConfig config = h.config();
  EXPECT_TRUE(config.pending.is_null());
  EXPECT_EQ(config.last_error, message);
  ASSERT_EQ(config.history.size(), 2U);
  EXPECT_EQ(*config.history[0].find("outcome")->as_string(), "installing");
  EXPECT_EQ(*config.history[1].find("outcome")->as_string(), "failed");
  EXPECT_EQ(*config.history[1].find("detail")->as_string(), message);
  EXPECT_EQ(h.host.restarts(), 1);
  EXPECT_FALSE(h.host.quitting());
  EXPECT_EQ(h.host.exit_code(), -1);
}

TEST(InstallUpdate, ASignedPackageIsSavedRecordedAndStarted) {
  Harness h;
  // A queued item that stays queued: one download at a time, and the one place taken by an item
  // in the trash still marked downloading (no job, so nothing blocks the install). The queued
  // one is handed over as waiting, the trashed one not at all.
  ASSERT_TRUE(h.c.core->update_settings(json::Value(json::Object{
      {"downloads", json::Value(json::Object{{"maxSimultaneous", json::Value(1)}})}})));
  const std::string idle = commands::testing::add_idle_item(*h.c.core, "b.bin", h.c.dir / "downloads");
  core::store::DownloadItem trashed = h.c.core->item(idle).value();
  trashed.id = "trashed-one";
  trashed.trashed = true;
  trashed.status = core::store::DownloadStatus::downloading;
  core::store::DownloadItem queued = h.c.core->item(idle).value();
  queued.id = "queued-one";
  queued.queue_id.reset();
  queued.status = core::store::DownloadStatus::queued;
  ASSERT_TRUE(h.c.core->insert_new_items({trashed, queued}));

  ASSERT_EQ(h.error_of(std::nullopt), "(installed)");
  const UpdateConfig config = h.config();
  const json::Value& pending = config.pending;
  ASSERT_TRUE(pending.is_object());
  EXPECT_EQ(*pending.find("from")->as_string(), "1.0.9");
  EXPECT_EQ(*pending.find("to")->as_string(), "1.1.0");
  EXPECT_EQ(*pending.find("channel")->as_string(), "stable");
  EXPECT_FALSE(pending.find("at")->as_string()->empty());
  EXPECT_EQ(*pending.find("file")->as_string(), h.package("1.1.0").string());
  ASSERT_EQ(config.history.size(), 1U);
  EXPECT_EQ(*config.history[0].find("outcome")->as_string(), "installing");
  EXPECT_EQ(*config.history[0].find("from")->as_string(), "1.0.9");
  EXPECT_EQ(text_or_empty(h.package("1.1.0")), kPackageText);
  EXPECT_EQ(std::filesystem::status(h.package("1.1.0")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_EQ(text_or_empty(h.c.core->data_dir() / "resume-after-restart.json"), R"([["queued-one",true]])");
  const auto progress = h.host.progress_events();
  ASSERT_FALSE(progress.empty());
  const std::uint64_t size = std::string_view(kPackageText).size();
  EXPECT_EQ(progress.back().first, size);
  EXPECT_EQ(progress.back().second, size);
  EXPECT_EQ(h.started, std::vector<std::filesystem::path>{h.package("1.1.0")});
  EXPECT_EQ(h.host.exit_code(), 0);
  EXPECT_TRUE(h.host.quitting());
}

TEST(InstallUpdate, AnOlderVersionNamedExactlyInstalls) {
  Harness h;
  ASSERT_EQ(h.error_of("1.0.8"), "(installed)");
  EXPECT_EQ(*h.config().pending.find("to")->as_string(), "1.0.8");
  EXPECT_EQ(h.started, std::vector<std::filesystem::path>{h.package("1.0.8")});
}

// The same feed over HTTPS: a package address that leaves HTTPS is refused, nothing recorded; a
// package fetched whole is told as it comes, with the length the server announced.
TEST(InstallUpdate, ARemotePackageStaysOnHttpsAndItsProgressIsTold) {
  using nuvex::testing::http_server::Content;
  using nuvex::testing::http_server::Reply;
  using nuvex::testing::http_server::ScriptedServer;
  auto ca = nuvex::testing::tls::TestCa::shared();
  ASSERT_TRUE(ca) << ca.error();
  auto started = ScriptedServer::start({.tls = *ca});
  ASSERT_TRUE(started) << started.error();
  ScriptedServer& server = **started;
  Harness h;
  h.read.ca_file = (*ca)->ca_cert_path();
  const std::string file = "vandu-1.1.0-linux-x86_64.run";
  const std::string manifest = manifest_signed("1.1.0", file, h.keys.sign(h.feed / file));
  server.serve("/plain/latest.json", Content::of(manifest));
  server.script("/plain/" + file, {}, Reply::redirect_to("http://127.0.0.1:" + std::to_string(server.port()) + "/x"));
  server.serve("/feed/latest.json", Content::of(manifest));
  server.serve("/feed/" + file, Content::of(kPackageText));

  UpdateConfig config = h.config();
  config.stable_feed = server.url("/plain/");
  save_update_config(h.config_file(), config);
  const std::string stored = text_or_empty(h.config_file());
  EXPECT_EQ(h.error_of(std::nullopt), std::string(kDownloadFailedPrefix) + std::string(kDownloadNeedsHttpsText));
  EXPECT_EQ(text_or_empty(h.config_file()), stored);
  EXPECT_TRUE(server.requests_for("/x").empty());

  config.stable_feed = server.url("/feed/");
  save_update_config(h.config_file(), config);
  ASSERT_EQ(h.error_of(std::nullopt), "(installed)");
  const std::uint64_t size = std::string_view(kPackageText).size();
  const auto progress = h.host.progress_events();
  ASSERT_EQ(progress.size(), 2U) << "one chunk, then the install's own";
  EXPECT_EQ(progress[0], std::make_pair(size, std::optional<std::uint64_t>(size)));
  EXPECT_EQ(progress[1], progress[0]);
}

}  // namespace
}  // namespace nuvex::app::update
