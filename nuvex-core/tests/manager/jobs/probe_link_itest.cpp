/*
 * Runs probe_link against a scripted HTTP server and checks both the facts or failure it returns
 * and the requests the server saw. A test first sets up a path with content, a scripted reply or
 * both, then probes it with the fixture's direct engine and settings, and last reads the result
 * and the request log. The deadline tests use a reply that never comes, once in real time and once
 * on a clock that the test moves by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-core/manager/jobs/probe_link.hpp"
#include "nuvex-engine/core/address_text.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "support/probe_fixture.hpp"
#include "testing/http_server/gtest_fixture.hpp"

namespace nuvex::core::manager::jobs {
namespace {

using engine::records::EngineError;
using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedServerTest;

// Its 5000 bytes are the total that the tests of the facts expect back.
const std::string kBody(5000, 'x');

struct FailureCase {
  const char* name;
  Reply reply;
  std::optional<std::string> file_name;
  EngineError error;  // a status names the address probed
  bool browser_only;
  bool needs_credentials;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ProbeLinkFailure : public ScriptedServerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ProbeLinkFailure, CarriesTheExplanationAndTheHints) {
  const auto& c = GetParam();
  server().serve("/f", Content::of(kBody));
  // The scripted reply is what the probe meets, although the path has content to serve as well.
  server().script("/f", {}, c.reply);
  const auto engine = test::direct_engine();
  const auto result =
      probe_link(*engine, test::link_to(server().url("/f"), c.file_name), test::direct_settings());
  ASSERT_FALSE(result.has_value());
  // The expected text is built with the engine's own functions, after the probed address is put
  // into the error. A change of wording therefore does not break this test, but a probe that drops
  // the address or words the error itself does.
  const std::string explanation =
      engine::records::error_explanation(engine::core::naming_address(c.error, server().url("/f")));
  EXPECT_EQ(result.error(), (ProbeFailure{explanation, c.browser_only, c.needs_credentials}));
}

// The 403 and the login page set only the browser hint, the Basic challenge only the credentials
// hint, and the 404 neither. The login page fails because the link names x.zip; a link without a
// file name accepts a page, as a test below shows.
INSTANTIATE_TEST_SUITE_P(Answers, ProbeLinkFailure,
                         ::testing::Values(FailureCase{"forbidden_answers_a_browser_only", Reply::with_status(403),
                                                       std::nullopt, EngineError::http(403), true, false},
                                           FailureCase{"basic_challenge_needs_credentials",
                                                       Reply::challenge({"Basic realm=\"files\""}), std::nullopt,
                                                       EngineError::auth_required(), false, true},
                                           FailureCase{"page_for_a_named_file_answers_a_browser_only",
                                                       Reply::html_page("<html><body>Log in</body></html>"), "x.zip",
                                                       EngineError::web_page(), true, false},
                                           FailureCase{"missing_file_gives_neither_hint", Reply::with_status(404),
                                                       std::nullopt, EngineError::http(404), false, false}));

class ProbeLink : public ScriptedServerTest {
 protected:
  // gtest makes a new fixture object for each test, so these initializers run again and a test can
  // change its settings without touching the next one.
  std::shared_ptr<engine::core::Engine> engine_ = test::direct_engine();
  settings::Settings settings_ = test::direct_settings();
};

TEST_F(ProbeLink, APageIsFineWhenTheLinkNamesNoFile) {
  server().script("/page", {}, Reply::html_page("<html><body>hello</body></html>"));
  const auto facts = probe_link(*engine_, test::link_to(server().url("/page")), settings_);
  ASSERT_TRUE(facts.has_value()) << facts.error().message;
  EXPECT_EQ(facts->content_type, "text/html");
  // A name outside the known list does not make the probe expect a file either.
  const auto named =
      probe_link(*engine_, test::link_to(server().url("/page"), "notes.txt"), settings_);
  EXPECT_TRUE(named.has_value());
}

// The chain goes from /go to /go2 to /files/archive.zip, and the facts must carry the last
// address, not the one that was asked for.
TEST_F(ProbeLink, GivesTheFactsWithTheAddressAfterRedirects) {
  server().serve("/files/archive.zip", Content::of(kBody).with_type("application/zip").with_etag("v1"));
  server().redirect_chain({"/go", "/go2"}, "/files/archive.zip");
  const auto facts =
      probe_link(*engine_, test::link_to(server().url("/go"), "archive.zip"), settings_);
  ASSERT_TRUE(facts.has_value()) << facts.error().message;
  EXPECT_EQ(facts->total, 5000u);
  EXPECT_EQ(facts->final_url, server().url("/files/archive.zip"));
  EXPECT_EQ(facts->file_name, "archive.zip");
  EXPECT_EQ(facts->content_type, "application/zip");
  EXPECT_TRUE(facts->accepts_ranges);
  ASSERT_FALSE(server().requests_for("/files/archive.zip").empty());
  // The probe sends a Range header, and the way the server answers it tells whether ranges work.
  // The check for an empty list above must come first, since index 0 of an empty list is
  // undefined.
  EXPECT_TRUE(server().requests_for("/files/archive.zip")[0].range.has_value());
}

TEST_F(ProbeLink, AWholeAnswerWithItsLengthDoesNotClaimRanges) {
  server().serve("/f.iso", Content::of(kBody));
  // The reply sends the whole body in spite of the Range header. Its length still gives the total
  // of 5000, but nothing shows that a later request could start in the middle.
  server().script("/f.iso", {}, Reply().ignore_range());
  const auto facts = probe_link(*engine_, test::link_to(server().url("/f.iso")), settings_);
  ASSERT_TRUE(facts.has_value()) << facts.error().message;
  EXPECT_EQ(facts->total, 5000u);
  EXPECT_FALSE(facts->accepts_ranges);
}

TEST_F(ProbeLink, TheCapturedNameAndHeadersTravelWithTheProbe) {
  server().serve("/f", Content::of(kBody));
  auto link = test::link_to(server().url("/f"), "Chosen name.iso");
  // The X-Bad value holds a line break; sent as it is, it would end the header and start a second
  // one named X-Injected. The checks below want the whole header left out, not just cut at the
  // break, while X-Custom still goes out.
  link.headers = {{"X-Custom", "v"}, {"X-Bad", "b\r\nX-Injected: 1"}};
  link.cookies = "session=1";
  const auto facts = probe_link(*engine_, link, settings_);
  ASSERT_TRUE(facts.has_value()) << facts.error().message;
  EXPECT_EQ(facts->file_name, "Chosen name.iso");
  const auto logged = server().requests_for("/f");
  // One request in the log means that the captured headers were not sent in an extra try, and it
  // makes index 0 valid below.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].header("x-custom"), "v");
  EXPECT_EQ(logged[0].header("cookie"), "session=1");
  EXPECT_FALSE(logged[0].header("x-bad").has_value());
  EXPECT_FALSE(logged[0].header("x-injected").has_value());
}

TEST_F(ProbeLink, AnUnreadableAddressSendsNothing) {
  for (const char* address : {"not a url", "", "http://bad host/"}) {
    const auto result = probe_link(*engine_, test::link_to(address), settings_);
    ASSERT_FALSE(result.has_value()) << address;
    EXPECT_EQ(result.error(), (ProbeFailure{"Invalid address", false, false})) << address;
  }
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(ProbeLink, NoAnswerBeforeAShortDeadlineIsReported) {
  server().script("/f", {}, Reply::no_answer());
  // One real second replaces the default deadline, so the test stays quick.
  const auto result = probe_link(*engine_, test::link_to(server().url("/f")), settings_,
                                 ProbeOptions{.deadline = std::chrono::seconds(1)});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (ProbeFailure{"The server did not answer in time", false, false}));
  // The request did arrive, so the failure comes from the wait for an answer, and the probe did
  // not ask a second time.
  EXPECT_EQ(server().requests_for("/f").size(), 1u);
}

// The default deadline, on a clock the test moves: nothing happens until twenty virtual seconds
// have passed.
TEST_F(ProbeLink, TheDefaultDeadlineIsTwentySecondsOnTheInjectedClock) {
  server().script("/f", {}, Reply::no_answer());
  concurrency::ManualClock clock;
  // The prober thread writes this and the test reads it only after the join, so it needs no lock.
  std::optional<std::expected<ProbeFacts, ProbeFailure>> result;
  std::jthread prober([&] {
    result = probe_link(*engine_, test::link_to(server().url("/f")), settings_,
                        ProbeOptions{.clock = &clock});
  });
  // Both waits must pass before the clock moves: the server holds the request unanswered, and the
  // probe is blocked on the clock. If the clock moved before the deadline was set, the deadline
  // would lie later than second 20 and the join below would wait forever.
  ASSERT_TRUE(server().wait_for_stalls(1));
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(std::chrono::seconds(19));
  ASSERT_TRUE(clock.wait_blocked(1));  // still waiting for its deadline
  // 19 + 1 reaches the twenty seconds exactly. Nothing else moves the clock, so a longer deadline
  // would show as a join that does not return.
  clock.advance(std::chrono::seconds(1));
  prober.join();
  ASSERT_TRUE(result.has_value());
  ASSERT_FALSE(result->has_value());
  EXPECT_EQ(result->error().message, "The server did not answer in time");
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
