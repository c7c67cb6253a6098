/*
 * Opens FTP sessions against a scripted local server and compares the commands that the server
 * logged with the expected login sequence. Each server test starts its own server, often with a
 * scenario that makes one step fail or stall, then checks the session or failure returned. A log
 * is read in full only after the connection has closed, so tests drop the session before they call
 * `closed_talker`. The last two tests replace name resolution with a fake resolver to check which
 * address is used.
 */
#include <gtest/gtest.h>

#include <future>

#include "nuvex-engine/ftp/ftp_session.hpp"
#include "support/fake_resolver.hpp"
#include "support/open_support.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/scripted_ftp.hpp"

namespace nuvex::engine::ftp {
namespace {

using records::EngineError;
using records::RetryClass;
using testing::launchers::FtpConnectionLog;
using testing::launchers::ScriptedFtp;
using Verbs = std::vector<std::string>;

// The one connection that talked, once the server has seen it close.
FtpConnectionLog closed_talker(const ScriptedFtp& server) {
  // The server notices a close on its own side and some time after the client, so the log is
  // awaited rather than read at once. The caller must have ended its session first, or no closed
  // connection will appear.
  EXPECT_TRUE(server.wait_for([](const auto& log) {
    return std::any_of(log.begin(), log.end(), [](const auto& c) { return !c.commands.empty() && c.closed; });
  }));
  const auto talking = server.talking_connections();
  EXPECT_EQ(talking.size(), 1U);
  // The expectation above records a failure but does not leave the function, so an empty list must
  // not reach `back()`.
  return talking.empty() ? FtpConnectionLog{} : talking.back();
}

void put_file(const ScriptedFtp& server, std::string_view name, std::string_view content) {
  ASSERT_TRUE(testing::fixtures::write_text_file(server.files() / name, content).has_value());
}

TEST(FtpOpen, FtpsSecuresBeforeTheLoginAndSetsBinaryBeforeTheFirstFileCommand) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({.tls = true}));
  // The text is exactly 12 bytes long, which is the number in the SIZE reply checked below.
  put_file(server, "file.bin", "twelve bytes");
  auto session = test::session_of(
      ftp_open(test::target_of(server.url("/file.bin", true), server.ca_file(), records::Credentials{"joe", "secret"}), {}));
  ASSERT_TRUE(session.has_value());
  const auto size = session->command("SIZE /file.bin", {});
  ASSERT_TRUE(std::holds_alternative<FtpReply>(size));
  EXPECT_EQ(std::get<FtpReply>(size), (FtpReply{213, "213 12\r\n"}));
  // Destroying the session closes the connection, which `closed_talker` waits for.
  session.reset();

  const auto talker = closed_talker(server);
  // libcurl asks for the working folder after the login (PWD); the protection commands follow USER
  // and PASS there, still before any file command.
  EXPECT_EQ(talker.commands, (Verbs{"AUTH TLS", "USER joe", "PASS secret", "PBSZ 0", "PROT P", "PWD ", "TYPE I",
                                    "SIZE /file.bin"}));
}

// The server could do TLS, but the URL is plain ftp, so the verbs must start with USER and contain
// no AUTH.
TEST(FtpOpen, PlainFtpNeverAsksForTlsEvenWhenTheServerOffersIt) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({.tls = true}));
  auto session = test::session_of(ftp_open(test::target_of(server.url("/file.bin")), {}));
  ASSERT_TRUE(session.has_value());
  session.reset();
  const auto talker = closed_talker(server);
  EXPECT_EQ(talker.verbs(), (Verbs{"USER", "PASS", "PWD", "TYPE"}));
  // The target has no credentials, so the anonymous login is used.
  EXPECT_EQ(talker.commands[0], "USER anonymous");
  EXPECT_EQ(talker.commands[1], "PASS " + std::string(anonymous_password()));
}

