/*
 * Downloads files of known content from a local nginx and compares their SHA-256 digests with
 * those of the sources. Each test writes its files into the served folder, starts the server,
 * subscribes to the Core's events and only then makes the calls that add downloads. That order
 * matters, because a completion announced before the subscription would be missed and the wait
 * would run to its deadline. The files on disk are read only after the wait has succeeded.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/text/byte_units.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

// The add paths end to end: the pages' calls through the dispatcher, a real Core, files from nginx.
namespace nuvex::app::commands {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
using core::manager::core::CoreEvent;
using core::store::DownloadStatus;
using nuvex::testing::launchers::Nginx;
using testing::call;
using testing::CoreApp;
using testing::json_of;
// A reply that does not parse is recorded as a failure and replaced by a default value, so the
// test goes on to its own checks.
json::Value value_of(const Reply& reply) {
  auto parsed = json::parse(json_of(reply));
  if (!parsed) ADD_FAILURE() << json_of(reply);
  return parsed ? *parsed : json::Value();
}

// A missing key, a null and a value of another type all give "(none)", so a comparison fails with
// readable text instead of following a null pointer.
std::string text_at(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  return v && v->as_string() ? *v->as_string() : "(none)";
}

// Receives events until `count` items have completed (true), one failed or 60 s have passed.
bool wait_completed(concurrency::BroadcastReceiver<CoreEvent>& events, std::size_t count) {
  const concurrency::Clock& clock = concurrency::steady_clock();
  // Set once before the loop, so the 60 s cover all the items together and do not start again with
  // each event.
  const auto deadline = clock.now() + std::chrono::seconds(60);
  std::size_t done = 0;
  while (done < count) {
    auto event = events.recv_until(clock, deadline);
    if (!event) return false;
    // Ends the wait at once, since a failed item would otherwise hold the test until the deadline.
    if (std::holds_alternative<core::manager::core::event::Failed>(*event)) {
      ADD_FAILURE() << "a download failed";
      return false;
    }
    // Adds 1 for a completion and 0 for any other event. Items are not told apart, so `count` must
    // match the downloads started since the subscription.
    done += std::holds_alternative<core::manager::core::event::Completed>(*event);
  }
  return true;
}

// The order of the members matters: `into` is built from the folder of `c`, so it must come after
// it.
struct Served {
  fixtures::TempDir root = *fixtures::TempDir::create("add-nginx");
  CoreApp c = CoreApp::make();
  // Only a path; nothing here creates the folder.
  fs::path into = c.dir.path() / "into";

  fixtures::ContentFile file(const std::string& name, std::uint64_t size, std::uint64_t seed) {
    auto made = fixtures::write_content_file(root.path() / name, size, seed);
    // Ends the test with the reason, as it could check nothing without its source file.
    if (!made) throw std::runtime_error(made.error());
    return *made;
  }
  std::string digest_of(const fs::path& path) {
    auto d = fixtures::sha256_file_hex(path);
    // On failure the error text is returned. It cannot equal a digest, so the comparison fails and
    // shows the reason.
    return d ? *d : d.error();
  }
};

TEST(AddCommandsAgainstNginx, AddUrlThenConfirmDownloadsTheFile) {
  Served s;
  auto file = s.file("report.pdf", 2 * MiB + 5, 3);
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = s.root.path(), .tls = false}));
  auto events = s.c.core->subscribe();

  // The address is sent with two spaces before it and a JSON line break after it. The item's url
  // below must come back without them.
  json::Value capture = value_of(call(s.c.app, "add_url", "{\"args\":{\"url\":\"  " + nginx.url("/report.pdf") + "\\n\"}}"));
  const std::string id = text_at(capture, "id");
  // The path is put into the JSON as it is, so it must hold no quote or backslash.
  json::Value item = value_of(call(s.c.app, "confirm_capture",
                                   "{\"decision\":{\"id\":\"" + id + "\",\"saveDir\":\"" + s.into.string() +
                                       "\",\"mode\":{\"type\":\"now\"}}}"));
  EXPECT_EQ(text_at(item, "url"), nginx.url("/report.pdf"));
  EXPECT_EQ(text_at(item, "fileName"), "report.pdf");
  EXPECT_EQ(text_at(item, "saveDir"), s.into.string());
  ASSERT_TRUE(wait_completed(events, 1));
  EXPECT_EQ(s.c.core->item(text_at(item, "id"))->status, DownloadStatus::completed);
  EXPECT_EQ(s.digest_of(s.into / "report.pdf"), file.sha256);
}

TEST(AddCommandsAgainstNginx, ABatchFromTextWithBothLinksPickedDownloadsBoth) {
  Served s;
  // The sizes differ by one byte, so files saved under each other's names would not pass the
  // digest checks.
  std::vector<fixtures::ContentFile> files{s.file("one.bin", MiB + 1, 7), s.file("two.bin", MiB + 2, 8)};
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = s.root.path(), .tls = false}));
  auto events = s.c.core->subscribe();

  const std::string one = nginx.url("/one.bin");
  const std::string two = nginx.url("/two.bin");
  json::Value batch = value_of(call(s.c.app, "batch_from_text", "{\"text\":\"get " + one + "\\nand " + two + "\"}"));
  // No mode is given and `names` is empty, yet both downloads must start and keep the names from
  // their addresses.
  const std::string decision = "{\"decision\":{\"id\":\"" + text_at(batch, "id") + "\",\"urls\":[\"" + one + "\",\"" + two +
                               "\"],\"saveDir\":\"" + s.into.string() + "\",\"names\":{}}}";
  EXPECT_EQ(json_of(call(s.c.app, "confirm_batch", decision)), "2");
  ASSERT_TRUE(wait_completed(events, 2));
  EXPECT_EQ(s.digest_of(s.into / "one.bin"), files[0].sha256);
  EXPECT_EQ(s.digest_of(s.into / "two.bin"), files[1].sha256);
}

TEST(AddCommandsAgainstNginx, ADirectMp4StreamIsAddedAndCompletes) {
  Served s;
  auto file = s.file("clip.mp4", MiB + 3, 9);
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = s.root.path(), .tls = false}));
  auto events = s.c.core->subscribe();

  json::Value item = value_of(call(s.c.app, "add_stream",
                                   "{\"args\":{\"stream\":{\"url\":\"" + nginx.url("/clip.mp4") +
                                       "\",\"kind\":\"video\",\"mime\":\"video/mp4\"}}}"));
  EXPECT_EQ(text_at(item, "fileName"), "clip.mp4");
  const std::string id = text_at(item, "id");
  ASSERT_TRUE(wait_completed(events, 1));
  // Read again after completion, because no folder was given in the call: the stored item tells
  // where the file went.
  auto done = s.c.core->item(id);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->status, DownloadStatus::completed);
  EXPECT_EQ(s.digest_of(done->save_dir / done->file_name), file.sha256);
}

}  // namespace
}  // namespace nuvex::app::commands
