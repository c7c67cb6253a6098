/*
 * Drives probe() against a fake yt-dlp that plays back scripted runs, and checks the result, how
 * often the tool was started and with what. A test lists its runs in order when it makes a
 * Probing, calls probe with that object's tools, then reads starts() for the arguments and the
 * cookie file as the tool saw them. A run scripted beyond the expected number is there to show
 * that it is not used: it would turn the failure into a success. The time-out test moves a test
 * clock instead of waiting, and the stop tests put probe on its own thread because the tool is
 * paused.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-video/probe/page_probe.hpp"
#include "scenario_service.hpp"
#include "testing/fake_tools/fake_ytdlp.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/proc_table.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::probe {
namespace {

namespace fs = std::filesystem;
using errors::VideoError;
using nuvex::testing::fake_tools::ScenarioRun;
using nuvex::testing::fake_tools::ScenarioStart;
using records::RequestContext;
using tools::VideoConfig;

// The two addresses differ in host because one of the retry rules depends on it. The cookie tests
// also expect the domain .site.example, which comes from this one.
const std::string kPage = "https://site.example/watch/1";
const std::string kYoutube = "https://www.youtube.com/watch?v=abc";

// Prints on one line, as the probe looks for the dump among the lines of output. The id is pasted
// in unescaped, so it must not hold quotes or backslashes.
std::string video_dump(const std::string& id) {
  return R"({"id": ")" + id + R"(", "title": "Clip )" + id +
         R"(", "webpage_url": "https://site.example/)" + id +
         R"(", "extractor": "generic", "formats": [{"format_id": "0", "url": "https://site.example/clip.mp4", "ext": "mp4", "protocol": "https"}]})";
}
// An answer that is no video but refers to another page. It has neither id nor title, unlike the
// pointer to itself further down.
std::string pointer_to(const std::string& address) { return R"({"_type": "url", "url": ")" + address + R"(", "ie_key": "Generic"})"; }

ScenarioRun answers(std::string out) { return {.out = std::move(out) + "\n"}; }
// The output can be given as well, so that a run can print a good dump and still end with a
// failure code.
ScenarioRun fails(std::string err, int code = 1, std::string out = "") {
  return {.out = std::move(out), .err = std::move(err), .exit_code = code};
}

const char* kBrowserStoreError = "ERROR: could not find chrome cookies database in \"/home/u/.config/google-chrome\"\n";
// The warning stands before the error on purpose: the expected message holds the ERROR line alone,
// without its prefix.
const char* kRefusal = "WARNING: [youtube] retrying\nERROR: [youtube] abc: The page needs to be reloaded.\n";

using Probing = ScenarioService;

RequestContext with_cookies(std::string cookies = "a=1; b=2") {
  RequestContext context;
  context.cookies = std::move(cookies);
  return context;
}

// Null stands for a failed probe and also for a playlist. The pointer leads into the argument, so
// the result has to be kept in a variable while it is used.
const records::VideoInfo* video_of(const std::expected<records::Probe, VideoError>& probe) {
  return probe ? std::get_if<records::VideoInfo>(&*probe) : nullptr;
}

// Can be streamed after any failed check, also when the probe succeeded but was not a video, where
// error() must not be called.
std::string message_of(const std::expected<records::Probe, VideoError>& probe) {
  return probe ? std::string("a probe") : probe.error().message();
}

// The first run answers with a pointer and the second with the dump, so two starts are expected,
// the second for the address the pointer gave.
TEST(PageProbe, FollowsOnePointerToAnotherPage) {
  Probing p({answers(pointer_to("https://other.example/v2")), answers(video_dump("v2"))});
  auto result = probe(*p.tools, kPage, {});
  ASSERT_TRUE(video_of(result)) << message_of(result);
  EXPECT_EQ(video_of(result)->id, "v2");
  const auto starts = p.starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].args.back(), kPage);
  EXPECT_EQ(starts[1].args.back(), "https://other.example/v2");
  // The full list is compared so that an added or moved option shows up. The "--" comes right
  // before the address and ends the options, so an address that begins with a dash is not read as
  // one.
  EXPECT_EQ(starts[1].args, (std::vector<std::string>{"--ignore-config", "-J", "--no-warnings", "--flat-playlist",
                                                      "--no-playlist", "--", "https://other.example/v2"}));
}

// One pointer is followed and the next one ends the probe, so there are two starts and none for
// the third address. The message names the page the caller asked for, not the one where the chain
// stopped.
TEST(PageProbe, ASecondPointerIsTooManyAndNamesTheFirstAddress) {
  Probing p({answers(pointer_to("https://other.example/v2")), answers(pointer_to("https://third.example/v3"))});
  auto result = probe(*p.tools, kPage, {});
  ASSERT_FALSE(result);
  ASSERT_TRUE(result.error().is<VideoError::Other>());
  EXPECT_EQ(result.error().message(), "too many redirects while probing " + kPage);
  EXPECT_EQ(p.starts().size(), 2u);
}

// Following this pointer would ask the same page again, so the answer itself is taken as the
// video, with the id it carries.
TEST(PageProbe, APointerToTheSamePageIsNotFollowed) {
  Probing p({answers(R"({"_type": "url", "url": ")" + kPage + R"(", "id": "self", "title": "Itself"})")});
  auto result = probe(*p.tools, kPage, {});
  ASSERT_TRUE(video_of(result)) << message_of(result);
  EXPECT_EQ(video_of(result)->id, "self");
  EXPECT_EQ(p.starts().size(), 1u);
}

TEST(PageProbe, FindsTheJsonLineAfterWarningsAndWithItsIndent) {
  // The dump is on the third line, behind two lines that are not JSON. It has three spaces before
  // it and a carriage return after it, and neither may get in the way.
  Probing p({{.out = "WARNING: [generic] falling back\r\nnot json either\r\n   " + video_dump("v9") + "\r\n"}});
  auto result = probe(*p.tools, kPage, {});
  ASSERT_TRUE(video_of(result)) << message_of(result);
  EXPECT_EQ(video_of(result)->id, "v9");
}

TEST(PageProbe, ToolFailuresCarryTheCodeAndTheErrorText) {
  struct Case {
    const char* name;
    ScenarioRun run;
    std::optional<std::int32_t> code;
    std::string message;
  };
  // The rows cover both ways to fail. A non-zero code counts even when a good dump was printed,
  // and code 0 counts as a failure when the output is blank. The text is the ERROR line without
  // its prefix, else the error output as it stands, else "unknown error".
  const Case cases[] = {
      {"exit 1 with a good dump", fails("ERROR: [generic] broke\nWARNING: after\n", 1, video_dump("v1") + "\n"), 1,
       "yt-dlp failed (exit code 1): [generic] broke"},
      {"exit 0 with nothing but white space", fails("WARNING: nothing found\n", 0, " \n\t\n"), 0,
       "yt-dlp failed (exit code 0): WARNING: nothing found"},
      {"exit 2 without any error output", fails("", 2), 2, "yt-dlp failed (exit code 2): unknown error"},
  };
  for (const Case& c : cases) {
    Probing p({c.run});
    auto result = probe(*p.tools, kPage, {});
    ASSERT_FALSE(result) << c.name;
    const auto* failed = result.error().get_if<VideoError::ToolFailed>();
    ASSERT_NE(failed, nullptr) << c.name << ": " << result.error().message();
    EXPECT_EQ(failed->code, c.code) << c.name;
    EXPECT_EQ(result.error().message(), c.message) << c.name;
    // No cookies and no browser are set, so neither cookie retry applies and one start is
    // expected.
    EXPECT_EQ(p.starts().size(), 1u) << c.name;
  }
}

TEST(PageProbe, AnAnswerThatIsNotADumpIsTheReadersError) {
  // The run exits with 0 and prints something that begins like an object. The failure therefore
  // comes from reading it and is Json, not ToolFailed.
  Probing p({answers("{not json")});
  auto result = probe(*p.tools, kPage, {});
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<VideoError::Json>()) << result.error().message();
}

TEST(PageProbe, WithoutTheToolIsToolMissing) {
  Probing p({answers(video_dump("v1"))});
  // The program is removed after the service was made, so its absence has to be noticed when the
  // probe is asked for.
  fs::remove(p.program);
  auto result = probe(*p.tools, kPage, with_cookies());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "yt-dlp is not available (install it or set a custom path)");
  // Either is fine, a folder that was never made or an empty one. What must not remain is a file
  // with the cookies of a probe that never ran.
  EXPECT_TRUE(!fs::exists(p.cookie_folder()) || fs::is_empty(p.cookie_folder()));
}

// --- The cookie file -------------------------------------------------------------------------

TEST(PageProbeCookies, TheFileIsPrivateWhileTheToolRunsAndGoneAfterSuccessOrFailure) {
  // Success and failure leave probe by different ways, and the file has to be deleted on both.
  for (const ScenarioRun& run : {answers(video_dump("v1")), fails("ERROR: broke\n")}) {
    Probing p({run});
    (void)probe(*p.tools, kPage, with_cookies());
    const auto starts = p.starts();
    ASSERT_EQ(starts.size(), 1u);
    const auto file = starts[0].after("--cookies");
    ASSERT_TRUE(file);
    EXPECT_EQ(fs::path(*file).parent_path(), p.cookie_folder());
    // The fake tool recorded the text and the modes while it ran, since the file itself is gone by
    // now.
    ASSERT_TRUE(starts[0].cookie_text);
    // The tab-separated columns are domain, subdomain flag, path, secure flag, expiry, name and
    // value. A pattern is used because the expiry is checked only for having ten digits. "a=1;
    // b=2" has to become two lines in that order.
    EXPECT_TRUE(std::regex_match(*starts[0].cookie_text,
                                 std::regex(R"(# Netscape HTTP Cookie File\n# Generated by VANDU\n\n)"
                                            R"(\.site\.example\tTRUE\t/\tFALSE\t\d{10}\ta\t1\n)"
                                            R"(\.site\.example\tTRUE\t/\tFALSE\t\d{10}\tb\t2\n)")))
        << *starts[0].cookie_text;
    // The file is readable and writable by its owner alone, and the folder is open to its owner
    // alone.
    EXPECT_EQ(starts[0].cookie_mode, 0600u);
    EXPECT_EQ(starts[0].folder_mode, 0700u);
    EXPECT_FALSE(fs::exists(*file));
  }
}

TEST(PageProbeCookies, EachAttemptHasItsOwnFileForItsOwnPage) {
  Probing p({answers(pointer_to("https://www.other.example/v2")), answers(video_dump("v2"))});
  auto result = probe(*p.tools, kPage, with_cookies("s=1"));
  ASSERT_TRUE(result) << message_of(result);
  const auto starts = p.starts();
  ASSERT_EQ(starts.size(), 2u);
  ASSERT_TRUE(starts[0].cookie_text && starts[1].cookie_text);
  EXPECT_TRUE(starts[0].cookie_text->find("\n.site.example\t") != std::string::npos) << *starts[0].cookie_text;
  EXPECT_TRUE(starts[1].cookie_text->find("\n.other.example\t") != std::string::npos) << *starts[1].cookie_text;
  // A new name for each run, so the second start does not find the first one's file under its own
  // path.
  EXPECT_NE(starts[0].after("--cookies"), starts[1].after("--cookies"));
  EXPECT_TRUE(fs::is_empty(p.cookie_folder()));
}

TEST(PageProbeCookies, StaleFilesGoWhenTheServiceIsMade) {
  Probing first({answers(video_dump("v1"))});
  fs::create_directories(first.cookie_folder());
  fs::permissions(first.cookie_folder(), fs::perms::owner_all, fs::perm_options::replace);
  const fs::path stale = first.cookie_folder() / "nuvex-cookies-Stale1.txt";
  const fs::path fresh = first.cookie_folder() / "nuvex-cookies-Fresh1.txt";
  std::ofstream(stale) << "x";
  std::ofstream(fresh) << "x";
  // The stamp is 61 minutes back on the system clock, not on the test clock. The other file keeps
  // the time of its writing, so the two differ in age alone.
  const timespec old_stamp{::time(nullptr) - 61 * 60, 0};
  const timespec times[2] = {old_stamp, old_stamp};
  ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), times, 0), 0);
  // The sweep happens inside create, so a second service over the folder of the first is enough
  // and no probe is needed. The result is kept but not used further.
  auto again = service::VideoTools::create(first.dir.path() / "tools", {}, {.environment = first.env, .clock = &first.clock});
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
}

// --- Stopping and the time limit -------------------------------------------------------------

TEST(PageProbeStop, ATimeOutEndsTheToolAndItsChildAndIsNotRetried) {
  VideoConfig config;
  config.cookies_from_browser = "chrome";
  // Browser cookies and page cookies are both set and a good second run is waiting, so a time-out
  // mistaken for a cookie failure would show up as a second start.
  Probing p({{.pause = true, .child = true}, answers(video_dump("v1"))}, config);
  std::optional<std::expected<records::Probe, VideoError>> result;
  std::jthread prober([&] { result = probe(*p.tools, kPage, with_cookies()); });
  const auto starts = nuvex::testing::fake_tools::wait_for_starts(p.program, 1);
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_TRUE(starts[0].child);
  // The clock may move only once the probe is waiting on it. If it moved earlier, the limit could
  // be counted from the later time and would never be reached, and join would hang.
  ASSERT_TRUE(p.clock.wait_blocked(1));
  p.clock.advance(std::chrono::seconds(300));
  // Joining comes before result is read, because the other thread writes it without a lock.
  prober.join();
  ASSERT_TRUE(result && !*result);
  const auto* failed = result->error().get_if<VideoError::ToolFailed>();
  ASSERT_NE(failed, nullptr) << result->error().message();
  // A tool that was ended for the time limit has no exit code of its own, so the code is empty
  // rather than some number.
  EXPECT_EQ(failed->code, std::nullopt);
  EXPECT_EQ(failed->message, "timed out after 300s");
  // The processes are polled, since they may vanish from the process table a moment after probe
  // returns. The child is checked too: ending the tool alone would leave it running.
  EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] {
    return nuvex::testing::fixtures::ended(starts[0].pid) && nuvex::testing::fixtures::ended(*starts[0].child);
  }));
  EXPECT_EQ(p.starts().size(), 1u);
  EXPECT_FALSE(fs::exists(starts[0].after("--cookies").value()));
}

TEST(PageProbeStop, ADroppedProbeEndsTheToolAndDeletesTheFile) {
  Probing p({{.pause = true, .child = true}});
  std::optional<std::expected<records::Probe, VideoError>> result;
  // The jthread hands its own stop token to the lambda, which passes it on to probe. That is how
  // request_stop below reaches the waiting probe.
  std::jthread prober([&](std::stop_token stop) { result = probe(*p.tools, kPage, with_cookies(), stop); });
  const auto starts = nuvex::testing::fake_tools::wait_for_starts(p.program, 1);
  ASSERT_EQ(starts.size(), 1u);
  // The path is taken and the file seen to exist before the stop. Without that, its absence
  // afterwards would prove nothing.
  const fs::path file = starts[0].after("--cookies").value();
  EXPECT_TRUE(fs::exists(file));
  prober.request_stop();
  prober.join();
  ASSERT_TRUE(result && !*result);
  EXPECT_TRUE(result->error().is<VideoError::Cancelled>()) << result->error().message();
  // Checked without polling: the file has to be gone by the time probe returns.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] {
    return nuvex::testing::fixtures::ended(starts[0].pid) && nuvex::testing::fixtures::ended(*starts[0].child);
  }));
}

// --- The cookie retries ----------------------------------------------------------------------

VideoConfig with_browser(std::optional<std::string> browser = "chrome") {
  VideoConfig config;
  config.cookies_from_browser = std::move(browser);
  return config;
}

TEST(PageProbeRetries, AnUnreadableBrowserStoreIsTriedOnceWithoutIt) {
  {
    // The first run fails on the browser's store, and the second goes without the browser option
    // and succeeds. The caller sees a plain success.
    Probing p({fails(kBrowserStoreError), answers(video_dump("v1"))}, with_browser());
    auto result = probe(*p.tools, kPage, {});
    ASSERT_TRUE(video_of(result)) << message_of(result);
    const auto starts = p.starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].after("--cookies-from-browser"), "chrome");
    EXPECT_FALSE(starts[1].has("--cookies-from-browser"));
  }
  {
    Probing p({fails(kBrowserStoreError), fails("ERROR: Unsupported URL: " + kPage + "\n")}, with_browser());
    auto result = probe(*p.tools, kPage, {});
    ASSERT_FALSE(result);
    const auto* failed = result.error().get_if<VideoError::ToolFailed>();
    ASSERT_NE(failed, nullptr) << result.error().message();
    EXPECT_EQ(failed->code, 1);
    // When the second run fails too, its error leads, because it is about the page. The reason for
    // leaving out the browser cookies follows in brackets.
    EXPECT_EQ(failed->message, "Unsupported URL: " + kPage +
                                   " (tried without browser cookies: could not find chrome cookies database in "
                                   "\"/home/u/.config/google-chrome\")");
    EXPECT_EQ(p.starts().size(), 2u);
  }
  {  // No browser configured: the same text is not retried.
    Probing p({fails(kBrowserStoreError), answers(video_dump("v1"))});
    auto result = probe(*p.tools, kPage, {});
    ASSERT_FALSE(result);
    EXPECT_EQ(p.starts().size(), 1u);
  }
}

TEST(PageProbeRetries, RefusedCookiesOnYoutubeAreTriedOnceWithout) {
  // The retry drops the page's cookies altogether, so the second start has no --cookies option
  // rather than an empty file.
  Probing p({fails(kRefusal), answers(video_dump("abc"))});
  auto result = probe(*p.tools, kYoutube, with_cookies());
  ASSERT_TRUE(video_of(result)) << message_of(result);
  const auto starts = p.starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_TRUE(starts[0].has("--cookies"));
  EXPECT_FALSE(starts[1].has("--cookies"));
  EXPECT_TRUE(fs::is_empty(p.cookie_folder()));
}

TEST(PageProbeRetries, TheSameRefusalElsewhereOrWithoutCookiesIsNotRetried) {
  const struct {
    std::string page;
    // Each case lacks one condition of the retry: the first has cookies but another host, the
    // second has the host but no cookies. The good second run stays unused in both.
    RequestContext context;
  } cases[] = {{kPage, with_cookies()}, {kYoutube, {}}};
  for (const auto& c : cases) {
    Probing p({fails(kRefusal), answers(video_dump("abc"))});
    auto result = probe(*p.tools, c.page, c.context);
    ASSERT_FALSE(result) << c.page;
    EXPECT_EQ(result.error().message(), "yt-dlp failed (exit code 1): [youtube] abc: The page needs to be reloaded.");
    EXPECT_EQ(p.starts().size(), 1u) << c.page;
  }
}

TEST(PageProbeRetries, BothKindsOfCookiesGiveFourRunsInTheirOrder) {
  // The browser is dropped first, then the page's cookies. Dropping those starts over with the
  // browser, so its store fails a second time before the run with neither.
  Probing p({fails(kBrowserStoreError), fails(kRefusal), fails(kBrowserStoreError), answers(video_dump("abc"))},
            with_browser("firefox"));
  auto result = probe(*p.tools, kYoutube, with_cookies());
  ASSERT_TRUE(video_of(result)) << message_of(result);
  const auto starts = p.starts();
  ASSERT_EQ(starts.size(), 4u);
  // First is the browser option, second the cookie file. The order matters: the run without any
  // cookies comes last, after the other combinations have failed.
  const std::pair<bool, bool> browser_and_page[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(starts[i].has("--cookies-from-browser"), browser_and_page[i].first) << "run " << i;
    EXPECT_EQ(starts[i].has("--cookies"), browser_and_page[i].second) << "run " << i;
    EXPECT_EQ(starts[i].args.back(), kYoutube);
  }
}

}  // namespace
}  // namespace nuvex::video::probe