TEST(FtpOpen, DroppingASessionClosesItWithoutQuitAndQuitEndsItPolitely) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({}));
  auto dropped = test::session_of(ftp_open(test::target_of(server.url("/f")), {}));
  ASSERT_TRUE(dropped.has_value());
  dropped.reset();
  // Must run before the second session is opened: the helper expects exactly one connection that
  // has talked.
  EXPECT_FALSE(closed_talker(server).has("QUIT"));

  auto ended = test::session_of(ftp_open(test::target_of(server.url("/f")), {}));
  ASSERT_TRUE(ended.has_value());
  // `quit` is called on an rvalue, so the session is given up here and must not be used
  // afterwards.
  std::move(*ended).quit({});
  // Two connections have talked by now, so `closed_talker` no longer fits; the last log entry is
  // the one that quit.
  ASSERT_TRUE(server.wait_for([](const auto& log) { return log.back().closed; }));
  EXPECT_EQ(server.talking_connections().back().verbs(), (Verbs{"USER", "PASS", "PWD", "TYPE", "QUIT"}));
}

TEST(FtpOpen, ASessionWhoseConnectionTheServerClosedNeverLogsInAgain) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({}));
  auto session = test::session_of(ftp_open(test::target_of(server.url("/f")), {}));
  ASSERT_TRUE(session.has_value());
  // Sent as an ordinary command, QUIT makes the server close the connection while the session
  // object lives on and can still be asked for more.
  ASSERT_TRUE(std::holds_alternative<FtpReply>(session->command("QUIT", {})));
  ASSERT_TRUE(server.wait_for([](const auto& log) { return log.back().closed; }));
  const auto after = session->command("NOOP", {});
  ASSERT_TRUE(std::holds_alternative<FtpClientFailure>(after));
  EXPECT_TRUE(std::holds_alternative<client_failure::Connection>(std::get<FtpClientFailure>(after)));
  // A silent reconnect with a new login would show up as a second talking connection.
  EXPECT_EQ(server.talking_connections().size(), 1U);
}

TEST(FtpOpen, AUserAnswered230SendsNoPassword) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({.scenario = "user-230"}));
  auto session = test::session_of(ftp_open(test::target_of(server.url("/f")), {}));
  ASSERT_TRUE(session.has_value());
  session.reset();
  // Reply 230 to USER means that the login is already complete, so PASS is missing while the
  // remaining steps stay the same.
  EXPECT_EQ(closed_talker(server).verbs(), (Verbs{"USER", "PWD", "TYPE"}));
}

TEST(FtpOpen, AnEmptyPasswordIsStillSentAfter331) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({.user = "joe", .password = ""}));
  auto session = test::session_of(ftp_open(test::target_of(server.url("/f"), "", records::Credentials{"joe", ""}), {}));
  ASSERT_TRUE(session.has_value());
  session.reset();
  const auto talker = closed_talker(server);
  // Guards the two index accesses below, which would otherwise run past the end of a short log.
  ASSERT_GE(talker.commands.size(), 2U);
  EXPECT_EQ(talker.commands[0], "USER joe");
  // The space after PASS stays even though nothing follows it.
  EXPECT_EQ(talker.commands[1], "PASS ");
}

// Once TLS is refused, no USER or PASS may follow, as they would travel unencrypted. The exact
// command list at the end proves that neither was sent.
TEST(FtpOpen, ARefusedAuthTlsEndsTheOpenWithoutAPlainLogin) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({.scenario = "refuse-auth", .tls = true}));
  const auto failure = test::failure_of(ftp_open(test::target_of(server.url("/f", true), server.ca_file()), {}));
  EXPECT_EQ(failure.error, EngineError::ftp("534 534 TLS is not available here."));
  EXPECT_EQ(failure.retry_class, RetryClass::Permanent);
  // libcurl asks once more with AUTH SSL before it gives up.
  EXPECT_EQ(closed_talker(server).commands, (Verbs{"AUTH TLS", "AUTH SSL"}));
}

// The refusal arrives as the greeting, before the client has sent a command, and must be classed
// like a 421 reply to a command.
TEST(FtpOpen, AGreeting421IsTheServersConnectionLimit) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({.scenario = "greet-421"}));
  const auto failure = test::failure_of(ftp_open(test::target_of(server.url("/f")), {}));
  EXPECT_EQ(failure.error, EngineError::network("FTP: 421 421 Too many users are connected, try again later."));
  EXPECT_EQ(failure.retry_class, RetryClass::Throttled);
}

