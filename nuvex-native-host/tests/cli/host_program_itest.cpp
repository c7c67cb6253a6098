/*
 * Runs the built host program as a child process and checks what a browser or a shell would see:
 * reply frames, standard error, exit code and the log file. The fixture gives each test its own
 * temporary folder, and the environment points the home and data folders into it. A test first
 * puts manifests or an ipc.json record there if it needs them, then starts the host, feeds it
 * frames and compares the replies. Most go through a helper that runs the host to its end; two
 * drive the process step by step because the timing of reads and writes matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "nuvex-native-host/registration/extension_ids.hpp"
#include "support/held_endpoint.hpp"
#include "support/host_process.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"

namespace nuvex::native_host {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::read_text_file;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;

// The status stays -1 until the process has been waited for, so it cannot pass for one of the exit
// codes 0, 1 or 2 expected here.
struct HostRun {
  std::string out;
  std::string err;
  int status = -1;
};

using testing_support::frame;
using testing_support::frames_in;
using testing_support::HostProcess;

class HostProgram : public ::testing::Test {
 protected:
  // The program path names a file that is not created, so a request that tries to launch the
  // application cannot start a real one. Entries of a test come after the common ones.
  std::vector<std::string> environment(std::vector<std::string> extra_env = {}) const {
    std::vector<std::string> env{"PATH=/usr/bin:/bin", "HOME=" + (dir / "home").native(),
                                 "NUVEX_DATA_DIR=" + data().native(), "NUVEX_HOST_DEBUG=1",
                                 "NUVEX_APP_PATH=" + (dir / "no-app").native()};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    return env;
  }

  HostRun run(std::vector<std::string> args, const std::string& input, std::vector<std::string> extra_env = {}) {
    HostProcess host(VANDU_HOST_PROGRAM, std::move(args), environment(std::move(extra_env)));
    // Input is written on a second thread while this one reads the replies. On a single thread, a
    // large input and large replies could fill both pipes and leave each process waiting for the
    // other. The thread uses `host` and `input` by reference, so it must be joined before this
    // method returns.
    std::thread writer([&] {
      host.write(input);
      host.close_input();
    });
    HostRun result;
    result.out = host.rest();
    writer.join();
    result.status = host.wait();
    result.err = host.err();
    return result;
  }

  fs::path data() const { return dir / "data"; }
  // A missing log reads as empty text, so a search in it fails the expectation instead of
  // dereferencing an empty optional.
  std::string log() const { return read_text_file(data() / "logs" / "native-host.log").value_or(""); }
  std::string origin() const {
    return "chrome-extension://" + std::string(registration::builtin_chrome_extension_id()) + "/";
  }

  TempDir dir = *TempDir::create("host-program");
};

TEST_F(HostProgram, AnswersHostPingWithNoApplication) {
  // Each frame is a four-byte length, lowest byte first here, and then the JSON. The request is 26
  // bytes (0x1a) and the reply 45 (0x2d). The explicit count of 4 keeps the zero bytes, at which a
  // plain C string would end. Writing the bytes out checks the format without relying on the frame
  // helpers.
  auto r = run({origin()}, std::string("\x1a\x00\x00\x00", 4) + R"({"id":1,"type":"hostPing"})");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("\x2d\x00\x00\x00", 4) + R"({"host":{"version":"1.0.9"},"id":1,"ok":true})");
}

TEST_F(HostProgram, RefusedCallersGetNothingAndExitOne) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string logged;
  } rows[] = {
      {"unknown_id", {"chrome-extension://" + std::string(32, 'b') + "/"},
       "caller chrome-extension://" + std::string(32, 'b') + "/ is not VANDU's extension; exiting"},
      {"no_caller", {}, "caller - is not VANDU's extension; exiting"},
      {"moz_origin", {"moz-extension://abc/"}, "caller moz-extension://abc/ is not VANDU's extension; exiting"},
      // The data folder's manifest lists another extension, not this one.
      {"not_in_the_registered_manifest", {"chrome-extension://" + std::string(32, 'e') + "/"},
       "caller chrome-extension://" + std::string(32, 'e') + "/ is not VANDU's extension; exiting"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The log of the row before would otherwise still be there, and its start line could satisfy
    // this row's search.
    fs::remove_all(data());
    fs::create_directories(data() / "native-messaging");
    ASSERT_TRUE(write_text_file(data() / "native-messaging" / "com.quorvale.vandu.chromium.json",
                                R"({"allowed_origins":["chrome-extension://)" + std::string(32, 'd') + R"(/"]})"));
    // The request is one that an accepted caller gets answered without the application, so empty
    // output shows that the caller was turned away and not that the application was absent.
    auto r = run(row.args, frame(R"({"id":1,"type":"hostPing"})"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    auto text = log();
    auto started = text.find("INFO host 1.0.9 started (caller: ");
    auto refused = text.find(row.logged);
    EXPECT_NE(started, std::string::npos) << text;
    EXPECT_NE(refused, std::string::npos) << text;
    EXPECT_LT(started, refused);
  }
}

TEST_F(HostProgram, ABrowserThatHasGoneLosesItsReplyAndTheHostStillEndsWithZero) {
  HostProcess host(VANDU_HOST_PROGRAM, {origin()}, environment());
  host.close_output();  // nobody reads the replies any more: the host's write meets EPIPE
  ASSERT_TRUE(host.write(frame(R"({"id":1,"type":"hostPing"})")));
  EXPECT_EQ(host.wait(), 0);  // ended by the end of its input, not by SIGPIPE
  auto text = log();
  auto failed = text.find("ERROR writing reply failed: ");
  EXPECT_NE(failed, std::string::npos) << text;
  // The search begins at the failure line, so an earlier mention of the reason does not count. If
  // that line is absent, the start is npos and nothing is found.
  EXPECT_NE(text.find("Broken pipe", failed), std::string::npos) << text;
  EXPECT_NE(text.find("DEBUG host exiting with 0"), std::string::npos) << text;
}

// Each row admits its caller by a different source: the built-in Firefox id, the environment's
// list, the Chromium manifest's origins and the Firefox manifest's extensions. Blanks around an id
// in the environment's list or the Firefox manifest are ignored, as is the empty entry after the
// last comma.
TEST_F(HostProgram, AllowedCallersAreServed) {
  std::string extra(32, 'c');
  std::string by_hand(32, 'd');
  // The data folder's family manifests, as the program writes them and a user may extend them.
  auto chromium_manifest = "com.quorvale.vandu.chromium.json";
  auto firefox_manifest = "com.quorvale.vandu.firefox.json";
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string manifest_file;  // in the data folder's "native-messaging", when not empty
    std::string manifest;
  } rows[] = {
      {"firefox_manifest_and_id", {"/x/com.quorvale.vandu.json", std::string(registration::builtin_firefox_extension_id())}, {}, "", ""},
      {"extra_id_with_blanks", {"chrome-extension://" + extra + "/"}, {"VANDU_EXTENSION_IDS= " + extra + " ,"}, "", ""},
      {"chrome_id_registered_by_hand",
       {"chrome-extension://" + by_hand + "/"},
       {},
       chromium_manifest,
       R"({"allowed_origins":["chrome-extension://)" + by_hand + R"(/"],"name":"com.quorvale.vandu"})"},
      {"firefox_id_registered_by_hand",
       {"/x/com.quorvale.vandu.json", "mine@example.org"},
       {},
       firefox_manifest,
       R"({"allowed_extensions":[" mine@example.org "],"name":"com.quorvale.vandu"})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Removes the manifest of the row before, so that a caller is admitted by its own row's source
    // alone.
    fs::remove_all(data());
    if (!row.manifest_file.empty()) {
      fs::create_directories(data() / "native-messaging");
      ASSERT_TRUE(write_text_file(data() / "native-messaging" / row.manifest_file, row.manifest));
    }
    // The id is text here and comes back as text: the host returns it in the type it was sent.
    auto r = run(row.args, frame(R"({"id":"a","type":"hostPing"})"), row.env);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> expected{R"({"host":{"version":"1.0.9"},"id":"a","ok":true})"};
    EXPECT_EQ(frames_in(r.out), expected);
  }
}

TEST_F(HostProgram, AnOversizedFrameGetsOneReplyAfterTheRunningOnes) {
  // 64 MiB is 67,108,864 bytes, so 70,000,000 is over the limit. Only the four length bytes are
  // sent and no body follows: the host must refuse on the length alone, and the reply has a null
  // id because no request was read.
  std::uint32_t big = 70'000'000;
  auto r = run({origin()}, frame(R"({"id":2,"type":"hostPing"})") + std::string(reinterpret_cast<const char*>(&big), 4));
  EXPECT_EQ(r.status, 1);
  auto frames = frames_in(r.out);
  ASSERT_EQ(frames.size(), 2u);
  // Sorting gives fixed positions whatever order the replies were written in: "error" comes before
  // "host".
  std::sort(frames.begin(), frames.end());
  EXPECT_EQ(frames[0],
            R"({"error":{"code":"too_large","message":"message of 70000000 bytes exceeds 64 MiB"},"id":null,"ok":false})");
  EXPECT_EQ(frames[1], R"({"host":{"version":"1.0.9"},"id":2,"ok":true})");
}

TEST_F(HostProgram, InputCutInsideAFrameStillGetsTheCompleteReplies) {
  // Four inputs in one stream: a good request, a complete frame that is not JSON, a request
  // without a type, and a frame that announces 64 bytes (0x40) but ends after 5. The first three
  // are each answered, which shows that a bad message does not stop the reading; the cut one gets
  // only a log line, and the exit code is still 0.
  auto r = run({origin()}, frame(R"({"id":3,"type":"hostPing"})") + frame("not json") + frame(R"({"id":4})") +
                               std::string("\x40\x00\x00\x00{\"id\"", 9));
  EXPECT_EQ(r.status, 0);
  auto frames = frames_in(r.out);
  std::sort(frames.begin(), frames.end());
  ASSERT_EQ(frames.size(), 3u);
  // Only the start is compared, as the rest is the JSON parser's own wording. After sorting,
  // "bad_json" comes before "bad_request", and "host" is last.
  EXPECT_TRUE(frames[0].starts_with(R"({"error":{"code":"bad_json","message":"invalid JSON: )")) << frames[0];
  EXPECT_EQ(frames[1], R"({"error":{"code":"bad_request","message":"missing \"type\""},"id":4,"ok":false})");
  EXPECT_EQ(frames[2], R"({"host":{"version":"1.0.9"},"id":3,"ok":true})");
  EXPECT_NE(log().find("ERROR stdin closed in the middle of a frame"), std::string::npos);
}

TEST_F(HostProgram, ForwardsRequestsWithTheTokenOfTheRecord) {
  auto server = *nuvex::testing::http_server::ScriptedServer::start();
  // The served answer has no id, so the ids 5 and 6 in the replies are put in by the host.
  server->serve("/v1/message", nuvex::testing::http_server::Content::of(R"({"ok":true,"protocol":1})"));
  fs::create_directories(data());
  ASSERT_TRUE(write_text_file(data() / "ipc.json",
                              fmt::format(R"({{"port":{},"token":"{}","pid":1,"version":"1.0.9"}})", server->port(),
                                          std::string(64, 'f'))));
  // The second request forbids a launch but is still forwarded, because the record leads to a
  // server that is already running.
  auto r = run({origin()}, frame(R"({"id":5,"type":"hello","browser":"chromium"})") +
                               frame(R"({"id":6,"type":"ping","noLaunch":true})"));
  EXPECT_EQ(r.status, 0);
  auto frames = frames_in(r.out);
  std::sort(frames.begin(), frames.end());
  EXPECT_EQ(frames, (std::vector<std::string>{R"({"id":5,"ok":true,"protocol":1})", R"({"id":6,"ok":true,"protocol":1})"}));
  EXPECT_EQ(server->requests_for("/v1/message").size(), 2u);
  EXPECT_NE(log().find("DEBUG hello 5 answered in "), std::string::npos);
}

TEST_F(HostProgram, AnAnswerOfAMebibyteBecomesReplyTooLarge) {
  auto server = *nuvex::testing::http_server::ScriptedServer::start();
  // The limit of 1 MiB (1,048,576 bytes) applies to the finished reply. The served body is
  // 1,048,597 bytes, and adding "id":"big" with its comma makes 11 more, hence the 1,048,608 in
  // the message.
  server->serve("/v1/message", nuvex::testing::http_server::Content::of(R"({"ok":true,"data":")" +
                                                                        std::string(1'048'576, 'x') + "\"}"));
  fs::create_directories(data());
  ASSERT_TRUE(write_text_file(data() / "ipc.json",
                              fmt::format(R"({{"port":{},"token":"t"}})", server->port())));
  auto r = run({origin()}, frame(R"({"id":"big","type":"ping"})"));
  auto frames = frames_in(r.out);
  ASSERT_EQ(frames.size(), 1u);
  // {"data":"<1,048,576 x>","id":"big","ok":true} is 1,048,608 bytes.
  EXPECT_EQ(frames[0],
            R"({"error":{"code":"reply_too_large","message":"reply of 1048608 bytes exceeds 1 MiB"},"id":"big","ok":false})");
}

TEST_F(HostProgram, RepliesGoOutInTheOrderTheAnswersCome) {
  testing_support::HeldEndpoint endpoint;
  fs::create_directories(data());
  ASSERT_TRUE(write_text_file(data() / "ipc.json", fmt::format(R"({{"port":{},"token":"t"}})", endpoint.port())));
  HostProcess host(VANDU_HOST_PROGRAM, {origin()}, environment());
  ASSERT_TRUE(host.write(frame(R"({"id":1,"type":"first","held":true})")));
  // The second request is sent only once the endpoint holds the first. Without this wait the
  // second could overtake it on the way in, and the test would no longer show a later request
  // being answered while an earlier one is pending.
  ASSERT_TRUE(endpoint.wait_held(1));
  ASSERT_TRUE(host.write(frame(R"({"id":2,"type":"second"})")));
  // This read must come before the release: if the host handled requests one at a time, no reply
  // could arrive here.
  auto second = host.read_frame();
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->starts_with(R"({"echo":{"id":2,)")) << *second;
  endpoint.release();
  auto first = host.read_frame();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->starts_with(R"({"echo":{"held":true,"id":1,)")) << *first;
  EXPECT_EQ(host.wait(), 0);
}

// No record is written, so there is nothing to connect to, and the request itself forbids a
// launch. The result is therefore "app_not_running" and not the error of a failed start.
TEST_F(HostProgram, WithoutTheApplicationANoLaunchRequestIsNotRunning) {
  auto r = run({origin()}, frame(R"({"id":7,"type":"ping","noLaunch":true})"));
  std::vector<std::string> expected{
      R"x({"error":{"code":"app_not_running","message":"VANDU is not running (ipc.json not found)"},"id":7,"ok":false})x"};
  EXPECT_EQ(frames_in(r.out), expected);
  EXPECT_NE(log().find("INFO ping 7 failed: app_not_running VANDU is not running (ipc.json not found)"), std::string::npos);
}

TEST_F(HostProgram, CommandsPrintAndExitWithTheirCodes) {
  auto version = run({"--version", "x"}, "");
  EXPECT_EQ(version.out, "vandu-native-host 1.0.9\n");
  EXPECT_EQ(version.status, 0);

  // A command line that cannot be parsed exits with 2 and prints the message, a blank line and the
  // usage text on standard error. A command that was understood but failed exits with 1, as the
  // last case shows.
  auto bad = run({"status", "--browsers", "foo"}, "");
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.err.starts_with("error: unknown browser: foo\n\nvandu-native-host ")) << bad.err;

  // The id "x" goes into the manifest as given, without a check of its form. XDG_CONFIG_HOME keeps
  // the browser's folders inside the test's own directory.
  auto registered = run({"register", "--browsers", "chromium", "--host-path", "/opt/h", "--extension-id-chrome", "x"},
                        "", {"XDG_CONFIG_HOME=" + (dir / "config").native()});
  EXPECT_EQ(registered.status, 0) << registered.err;
  EXPECT_NE(registered.out.find("\"registered\": true"), std::string::npos) << registered.out;
  EXPECT_NE(read_text_file(data() / "native-messaging" / "com.quorvale.vandu.chromium.json")->find("chrome-extension://x/"),
            std::string::npos);

  // Relies on the registration just made: the same host path is given again, so Chromium's entry
  // is reported as pointing to this host.
  auto status = run({"status", "--browsers", "chromium,edge", "--host-path", "/opt/h"}, "",
                    {"XDG_CONFIG_HOME=" + (dir / "config").native()});
  EXPECT_EQ(status.status, 0);
  EXPECT_TRUE(status.out.starts_with("[\n  {\n    \"browser\": \"chromium\",\n")) << status.out;
  EXPECT_NE(status.out.find("\"pointsToThisHost\": true"), std::string::npos);

  fs::create_directories(dir / "config");
  // A plain file stands where Edge's configuration folder would be, so the manifest folder below
  // it cannot be made and the system reports ENOTDIR, number 20 on Linux.
  ASSERT_TRUE(write_text_file(dir / "config" / "microsoft-edge", "file"));
  auto failed = run({"register", "--browsers", "edge"}, "", {"XDG_CONFIG_HOME=" + (dir / "config").native()});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, "register failed: " + (dir / "config" / "microsoft-edge" / "NativeMessagingHosts").native() +
                            ": Not a directory (os error 20)\n");
}

TEST_F(HostProgram, CommandOptionsAreTakenOrPassedOverAsEachCommandNeeds) {
  const std::vector<std::string> config{"XDG_CONFIG_HOME=" + (dir / "config").native()};
  auto usage = read_text_file(fs::path(VANDU_SOURCE_DIR) / "nuvex-native-host/tests/cli/golden/usage.txt");
  ASSERT_TRUE(usage);
  auto help = run({"--help"}, "");
  EXPECT_EQ(help.status, 0);
  // The program adds one line end to the golden text. The same text follows the error message
  // below, but on standard error, with standard output left empty.
  EXPECT_EQ(help.out, *usage + "\n");
  auto missing = run({"register", "--browsers"}, "");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "error: missing value for --browsers\n\n" + *usage + "\n");
  EXPECT_EQ(missing.out, "");

  // Ids given replace the built-in ones.
  const std::string given(32, 'c');
  auto registered = run({"register", "--browsers", "chromium", "--host-path", "/opt/h", "--extension-id-chrome", given},
                        "", config);
  ASSERT_EQ(registered.status, 0) << registered.err;
  auto manifest = read_text_file(data() / "native-messaging" / "com.quorvale.vandu.chromium.json");
  ASSERT_TRUE(manifest);
  EXPECT_NE(manifest->find("chrome-extension://" + given + "/"), std::string::npos) << *manifest;
  // The absence of the built-in id is checked too, since a manifest that listed both would pass
  // the check above.
  EXPECT_EQ(manifest->find(registration::builtin_chrome_extension_id()), std::string::npos) << *manifest;

  // The manifest folder does not change a status; unregister passes over a host path and ids.
  auto status = run({"status", "--browsers", "chromium", "--host-path", "/opt/h"}, "", config);
  auto elsewhere =
      run({"status", "--browsers", "chromium", "--host-path", "/opt/h", "--manifest-dir", (dir / "m").native()}, "", config);
  EXPECT_EQ(elsewhere.out, status.out);
  auto unregistered =
      run({"unregister", "--browsers", "chromium", "--host-path", "/x", "--extension-id-chrome", "y"}, "", config);
  EXPECT_EQ(unregistered.status, 0) << unregistered.err;
  // Registers again so that the plain unregister starts from a registered state like the first one
  // did. Only then does equal output show that the extra options made no difference.
  ASSERT_EQ(run({"register", "--browsers", "chromium", "--host-path", "/opt/h"}, "", config).status, 0);
  auto plain = run({"unregister", "--browsers", "chromium"}, "", config);
  EXPECT_EQ(unregistered.out, plain.out);
  EXPECT_NE(plain.out.find("\"registered\": false"), std::string::npos) << plain.out;
}

TEST_F(HostProgram, ARelativeHostPathIsRegisteredAsAnAbsoluteOne) {
  // "./bin/../h" covers both steps: the path is made absolute from the working folder, and its "."
  // and ".." parts are folded away, leaving "h" beside the host program.
  auto registered = run({"register", "--browsers", "chromium", "--host-path", "./bin/../h", "--extension-id-chrome", "x"},
                        "", {"XDG_CONFIG_HOME=" + (dir / "config").native()});
  ASSERT_EQ(registered.status, 0) << registered.err;
  auto manifest = read_text_file(data() / "native-messaging" / "com.quorvale.vandu.chromium.json");
  ASSERT_TRUE(manifest);
  // The host runs in its own folder, as a browser starts it.
  const std::string expected = "\"path\": \"" + (fs::path(VANDU_HOST_PROGRAM).parent_path() / "h").native() + "\"";
  EXPECT_NE(manifest->find(expected), std::string::npos) << *manifest;
}

}  // namespace
}  // namespace nuvex::native_host
