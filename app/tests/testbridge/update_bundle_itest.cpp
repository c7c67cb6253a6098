#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "app/update/minisign.hpp"
#include "app/update/unix_seconds.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "support/bridged_program.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

// The self-update end to end: an installed tree whose program is this build playing 1.0.9, a
// signed local feed offering a 1.1.0 package made by vandu-bundle, `install_update` over the test
// bridge; the package swaps the trees after the program has ended and starts the new one, whose
// start settles the update.
namespace nuvex::app::testbridge {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::eventually;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::text_or_empty;
using nuvex::testing::fixtures::write_text_file;
using testing::BridgeConnection;
using testing::read_all;
using testing::start_program;

constexpr const char* kPackageName = "vandu-1.1.0-linux-x86_64.run";

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1 </dev/null").c_str()) == 0; }
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

struct UpdateSite {
  TempDir dir = TempDir::create("update-bundle").value();
  fs::path root = dir / "install";
  fs::path feed = dir / "feed";

  // A tree whose `bin/vandu` runs a copy of this build as `version` (`--version` printing
  // `reported`), with the test's key; started with --background (as the package does) it serves
  // its bridge and writes its output to `restarted.out` and its id to `restarted.pid`.
  void make_tree(const fs::path& tree, const std::string& version, const std::string& reported) {
    fs::create_directories(tree / "bin");
    fs::create_directories(tree / "share" / "vandu");
    fs::copy_file(VANDU_PROGRAM, tree / "bin" / "vandu.bin", fs::copy_options::overwrite_existing);
    const std::string run_as = "\"$here/vandu.bin\" --app-version " + version + " --update-key " + quoted(dir / "key.pub");
    std::string wrapper = "#!/bin/sh\nhere=$(cd \"$(dirname \"$0\")\" && pwd)\n";
    wrapper += "case \"${1:-}\" in\n";
    wrapper += "  --version) exec \"$here/vandu.bin\" --app-version " + reported + " --version ;;\n";
    wrapper += "  --background) echo $$ >" + quoted(dir / "restarted.pid") + "; exec " + run_as +
               " --test-bridge=127.0.0.1:0 --pages " + quoted(VANDU_SOURCE_DIR "/app/tests/page") + " --background >" +
               quoted(dir / "restarted.out") + " 2>" + quoted(dir / "restarted.err") + " ;;\n";
    wrapper += "esac\nexec " + run_as + " \"$@\"\n";
    ASSERT_TRUE(write_text_file(tree / "bin" / "vandu", wrapper));
    fs::permissions(tree / "bin" / "vandu", fs::perms::owner_all);
  }

