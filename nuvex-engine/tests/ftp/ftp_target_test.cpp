#include <gtest/gtest.h>

#include "nuvex-engine/ftp/ftp_target.hpp"

namespace nuvex::engine::ftp {
namespace {

using records::Credentials;
using records::EngineError;

std::shared_ptr<core::Engine> engine_with(core::Engine::TlsBuild tls) {
  core::EngineConfig config;
  config.connect_timeout = std::chrono::seconds(7);
  return core::Engine::create(config, std::move(tls));
}

std::shared_ptr<core::Engine> engine() {
  return engine_with([]() -> std::expected<core::Engine::TlsConfigPtr, std::string> {
    return std::make_shared<const http::TlsClientConfig>();
  });
}

std::expected<FtpTarget, EngineError> validate(std::string_view address,
                                               const std::optional<Credentials>& credentials = std::nullopt) {
  auto url = url::Url::parse(address);
  EXPECT_TRUE(url.has_value()) << address;
  return validate_ftp_url(*engine(), *url, credentials);
}

constexpr std::string_view kNoFile = "the FTP URL does not name a file";
constexpr std::string_view kControl = "control characters are not allowed in FTP URLs or credentials";

struct Refusal {
  std::string_view name;
  std::string_view url;
  std::string_view text;
};

void PrintTo(const Refusal& row, std::ostream* os) { *os << row.name; }

class ValidateFtpUrlRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(ValidateFtpUrlRefuses, WithItsInvalidUrlText) {
  const auto target = validate(GetParam().url, Credentials{"stored\r\nuser", "x"});
  ASSERT_FALSE(target.has_value());
  EXPECT_EQ(target.error(), EngineError::invalid_url(std::string(GetParam().text)));
}

// The stored credentials above carry a line break: a row that reaches them shows they are checked.
const Refusal kRefusals[] = {
    {"HttpScheme", "http://example.com/file.bin", "unsupported scheme http"},
    {"RootPath", "ftp://example.com/", kNoFile},
    {"NoPath", "ftps://example.com", kNoFile},
    {"Folder", "ftp://example.com/pub/", kNoFile},
    {"SlashOnlyAfterDecoding", "ftp://example.com/pub%2F", kNoFile},
    {"CarriageReturnInPath", "ftp://example.com/a%0Db", kControl},
    {"LineFeedInPath", "ftp://example.com/a%0Ab", kControl},
    {"NulInPath", "ftp://example.com/a%00b", kControl},
    {"LineFeedInUser", "ftp://us%0Aer:pw@example.com/f", kControl},
    {"CarriageReturnInPassword", "ftp://user:p%0Dw@example.com/f", kControl},
    {"NulInPassword", "ftp://user:p%00w@example.com/f", kControl},
    {"StoredCredentials", "ftp://example.com/f", kControl},
};

INSTANTIATE_TEST_SUITE_P(Rows, ValidateFtpUrlRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ValidateFtpUrl, DecodesTheUserAndThePathAndKeepsATab) {
  const auto target = validate("ftp://a%40b:p%3Aw@example.com:2121/dir/my%20file%09x.bin");
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->user, "a@b");
  EXPECT_EQ(target->password, "p:w");
  EXPECT_EQ(target->path, "/dir/my file\tx.bin");
  EXPECT_EQ(target->host, "example.com");
  EXPECT_EQ(target->port, 2121);
  EXPECT_FALSE(target->secure);
  EXPECT_EQ(target->tls, nullptr);
  EXPECT_EQ(target->connect_timeout, std::chrono::seconds(7));
}

TEST(ValidateFtpUrl, ChoosesTheLoginFromTheUrlThenTheCredentialsThenAnonymous) {
  const Credentials stored{"stored", "kept"};
  struct Row {
    std::string_view url;
    std::optional<Credentials> credentials;
    std::string_view user;
    std::string_view password;
  } rows[] = {
      {"ftp://joe@example.com/f", stored, "joe", ""},          // a user without password: empty
      {"ftp://joe:pw@example.com/f", stored, "joe", "pw"},     // the URL's login wins
      {"ftp://:pw@example.com/f", stored, "stored", "kept"},   // no user: the URL's password is ignored
      {"ftp://example.com/f", std::nullopt, kAnonymousUser, anonymous_password()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    const auto target = validate(row.url, row.credentials);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->user, row.user);
    EXPECT_EQ(target->password, row.password);
  }
  EXPECT_EQ(anonymous_password().size(), 10U);
  EXPECT_TRUE(anonymous_password().ends_with('@'));
}

TEST(ValidateFtpUrl, GivesAnIpv6HostWithoutBracketsAndPort21ForBothSchemes) {
  for (std::string_view url : {"ftp://[::1]/f", "ftps://[::1]/f"}) {
    SCOPED_TRACE(url);
    const auto target = validate(url);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->host, "::1");
    EXPECT_EQ(target->port, 21);
  }
  for (std::string_view url : {"ftp://h:990/f", "ftps://h:990/f"}) {
    SCOPED_TRACE(url);
    const auto target = validate(url);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->port, 990);
  }
}

TEST(ValidateFtpUrl, SecureTargetsCarryTheEnginesTlsPolicyOrItsFailure) {
  const auto target = validate("ftps://example.com/f");
  ASSERT_TRUE(target.has_value());
  EXPECT_TRUE(target->secure);
  EXPECT_NE(target->tls, nullptr);

  auto failing = engine_with([]() -> std::expected<core::Engine::TlsConfigPtr, std::string> {
    return std::unexpected(std::string("no roots"));
  });
  auto url = url::Url::parse("ftps://example.com/f");
  const auto refused = validate_ftp_url(*failing, *url, std::nullopt);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), EngineError::network("TLS setup failed: no roots"));
  // A plain target never asks for TLS.
  EXPECT_TRUE(validate_ftp_url(*failing, *url::Url::parse("ftp://example.com/f"), std::nullopt).has_value());
}

}  // namespace
}  // namespace nuvex::engine::ftp