// The hint at a connection limit stands in the first line only; the last line says just "Login
// failed." If only that line were passed on, the failure could not be told from a wrong password.
TEST(FtpOpen, AMultiLine530ReachesTheClassificationWithEveryLine) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({.scenario = "multiline-530"}));
  const auto failure = test::failure_of(ftp_open(test::target_of(server.url("/f")), {}));
  EXPECT_EQ(failure.error, EngineError::network("FTP: 530 530-Too many connections from your address.\r\n"
                                                "530-Please wait for one of them to end.\r\n530 Login failed."));
  EXPECT_EQ(failure.retry_class, RetryClass::Throttled);
}

// TYPE is the last step of an open, so this failure comes when the login has already succeeded.
// The half-open session must still be closed, and without a QUIT.
TEST(FtpOpen, ARefusedTypeFailsAfterTheLoginAndClosesWithoutQuit) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({.scenario = "refuse-type"}));
  const auto failure = test::failure_of(ftp_open(test::target_of(server.url("/f")), {}));
  EXPECT_EQ(failure.error, EngineError::ftp("504 504 Type not supported."));
  EXPECT_EQ(failure.retry_class, RetryClass::Permanent);
  EXPECT_EQ(closed_talker(server).verbs(), (Verbs{"USER", "PASS", "PWD", "TYPE"}));
}

TEST(FtpOpen, AStopWhileTheServerHoldsItsGreetingEndsTheOpenAndClosesTheSocket) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({.scenario = "hold-greeting"}));
  // Connections are counted from here, so entries already in the log are not mistaken for the one
  // under test.
  const auto before = server.connections().size();
  std::stop_source stop;
  auto pending = std::async(std::launch::async, [&] { return ftp_open(test::target_of(server.url("/f")), stop.get_token()); });
  // Stopping only after the server has seen the connection makes sure that the stop hits the wait
  // for the greeting and not an earlier step.
  ASSERT_TRUE(server.wait_for([&](const auto& log) { return log.size() > before; }));
  stop.request_stop();
  ASSERT_EQ(pending.wait_for(std::chrono::minutes(1)), std::future_status::ready);
  EXPECT_TRUE(std::holds_alternative<segmented::Stopped>(pending.get()));
  // Index `before` is the first connection added since the count was taken, the one that the stop
  // must have closed.
  EXPECT_TRUE(server.wait_for([&](const auto& log) { return log.size() > before && log[before].closed; }));
}

TEST(FtpOpen, OnlyTheFirstResolvedAddressIsTried) {
  NUVEX_LAUNCH_OR_SKIP(server, ScriptedFtp::start({}));
  // 127.0.0.2 refuses (the server listens on 127.0.0.1 only); the second address would answer.
  auto resolver = std::make_shared<test::FakeResolver>(std::vector<std::string>{"127.0.0.2", "127.0.0.1"});
  // Only the host is replaced by a name; the port remains that of the running server, as the
  // resolver check below confirms.
  const auto target = test::with_host(test::target_of(server.url("/f")), "files.example");
  const auto before = server.connections().size();
  const auto failure = test::failure_of(ftp_open(target, {}, FtpNetwork{resolver}));
  EXPECT_EQ(failure.error, EngineError::network("FTP connection: Connection refused"));
  EXPECT_EQ(failure.retry_class, RetryClass::Transport);
  EXPECT_EQ(resolver->asked(), std::vector<std::string>{"files.example:" + std::to_string(server.port())});
  EXPECT_EQ(server.connections().size(), before);

  // The same name pinned to the listening address connects.
  auto answering = std::make_shared<test::FakeResolver>(std::vector<std::string>{"127.0.0.1", "127.0.0.2"});
  EXPECT_TRUE(test::session_of(ftp_open(target, {}, FtpNetwork{answering})).has_value());
}

// Needs no server: the empty answer ends the open during the lookup, and the failure from
// `first_address` comes through unchanged, still Permanent.
TEST(FtpOpen, ALookUpFailureEndsTheOpenBeforeAnyConnection) {
  auto resolver = std::make_shared<test::FakeResolver>(std::vector<std::string>{});
  const auto target = test::target_of("ftp://files.example/f");
  const auto failure = test::failure_of(ftp_open(target, {}, FtpNetwork{resolver}));
  EXPECT_EQ(failure.error, EngineError::network("files.example has no address"));
  EXPECT_EQ(failure.retry_class, RetryClass::Permanent);
}

}  // namespace
}  // namespace nuvex::engine::ftp