  // The feed's 1.1.0 package of `tree`, signed.
  void publish(const fs::path& tree) {
    fs::create_directories(feed);
    ASSERT_TRUE(run(std::string(VANDU_BUNDLE_TOOL) + " make " + quoted(tree) + " 1.1.0 " + quoted(feed / kPackageName)));
    ASSERT_TRUE(run("/usr/bin/minisign -S -s " + quoted(dir / "key.sec") + " -m " + quoted(feed / kPackageName) +
                    " -x " + quoted(dir / "package.minisig")));
    const std::string signature = update::encode_base64(text_or_empty(dir / "package.minisig"));
    ASSERT_TRUE(write_text_file(feed / "latest.json", R"({"version":"1.1.0","platforms":{"linux-x86_64":{"url":"https://d.example/)" +
                                                          std::string(kPackageName) + R"(","signature":")" + signature + R"("}}})"));
  }

  void set_up() {
    ::setenv("XZ_OPT", "-0", 1);  // the copies of this build pack in seconds
    ASSERT_TRUE(run("/usr/bin/minisign -G -W -f -p " + quoted(dir / "key.pub") + " -s " + quoted(dir / "key.sec")));
    make_tree(root, "1.0.9", "1.0.9");
    // The installed copy is a bundle's: it may update itself.
    ASSERT_TRUE(run(std::string(VANDU_BUNDLE_TOOL) + " mark " + quoted(root / "bin" / "vandu.bin")));
    fs::create_directories(dir / "data");
    ASSERT_TRUE(write_text_file(dir / "data" / "updates.json", R"({"stableFeed":")" + feed.string() + R"("})"));
  }

  json::Value updates() const { return json::parse(text_or_empty(dir / "data" / "updates.json")).value_or(json::Value()); }
  std::string last_outcome() const {
    const json::Value value = updates();
    const json::Value* history = value.is_object() ? value.find("history") : nullptr;
    if (!history || !history->as_array() || history->as_array()->empty()) return "";
    const json::Value* outcome = history->as_array()->back().find("outcome");
    return outcome && outcome->as_string() ? *outcome->as_string() : "";
  }
  // Starts the installed program, asks it over its bridge to install the newest release, and
  // waits for it to end (0: the package started).
  void install_over_bridge() {
    auto program = start_program(dir, root / "bin" / "vandu");
    ASSERT_TRUE(program.child && program.child->running()) << read_all(dir / "err");
    BridgeConnection page(program);
    page.send("install_update", R"({"version":null})");
    EXPECT_EQ(program.child->wait(std::chrono::seconds(60)), std::optional<int>(0)) << read_all(dir / "err");
  }
  // Whether a process still runs the package (its header in its own session).
  bool package_running() const {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      if (text_or_empty(entry.path() / "cmdline").find(kPackageName) != std::string::npos) return true;
    }
    return false;
  }
};

const char* skip_reason() {
  for (const char* tool : {"/usr/bin/minisign", "/usr/bin/xz", "/usr/bin/tar"}) {
    if (!fs::exists(tool)) return tool;
  }
  return nullptr;
}

TEST(UpdateBundle, TheNewTreeReplacesTheOldAndItsStartSettlesInstalled) {
  if (const char* missing = skip_reason()) GTEST_SKIP() << "needs " << missing;
  UpdateSite site;
  site.set_up();
  site.make_tree(site.dir / "tree-1.1.0", "1.1.0", "1.1.0");
  site.publish(site.dir / "tree-1.1.0");

  site.install_over_bridge();
  ASSERT_TRUE(eventually([&] { return site.last_outcome() == "installed"; }, std::chrono::seconds(90)))
      << text_or_empty(site.dir / "data" / "updates.json") << read_all(site.dir / "restarted.err");
  auto version = nuvex::testing::launchers::run_command({(site.root / "bin" / "vandu").string(), "--version"});
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->out, "1.1.0\n");
  EXPECT_FALSE(fs::exists(site.dir / "install.old"));
  EXPECT_FALSE(fs::exists(site.dir / "install.new"));
  EXPECT_FALSE(fs::exists(site.dir / "data" / "updates" / kPackageName)) << "settlement deletes the package";
  EXPECT_TRUE(site.updates().find("pending")->is_null());

  // The new program, started in its own session by the package, ends through its one exit.
  const pid_t restarted = std::stoi(text_or_empty(site.dir / "restarted.pid"));
  ASSERT_EQ(::kill(restarted, SIGTERM), 0);
  EXPECT_TRUE(eventually([&] { return ::kill(restarted, 0) != 0 || text_or_empty(fs::path("/proc") / std::to_string(restarted) / "stat").find(") Z") != std::string::npos; },
                         std::chrono::seconds(60)));
}

