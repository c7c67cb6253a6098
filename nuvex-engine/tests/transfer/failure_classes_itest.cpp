/*
 * Drives one parameterised test from a table of failing addresses. For each row the test starts a
 * plain and a TLS server, obtains a closed port, and lets the row's function build the target from
 * them. It then runs a job to its end on a manual clock and compares the error text, the retry
 * events and the servers' request counts with the row. A new failure class needs only a new row,
 * unless it calls for another kind of server.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/tests/transfer/support/job_harness.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"
#include "testing/launchers/ports.hpp"
#include "testing/tls/test_ca.hpp"

// The failure classes of a download's first contact, against servers on 127.0.0.1: what
// repeating cannot mend (an untrusted certificate, a CA file that cannot be read, a malformed
// address, a scheme without a source, a missing file) fails at once, its text naming the object
// (an address without its secrets) and the next step; a refused connection and an unknown host
// are retried by the rule, each retry told with its attempt.
namespace nuvex::engine::transfer {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
using core::job_event::Retrying;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
using nuvex::testing::http_server::ServerOptions;

// The test's last check spells this number out as "(2 of 3)", so the two must change together.
constexpr std::uint32_t kRetries = 3;

// One case: the address to fetch (given the servers' origins) and what the engine trusts.
struct Target {
  std::string url;
  // Left empty by the rows that give the engine no CA file.
  std::optional<fs::path> ca_file;
};

struct ClassCase {
  const char* name;
  // A function and not a fixed address, because the table is built before the test starts its
  // servers and their ports become known.
  std::function<Target(const ScriptedServer& http, const ScriptedServer& https, std::uint16_t closed_port)> target;
  std::vector<std::string> text_parts;  // each in the failure's short text
  // When true, exactly kRetries retry events are expected and answered is not looked at.
  bool retried;
  bool answered = false;  // the server is asked (once: a permanent answer is not asked again)
};

// GoogleTest finds this by its signature and prints the row's name instead of the object's raw
// bytes.
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

class FailureClasses : public ::testing::TestWithParam<ClassCase> {};

TEST_P(FailureClasses, PermanentOnesFailAtOnceAndTheRestAreRetriedAndTold) {
  const ClassCase& c = GetParam();
  auto ca = nuvex::testing::tls::TestCa::shared();
  ASSERT_TRUE(ca.has_value()) << ca.error();
  auto plain = ScriptedServer::serving("/f.bin", Content::of(std::string(1000, 'x')));
  // The server gets the shared test CA, but the job learns of a CA only through target.ca_file,
  // which the untrusted_certificate row leaves empty.
  auto secure = ScriptedServer::start(ServerOptions{*ca}).value();
  secure->serve("/f.bin", Content::of(std::string(1000, 'x')));
  // A response whose one header field is a mebibyte long.
  plain->serve("/huge-header.bin", Content::of(std::string(1000, 'x')));
  // The oversized header has to come back on all four attempts, the first and three retries, since
  // the test expects the same text from each.
  plain->script("/huge-header.bin", {}, Reply().header("X-Padding", std::string(1 << 20, 'p')));
  auto closed = nuvex::testing::launchers::ClosedPort::hold();
  ASSERT_TRUE(closed.has_value()) << closed.error();
  // The servers are running and the port is known by now, so the row can put real port numbers in
  // its address.
  const Target target = c.target(*plain, *secure, closed->number());

  auto out = std::move(fixtures::TempDir::create("classes").value());
  concurrency::ManualClock clock;
  core::EngineConfig config;
  config.max_retries = kRetries;
  // No proxy, so the job contacts the address in the row directly.
  config.proxy.value = records::ProxyConfig::None{};
  // The CA file goes in here as a path only; the rows with a bad one expect the failure as the
  // job's outcome, not from creating the engine.
  auto engine = core::Engine::create(config, http::engine_tls_build(target.ca_file, "with --ca-file"), clock);
  auto job = test::start_job(engine, test::request_for(target.url, out.path()), std::nullopt, clock);
  const core::JobOutcome outcome = test::drive_retries(job, clock);

  ASSERT_FALSE(outcome.has_value());
  const std::string text = records::short_text(outcome.error());
  for (const std::string& part : c.text_parts) EXPECT_NE(text.find(part), std::string::npos) << text << "\nlacks " << part;
  // Checked for all rows, though only secrets_left_out_of_a_status puts a password and a token in
  // its address.
  for (const char* secret : {"password", "token="}) EXPECT_EQ(text.find(secret), std::string::npos) << text;
  const auto retries = job.all<Retrying>();
  if (!c.retried) {
    // The streamed part is evaluated only if the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(retries.empty()) << core::retrying_text(retries.front());
    // The sum covers both servers. A 404 row counts 1; a rejected certificate, a bad CA file or a
    // bad address must fail before any HTTP request, giving 0.
    EXPECT_EQ(secure->request_count() + plain->request_count(), c.answered ? 1u : 0u);
    return;
  }
  ASSERT_EQ(retries.size(), kRetries);
  for (std::uint32_t i = 0; i < kRetries; ++i) {
    EXPECT_EQ(retries[i].attempt, i + 1);
    EXPECT_EQ(retries[i].limit, kRetries);
    // Each retry announces the failure that caused it, and here that is the same text as the final
    // error.
    EXPECT_EQ(retries[i].message, text);
  }
  // retries[1] is the second retry, attempt 2 with limit 3.
  EXPECT_NE(core::retrying_text(retries[1]).find("(2 of 3)"), std::string::npos) << core::retrying_text(retries[1]);
}

// The texts are matched in parts because the servers' port numbers differ from run to run; a row
// that leaves out the last field has answered false.
const ClassCase kCases[] = {
    {"untrusted_certificate",
     [](const ScriptedServer&, const ScriptedServer& https, std::uint16_t) { return Target{https.url("/f.bin"), {}}; },
     {"the certificate of 127.0.0.1:", "is not trusted", "pass the server's certificate with --ca-file"},
     false},
    {"unreadable_ca_file",
     [](const ScriptedServer&, const ScriptedServer& https, std::uint16_t) {
       return Target{https.url("/f.bin"), fs::path("/nonexistent/vandu-ca.pem")};
     },
     {"cannot read the CA file /nonexistent/vandu-ca.pem: No such file or directory",
      "give a readable file of PEM certificates"},
     false},
    {"ca_file_that_is_a_folder",
     [](const ScriptedServer&, const ScriptedServer& https, std::uint16_t) {
       // A folder that exists, so the failure comes from its kind and not from a missing path.
       return Target{https.url("/f.bin"), fs::temp_directory_path()};
     },
     {"cannot read the CA file", "it is a folder"},
     false},
    {"port_out_of_range",
     [](const ScriptedServer&, const ScriptedServer&, std::uint16_t) { return Target{"http://127.0.0.1:99999/f.bin", {}}; },
     {R"(invalid URL: invalid port number: "http://127.0.0.1:99999/f.bin")"},
     false},
    {"not_an_address",
     [](const ScriptedServer&, const ScriptedServer&, std::uint16_t) { return Target{"not a url", {}}; },
     {R"(invalid URL: relative URL without a base: "not a url")"},
     false},
    {"unsupported_scheme",
     [](const ScriptedServer&, const ScriptedServer&, std::uint16_t) { return Target{"gopher://127.0.0.1/f.bin", {}}; },
     {R"(invalid URL: unsupported scheme gopher: "gopher://127.0.0.1/f.bin")"},
     false},
    {"ftp_refused_connection",
     [](const ScriptedServer&, const ScriptedServer&, std::uint16_t port) {
       return Target{"ftp://127.0.0.1:" + std::to_string(port) + "/f.bin", {}};
     },
     {"network error: FTP connection: Connection refused"},
     true},
    {"not_found",
     [](const ScriptedServer& http, const ScriptedServer&, std::uint16_t) { return Target{http.url("/missing.bin"), {}}; },
     {"server responded with HTTP 404: \"http://127.0.0.1:", "/missing.bin\""},
     false,
     true},
    {"secrets_left_out_of_a_status",
     [](const ScriptedServer& http, const ScriptedServer&, std::uint16_t) {
       std::string address = http.url("/missing.bin?token=secret");
       address.insert(address.find("//") + 2, "user:password@");
       return Target{address, {}};
     },
     {"server responded with HTTP 404: \"http://127.0.0.1:", "/missing.bin\""},
     false,
     true},
    {"unknown_host",
     [](const ScriptedServer&, const ScriptedServer&, std::uint16_t) { return Target{"http://nosuch.invalid/f.bin", {}}; },
     {"network error: unknown host nosuch.invalid"},
     true},
    {"header_over_the_limit",
     [](const ScriptedServer& http, const ScriptedServer&, std::uint16_t) { return Target{http.url("/huge-header.bin"), {}}; },
     {"the response header from 127.0.0.1:", "is larger than 100 KiB"},
     true},
    {"refused_connection",
     [](const ScriptedServer&, const ScriptedServer&, std::uint16_t port) {
       return Target{"http://127.0.0.1:" + std::to_string(port) + "/f.bin", {}};
     },
     {"network error: connection refused by 127.0.0.1:"},
     true},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, FailureClasses, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::transfer
