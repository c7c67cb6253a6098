/*
 * Runs the separately built harness program as a child process, feeds it commands on standard
 * input and checks its exit code and the JSON lines it prints. Replies begin with a "reply" key
 * and events with a "type" key, which is how the tests tell them apart. Each run gets its state,
 * data and download folders inside a fresh temporary folder, so no test sees another's items.
 * Downloads come from a local nginx, started before the command text is built because its address
 * goes into it. A test skips itself when the harness binary is absent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"

#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;

// The build must define VANDU_BINARY_DIR as a string literal; the path is fixed when the tests are
// compiled, and each test checks that it exists.
const fs::path kHarness = fs::path(VANDU_BINARY_DIR) / "tools" / "vandu-core-harness" / "vandu-core-harness";

// Makes one shell word of a path, even with spaces in it: /tmp/a b becomes '/tmp/a b'. Nothing is
// escaped, so the text must hold no single quote.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The harness adds an address, starts it by "-" and waits for its completion.
TEST(CoreHarness, AddStartAndWaitForCompletion) {
  if (!fs::exists(kHarness)) GTEST_SKIP() << "vandu-core-harness is not built: " << kHarness;
  auto root = fixtures::TempDir::create("harness-root");
  ASSERT_TRUE(root);
  auto file = fixtures::write_content_file(root->path() / "file.bin", 8 * 1024 * 1024, 5);
  ASSERT_TRUE(file);
  NUVEX_LAUNCH_OR_SKIP(nginx, nuvex::testing::launchers::Nginx::start({.root = root->path()}));
  auto work = fixtures::TempDir::create("harness-work");
  ASSERT_TRUE(work);
  // The doubled backslash leaves \n in the shell text, and the shell's printf turns it into a line
  // break. The commands are printf's format string, so a percent sign in them would be read as a
  // directive. XDG_STATE_HOME stands after the pipe and so applies to the harness alone.
  const std::string script = "printf 'add " + nginx.url("/file.bin") +
                             "\\nstart_items -\\nwait_for completed 60\\nitem -\\nquit\\n' | XDG_STATE_HOME=" +
                             quoted((work->path() / "state").string()) + " " + quoted(kHarness.string()) +
                             " --data-dir " + quoted((work->path() / "data").string()) + " --download-dir " +
                             quoted((work->path() / "dl").string());
  auto ran = nuvex::testing::launchers::run_command({"/bin/sh", "-c", script}, std::chrono::seconds(90));
  ASSERT_TRUE(ran) << ran.error();
  // The exit status of a pipeline is that of its last command, here the harness and not printf.
  EXPECT_EQ(ran->exit_code, 0) << ran->err;
  EXPECT_NE(ran->out.find(R"({"reply":"add","ok":true)"), std::string::npos) << ran->out;
  EXPECT_NE(ran->out.find(R"({"reply":"wait_for","ok":true)"), std::string::npos) << ran->out;
  EXPECT_NE(ran->out.find(R"("status":"completed")"), std::string::npos) << ran->out;
  bool found = false;
  // Searches the whole tree, so the test does not depend on which subfolder the item was saved in;
  // the size must match too, so a partial file does not count.
  for (const auto& entry : fs::recursive_directory_iterator(work->path() / "dl")) {
    if (entry.path().filename() == "file.bin") found = fs::file_size(entry.path()) == file->size;
  }
  EXPECT_TRUE(found);
}

// A three-line list file: the reply is 3, then one itemsAdded with three idle items.
TEST(CoreHarness, ImportListOfThreeLines) {
  if (!fs::exists(kHarness)) GTEST_SKIP() << "vandu-core-harness is not built: " << kHarness;
  auto work = fixtures::TempDir::create("harness-import");
  ASSERT_TRUE(work);
  ASSERT_TRUE(fixtures::write_text_file(work->path() / "list.txt",
                                        "https://example.test/a.zip\nhttps://example.test/b.zip\nftp://example.test/c.iso\n"));
  // The commands go through a file and a redirect here, so their line breaks are real ones and
  // need no printf.
  ASSERT_TRUE(fixtures::write_text_file(work->path() / "input", "import_list " + (work->path() / "list.txt").string() +
                                                                    "\nwait_for itemsAdded 10\nquit\n"));
  const std::string script = "XDG_STATE_HOME=" + quoted((work->path() / "state").string()) + " " +
                             quoted(kHarness.string()) + " --data-dir " + quoted((work->path() / "data").string()) +
                             " --download-dir " + quoted((work->path() / "dl").string()) + " < " +
                             quoted((work->path() / "input").string());
  auto ran = nuvex::testing::launchers::run_command({"/bin/sh", "-c", script}, std::chrono::seconds(60));
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->exit_code, 0) << ran->err;
  EXPECT_NE(ran->out.find(R"({"reply":"import_list","ok":true,"result":3})"), std::string::npos) << ran->out;
  std::size_t added_events = 0;
  std::istringstream lines(ran->out);
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 matches only at the start of the line, so replies and other events are
    // passed over before any parsing.
    if (line.rfind(R"({"type":"itemsAdded")", 0) != 0) continue;
    ++added_events;
    auto value = json::parse(line);
    ASSERT_TRUE(value);
    const auto* items = value->find("payload")->as_array();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 3U);
    for (const auto& item : *items) EXPECT_EQ(*item.find("status")->as_string(), "idle");
  }
  // One event for the whole list: three events of one item each would fail here, and at the size
  // check above.
  EXPECT_EQ(added_events, 1U) << ran->out;
}

// The editing commands: a patch with a key given twice is refused whole, a rename is replied with
// the item, and a move gives the two counts.
TEST(CoreHarness, UpdateItemAndMoveToFolder) {
  if (!fs::exists(kHarness)) GTEST_SKIP() << "vandu-core-harness is not built: " << kHarness;
  auto work = fixtures::TempDir::create("harness-edit");
  ASSERT_TRUE(work);
  const fs::path moved = work->path() / "moved";
  // The item is added but never started, so the edits work on an idle item and nothing needs to
  // answer at its address.
  ASSERT_TRUE(fixtures::write_text_file(work->path() / "input",
                                        "add http://127.0.0.1:9/f.bin\n"
                                        "update_item - {\"fileName\":\"a.bin\",\"fileName\":\"b.bin\"}\n"
                                        "update_item - {\"fileName\":\"r:n.bin\"}\n"
                                        "move_to_folder " + moved.string() + " - nonesuch\n"
                                        "quit\n"));
  const std::string script = "XDG_STATE_HOME=" + quoted((work->path() / "state").string()) + " " +
                             quoted(kHarness.string()) + " --data-dir " + quoted((work->path() / "data").string()) +
                             " --download-dir " + quoted((work->path() / "dl").string()) + " < " +
                             quoted((work->path() / "input").string());
  auto ran = nuvex::testing::launchers::run_command({"/bin/sh", "-c", script}, std::chrono::seconds(60));
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->exit_code, 0) << ran->err;
  // The expected text stops inside the error string, so whatever follows the field's name is left
  // open.
  EXPECT_NE(ran->out.find(R"({"reply":"update_item","ok":false,"error":"invalid patch: duplicate field `fileName`)"),
            std::string::npos)
      << ran->out;
  // The colon of the requested name r:n.bin comes back as an underscore: the reply shows the
  // cleaned name, not the text that was sent.
  EXPECT_NE(ran->out.find(R"("fileName":"r_n.bin")"), std::string::npos) << ran->out;
  // Two ids were given, the added item and one that does not exist, yet the counts add up to 1:
  // the unknown id is in neither and does not make the command fail.
  EXPECT_NE(ran->out.find(R"({"reply":"move_to_folder","ok":true,"result":[1,0]})"), std::string::npos) << ran->out;
}

// What the event lines of a harness run show of its items: the start order and the most items
// active at once, by their itemUpdated and progress events.
struct RunView {
  std::vector<std::string> started;  // ids, in the order they first became connecting
  // Taken from the itemUpdated events, apart from most_in_progress, so the two check the limit by
  // separate ways.
  std::size_t most_active = 0;
  std::size_t most_in_progress = 0;  // entries of one progress event
  std::size_t completed = 0;
};

// Replays the output line by line, keeping the latest status of each id and raising the maxima as
// it goes. Lines that are not JSON, or that lack a string "type" or a "payload", are skipped;
// replies drop out this way, as they are keyed by "reply". Empty output gives a view of zeros.
RunView view_of(const std::string& out) {
  RunView view;
  std::map<std::string, std::string> status;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    auto value = json::parse(line);
    if (!value) continue;
    const json::Value* type = value->find("type");
    const json::Value* payload = value->find("payload");
    if (type == nullptr || type->as_string() == nullptr || payload == nullptr) continue;
    if (*type->as_string() == "progress") {
      // The payload is counted whether it is an array of entries or an object keyed by entry; any
      // other kind counts as 0.
      std::size_t entries = 0;
      if (const auto* array = payload->as_array()) entries = array->size();
      if (const auto* object = payload->as_object()) entries = object->size();
      view.most_in_progress = std::max(view.most_in_progress, entries);
    }
    if (*type->as_string() == "completed") ++view.completed;
    if (*type->as_string() != "itemUpdated") continue;
    const json::Value* id = payload->find("id");
    const json::Value* now = payload->find("status");
    if (id == nullptr || now == nullptr || id->as_string() == nullptr || now->as_string() == nullptr) continue;
    // Only the first "connecting" of an id is recorded, so an item that connects again after a
    // retry keeps its one place in the order.
    if (*now->as_string() == "connecting" &&
        std::find(view.started.begin(), view.started.end(), *id->as_string()) == view.started.end()) {
      view.started.push_back(*id->as_string());
    }
    // The new status must be stored before the count below, or the item that has just become
    // active would be missed. Example: x connecting and y downloading count 2; when x completes
    // the count falls to 1 and most_active stays 2.
    status[*id->as_string()] = *now->as_string();
    const std::set<std::string> active{"connecting", "downloading", "retrying", "processing"};
    // The type is named because count_if gives a signed number and std::max needs both arguments
    // of one type.
    view.most_active = std::max<std::size_t>(
        view.most_active, std::count_if(status.begin(), status.end(), [&](const auto& s) { return active.contains(s.second); }));
  }
  return view;
}

// Five items in a queue of two places, started by start_queue: never more than two at once, all
// five complete, in position order.
TEST(CoreHarness, AQueueOfTwoPlacesRunsFiveItemsTwoAtATimeInPositionOrder) {
  if (!fs::exists(kHarness)) GTEST_SKIP() << "vandu-core-harness is not built: " << kHarness;
  auto root = fixtures::TempDir::create("harness-root");
  ASSERT_TRUE(root);
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(fixtures::write_content_file(root->path() / ("f" + std::to_string(i) + ".bin"), 1024 * 1024,
                                             static_cast<std::uint64_t>(i)));
  }
  // The limit makes the transfers last: 1 MiB at 524288 bytes a second is about 2 s on one
  // connection, long enough for two items to be seen active together.
  NUVEX_LAUNCH_OR_SKIP(nginx, nuvex::testing::launchers::Nginx::start({.root = root->path(), .limit_rate = 512 * 1024}));
  auto work = fixtures::TempDir::create("harness-work");
  ASSERT_TRUE(work);
  // In the raw literal \n stays as two characters, the same as the "\\n" of the pieces added
  // below; printf turns both into line breaks.
  std::string commands =
      R"(upsert_queue {"id":"q","name":"Two","maxConcurrent":2,"speedLimit":0,"position":1,"builtin":false,"running":false,"schedule":{}}\n)";
  for (int i = 1; i <= 5; ++i) commands += "add " + nginx.url("/slow/f" + std::to_string(i) + ".bin") + " q\\n";
  commands += "start_queue q\\n";
  // One wait for each of the five items, so that the closing commands come after the last
  // completion.
  for (int i = 1; i <= 5; ++i) commands += "wait_for completed 60\\n";
  commands += "bootstrap\\nquit\\n";
  const std::string script = "printf '" + commands + "' | XDG_STATE_HOME=" + quoted((work->path() / "state").string()) +
                             " " + quoted(kHarness.string()) + " --data-dir " + quoted((work->path() / "data").string()) +
                             " --download-dir " + quoted((work->path() / "dl").string());
  auto ran = nuvex::testing::launchers::run_command({"/bin/sh", "-c", script}, std::chrono::seconds(120));
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->exit_code, 0) << ran->err;
  // No command of the whole script may have been refused.
  EXPECT_EQ(ran->out.find(R"("ok":false)"), std::string::npos) << ran->out;
  const RunView view = view_of(ran->out);
  EXPECT_EQ(view.completed, 5U) << ran->out;
  // Equality checks both sides: 3 would break the limit, and 1 would mean the second place was
  // never used. The progress events are only held to the upper bound, as one may be sent while
  // fewer items are running.
  EXPECT_EQ(view.most_active, 2U) << ran->out;
  EXPECT_LE(view.most_in_progress, 2U) << ran->out;
  // The ids in the order they were added (their positions 1 .. 5).
  std::vector<std::string> added;
  std::istringstream lines(ran->out);
  for (std::string line; std::getline(lines, line);) {
    // Each add reply carries the new item, and replies come in the order of the commands, so this
    // collects the ids by position for the comparison with the start order.
    if (line.rfind(R"({"reply":"add","ok":true)", 0) != 0) continue;
    auto value = json::parse(line);
    ASSERT_TRUE(value);
    added.push_back(*value->find("result")->find("id")->as_string());
  }
  EXPECT_EQ(view.started, added) << ran->out;
}

// The harness's shutdown replies, ends the harness with 0 and leaves the database log empty.
TEST(CoreHarness, ShutdownRepliesExitsWithZeroAndEmptiesTheDatabaseLog) {
  if (!fs::exists(kHarness)) GTEST_SKIP() << "vandu-core-harness is not built: " << kHarness;
  auto work = fixtures::TempDir::create("harness-work");
  ASSERT_TRUE(work);
  const fs::path data = work->path() / "data";
  // A bootstrap follows the shutdown on purpose: if the harness still read commands, its reply
  // would show in the output.
  const std::string script = "printf 'shutdown\\nbootstrap\\n' | XDG_STATE_HOME=" + quoted((work->path() / "state").string()) +
                             " " + quoted(kHarness.string()) + " --data-dir " + quoted(data.string());
  auto ran = nuvex::testing::launchers::run_command({"/bin/sh", "-c", script}, std::chrono::seconds(60));
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->exit_code, 0) << ran->err;
  EXPECT_EQ(ran->out, "{\"reply\":\"shutdown\",\"ok\":true,\"result\":null}\n");  // nothing after it ran
  // Empty after the shutdown's checkpoint; SQLite removes it when the last connection closes.
  std::error_code ec;
  if (fs::exists(data / "nuvex.db-wal")) {
    // On an error file_size returns the largest value of its type, not 0, so a failed call fails
    // the check and prints its message.
    EXPECT_EQ(fs::file_size(data / "nuvex.db-wal", ec), 0U) << ec.message();
  }
  EXPECT_TRUE(fs::exists(data / "nuvex.db"));
}

// The schedule commands: the preview lists every queue (null where its schedule is off) and a
// cancel with no countdown waiting answers false.
TEST(CoreHarness, NextScheduleRunsAndCancelPostAction) {
  if (!fs::exists(kHarness)) GTEST_SKIP() << "vandu-core-harness is not built: " << kHarness;
  auto work = fixtures::TempDir::create("harness-work");
  ASSERT_TRUE(work);
  // The script has no quit: the harness also ends with 0 when its input runs out.
  const std::string script = "printf 'next_schedule_runs\\ncancel_post_action\\n' | XDG_STATE_HOME=" +
                             quoted((work->path() / "state").string()) + " " + quoted(kHarness.string()) +
                             " --data-dir " + quoted((work->path() / "data").string());
  auto ran = nuvex::testing::launchers::run_command({"/bin/sh", "-c", script}, std::chrono::seconds(60));
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->exit_code, 0) << ran->err;
  // The whole output is compared, so a further queue in a fresh data folder, or any event line,
  // would fail the test. The pair names the one queue, main, with null for its next run.
  EXPECT_EQ(ran->out,
            "{\"reply\":\"next_schedule_runs\",\"ok\":true,\"result\":[[\"main\",null]]}\n"
            "{\"reply\":\"cancel_post_action\",\"ok\":true,\"result\":false}\n");
}

// A slow download through the harness: every progress event carries one JobProgress of the item
// with its keys in order, the bytes never go down, and the details after the end hold the speed
// samples and no live progress.
TEST(CoreHarness, ProgressEventsOfASlowDownload) {
  if (!fs::exists(kHarness)) GTEST_SKIP() << "vandu-core-harness is not built: " << kHarness;
  auto root = fixtures::TempDir::create("harness-root");
  ASSERT_TRUE(root);
  auto file = fixtures::write_content_file(root->path() / "file.bin", 768 * 1024, 7);
  ASSERT_TRUE(file);
  // At 65536 bytes a second the 768 KiB take about 12 s on one connection, which leaves time for
  // the several progress events asked for below.
  NUVEX_LAUNCH_OR_SKIP(nginx, nuvex::testing::launchers::Nginx::start({.root = root->path(), .limit_rate = 64 * 1024,
                                                                        .tls = false}));
  auto work = fixtures::TempDir::create("harness-work");
  ASSERT_TRUE(work);
  const std::string script = "printf 'add " + nginx.url("/slow/file.bin") +
                             "\\nstart_items -\\nwait_for completed 60\\nitem_details -\\nrestore_items -\\nquit\\n' | "
                             "XDG_STATE_HOME=" + quoted((work->path() / "state").string()) + " " +
                             quoted(kHarness.string()) + " --data-dir " + quoted((work->path() / "data").string()) +
                             " --download-dir " + quoted((work->path() / "dl").string());
  auto ran = nuvex::testing::launchers::run_command({"/bin/sh", "-c", script}, std::chrono::seconds(90));
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->exit_code, 0) << ran->err;
  ASSERT_NE(ran->out.find(R"({"reply":"wait_for","ok":true)"), std::string::npos) << ran->out;

  // The pattern spells out the whole line from { to }, so an added, missing or reordered key
  // fails, as does a second entry. Group 1 is the status and group 2 the downloaded bytes, which
  // the loop below reads as m[2]; a new group placed before it would shift that number.
  const std::regex one_entry(
      R"re(^\{"type":"progress","payload":\[\{"id":"[^"]+","status":"(connecting|downloading|retrying|processing)",)re"
      R"re("downloaded":([0-9]+),"size":(null|[0-9]+),"speed":[0-9]+,"etaSecs":(null|[0-9]+),"connections":[0-9]+,)re"
      R"re("detail":(null|"[^"]*")\}\]\}$)re");
  std::istringstream lines(ran->out);
  std::vector<std::uint64_t> downloaded;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(R"({"type":"progress")", 0) != 0) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, one_entry)) << line;
    downloaded.push_back(std::stoull(m[2]));
  }
  // The order check below says little about one or two values, so at least three events are
  // required first.
  ASSERT_GE(downloaded.size(), 3U) << ran->out;
  // Equal neighbours are allowed, since no bytes need arrive between two events.
  for (std::size_t i = 1; i < downloaded.size(); ++i) EXPECT_LE(downloaded[i - 1], downloaded[i]) << i;
  EXPECT_GT(downloaded.back(), 0U);

  const auto details = ran->out.find(R"({"reply":"item_details","ok":true,"result":{"item":{)");
  ASSERT_NE(details, std::string::npos) << ran->out;
  // Cuts out just the reply's own line, so that the searches below cannot match text of another
  // reply or event.
  const std::string reply = ran->out.substr(details, ran->out.find('\n', details) - details);
  EXPECT_NE(reply.find(R"("progress":null,"speedHistory":[)"), std::string::npos) << reply;
  // The key was found above; this rules out that its list is empty.
  EXPECT_EQ(reply.find(R"("speedHistory":[])"), std::string::npos) << reply;
  EXPECT_NE(ran->out.find(R"({"reply":"restore_items","ok":true,"result":null})"), std::string::npos);
}

}  // namespace
}  // namespace nuvex::core::manager::core