TEST(UpdateBundle, APayloadOfAnotherVersionLeavesTheTreeAndALateStartSettlesFailed) {
  if (const char* missing = skip_reason()) GTEST_SKIP() << "needs " << missing;
  UpdateSite site;
  site.set_up();
  site.make_tree(site.dir / "tree-wrong", "1.1.0", "9.9.9");
  site.publish(site.dir / "tree-wrong");

  site.install_over_bridge();
  EXPECT_TRUE(eventually([&] { return !site.package_running(); }, std::chrono::seconds(60)));
  EXPECT_FALSE(fs::exists(site.dir / "install.new"));
  EXPECT_FALSE(fs::exists(site.dir / "restarted.pid")) << "nothing was started";
  auto version = nuvex::testing::launchers::run_command({(site.root / "bin" / "vandu").string(), "--version"});
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->out, "1.0.9\n");
  EXPECT_EQ(site.last_outcome(), "installing");

  // The old program started again after the installer's three minutes: the update failed.
  json::Value config = site.updates();
  json::Object& pending = *config.as_object()->find("pending")->second.as_object();
  pending["at"] = json::Value(std::to_string(std::stoull(update::unix_seconds_text()) - 180));
  ASSERT_TRUE(write_text_file(site.dir / "data" / "updates.json", json::to_text(config)));
  fs::remove(site.dir / "out");
  auto again = start_program(site.dir, site.root / "bin" / "vandu");
  ASSERT_TRUE(again.child && again.child->running()) << read_all(site.dir / "err");
  EXPECT_EQ(site.last_outcome(), "failed");
  const json::Value settled = site.updates();
  EXPECT_EQ(*settled.find("lastError")->as_string(),
            "The installer didn't finish \u2014 Vandu 1.0.9 is still installed and working.");
  EXPECT_EQ(again.child->stop(), 0);
}

// A signed package the system cannot run: the program records the failure, gives its bus name
// up and starts again in its own place (the same process, a new bridge), where the next launch
// would find it.
TEST(UpdateBundle, APackageThatCannotStartRestartsTheProgram) {
  if (const char* missing = skip_reason()) GTEST_SKIP() << "needs " << missing;
  UpdateSite site;
  site.set_up();
  fs::create_directories(site.feed);
  ASSERT_TRUE(write_text_file(site.feed / kPackageName, std::string("\x01\x02 not a program", 17)));
  ASSERT_TRUE(run("/usr/bin/minisign -S -s " + quoted(site.dir / "key.sec") + " -m " + quoted(site.feed / kPackageName) +
                  " -x " + quoted(site.dir / "package.minisig")));
  ASSERT_TRUE(write_text_file(site.feed / "latest.json",
                              R"({"version":"1.1.0","platforms":{"linux-x86_64":{"url":")" + std::string(kPackageName) +
                                  R"(","signature":")" + update::encode_base64(text_or_empty(site.dir / "package.minisig")) +
                                  R"("}}})"));
  auto program = start_program(site.dir, site.root / "bin" / "vandu");
  ASSERT_TRUE(program.child && program.child->running()) << read_all(site.dir / "err");
  {
    BridgeConnection page(program);
    page.send("install_update", R"({"version":null})");
    // The restarted image announces its own bridge on the same output.
    ASSERT_TRUE(eventually([&] {
      const std::string out = read_all(site.dir / "out");
      return std::count(out.begin(), out.end(), '\n') >= 2 || !program.child->running();
    }, std::chrono::seconds(90))) << read_all(site.dir / "err");
  }
  ASSERT_TRUE(program.child->running()) << read_all(site.dir / "err");
  EXPECT_EQ(site.last_outcome(), "failed");
  const json::Value config = site.updates();
  EXPECT_TRUE(config.find("pending")->is_null());
  EXPECT_EQ(*config.find("lastError")->as_string(), "Could not start the installer: Exec format error");
  // The restarted program answers on its new bridge and ends through its one exit.
  std::string out = read_all(site.dir / "out");
  std::istringstream lines(out.substr(out.find('\n') + 1));
  std::string word, token_word;
  testing::BridgedProgram again;
  lines >> word >> again.url >> token_word >> again.token;
  ASSERT_EQ(word, "test-bridge") << out;
  {
    BridgeConnection page(again);
    EXPECT_NE(page.call("update_config").find(R"("lastError":"Could not start the installer)"), std::string::npos);
  }
  EXPECT_EQ(program.child->stop(), 0);
}

}  // namespace
}  // namespace nuvex::app::testbridge
