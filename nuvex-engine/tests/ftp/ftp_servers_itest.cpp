#include <gtest/gtest.h>

#include "nuvex-engine/ftp/ftp_session.hpp"
#include "support/fake_resolver.hpp"
#include "support/open_support.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/pure_ftpd.hpp"
#include "testing/launchers/vsftpd.hpp"

namespace nuvex::engine::ftp {
namespace {

using records::EngineError;
using records::RetryClass;
using testing::launchers::PureFtpd;
using testing::launchers::Vsftpd;

TEST(FtpServers, VsftpdOverFtpsLogsInAndAnswersSizeWithTheFilesSize) {
  NUVEX_LAUNCH_OR_SKIP(server, Vsftpd::start({.tls = true}));
  ASSERT_TRUE(testing::fixtures::write_content_file(server.files() / "file.bin", 100'000, 7).has_value());
  auto session = test::session_of(ftp_open(test::target_of(server.url("/file.bin", true), server.ca_file()), {}));
  ASSERT_TRUE(session.has_value());
  const auto size = session->command("SIZE /file.bin", {});
  ASSERT_TRUE(std::holds_alternative<FtpReply>(size));
  EXPECT_EQ(std::get<FtpReply>(size), (FtpReply{213, "213 100000\r\n"}));
  // A refused command is an answer too, and the session carries on.
  const auto missing = session->command("SIZE /missing.bin", {});
  ASSERT_TRUE(std::holds_alternative<FtpReply>(missing));
  EXPECT_EQ(std::get<FtpReply>(missing).code, 550);
  const auto again = session->command("SIZE /file.bin", {});
  ASSERT_TRUE(std::holds_alternative<FtpReply>(again));
  EXPECT_EQ(std::get<FtpReply>(again).code, 213);
}

TEST(FtpServers, VsftpdWithACertificateForAnotherNameFailsAsTls) {
  NUVEX_LAUNCH_OR_SKIP(server, Vsftpd::start({.tls = true}));
  // The name resolves to the server, whose certificate names localhost and 127.0.0.1 only.
  auto resolver = std::make_shared<test::FakeResolver>(std::vector<std::string>{"127.0.0.1"});
  const auto target = test::with_host(test::target_of(server.url("/f", true), server.ca_file()), "files.example");
  const auto failure = test::failure_of(ftp_open(target, {}, FtpNetwork{resolver}));
  const auto* ftp = failure.error.get<records::engine_error::Ftp>();
  ASSERT_NE(ftp, nullptr) << records::debug_text(failure.error);
  EXPECT_TRUE(ftp->message.starts_with("TLS: ")) << ftp->message;
  EXPECT_NE(ftp->message.find("files.example"), std::string::npos) << ftp->message;
  EXPECT_EQ(failure.retry_class, RetryClass::Permanent);
}

TEST(FtpServers, AThirdSessionOverVsftpdsLimitPerAddressIsAConnectionLimit) {
  NUVEX_LAUNCH_OR_SKIP(server, Vsftpd::start({.max_per_ip = 2}));
  const auto target = test::target_of(server.url("/f"));
  auto first = test::session_of(test::open_once_admitted(target));
  auto second = test::session_of(test::open_once_admitted(target));
  ASSERT_TRUE(first && second);
  const auto failure = test::failure_of(ftp_open(target, {}));
  EXPECT_EQ(failure.error, EngineError::network("FTP: 421 421 There are too many connections from your internet address."));
  EXPECT_EQ(failure.retry_class, RetryClass::Throttled);
}

TEST(FtpServers, PureFtpdLogsInAVirtualUserAndRefusesAThirdSessionAsAConnectionLimit) {
  NUVEX_LAUNCH_OR_SKIP(server, PureFtpd::start({.tls = true, .max_per_ip = 2}));
  const records::Credentials login{"joe", "secret"};
  const auto target = test::target_of(server.url("/f", true), server.ca_file(), login);
  auto first = test::session_of(test::open_once_admitted(target));
  auto second = test::session_of(test::open_once_admitted(target));
  ASSERT_TRUE(first && second);
  const auto failure = test::failure_of(ftp_open(target, {}));
  EXPECT_EQ(failure.retry_class, RetryClass::Throttled) << records::debug_text(failure.error);
  const auto* network = failure.error.get<records::engine_error::Network>();
  ASSERT_NE(network, nullptr);
  EXPECT_TRUE(network->message.starts_with("FTP: 421 ")) << network->message;
}

}  // namespace
}  // namespace nuvex::engine::ftp
