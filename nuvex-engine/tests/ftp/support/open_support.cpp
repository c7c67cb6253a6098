#include "support/open_support.hpp"

#include "nuvex-engine/http/client/tls_config.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::engine::ftp::test {

std::shared_ptr<const FtpTarget> target_of(std::string_view address, const std::string& ca_file,
                                           const std::optional<records::Credentials>& credentials) {
  core::EngineConfig config;
  config.connect_timeout = std::chrono::seconds(10);
  auto engine = core::Engine::create(
      config, http::engine_tls_build(ca_file.empty() ? std::nullopt : std::optional<std::filesystem::path>(ca_file)));
  auto url = url::Url::parse(address);
  EXPECT_TRUE(url.has_value()) << address;
  if (!url) return nullptr;
  auto target = validate_ftp_url(*engine, *url, credentials);
  EXPECT_TRUE(target.has_value()) << address;
  if (!target) return nullptr;
  return std::make_shared<const FtpTarget>(std::move(*target));
}

std::shared_ptr<const FtpTarget> with_host(const std::shared_ptr<const FtpTarget>& target, std::string host) {
  auto copy = *target;
  copy.host = std::move(host);
  return std::make_shared<const FtpTarget>(std::move(copy));
}

segmented::FetchFailure failure_of(FtpOpenResult result) {
  if (auto* failure = std::get_if<segmented::FetchFailure>(&result)) return std::move(*failure);
  ADD_FAILURE() << (std::holds_alternative<FtpSession>(result) ? "the open succeeded" : "the open was stopped");
  return segmented::FetchFailure{records::EngineError::internal("no failure"), std::nullopt, {}, false};
}

std::optional<FtpSession> session_of(FtpOpenResult result) {
  if (auto* session = std::get_if<FtpSession>(&result)) return std::move(*session);
  if (auto* failure = std::get_if<segmented::FetchFailure>(&result)) {
    ADD_FAILURE() << "the open failed: " << records::debug_text(failure->error);
  } else {
    ADD_FAILURE() << "the open was stopped";
  }
  return std::nullopt;
}

FtpOpenResult open_once_admitted(const std::shared_ptr<const FtpTarget>& target) {
  std::optional<FtpOpenResult> result;
  testing::fixtures::eventually([&] {
    result.emplace(ftp_open(target, {}));
    auto* failure = std::get_if<segmented::FetchFailure>(&*result);
    return failure == nullptr || failure->retry_class != records::RetryClass::Throttled;
  });
  return std::move(*result);
}

}  // namespace nuvex::engine::ftp::test
