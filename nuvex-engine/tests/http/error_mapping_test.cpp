#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "nuvex-engine/http/fetch_error.hpp"
#include "nuvex-engine/http/relay_chunk.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineError;

TEST(ErrorChainText, SkipsCausesAlreadyInTheText) {
  EXPECT_EQ(error_chain_text("error sending request", {"connection refused", "connection refused"}),
            "error sending request: connection refused");
  EXPECT_EQ(error_chain_text("a", {}), "a");
  EXPECT_EQ(error_chain_text("a", {"b", "c", "b: c"}), "a: b: c");
  EXPECT_EQ(error_chain_text("request to host failed", {"host"}), "request to host failed");
}

struct MapCase {
  const char* label;
  ClientError error;
  FetchError want;
};
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.label; }

class FromClientError : public ::testing::TestWithParam<MapCase> {};

TEST_P(FromClientError, Table) {
  const auto& c = GetParam();
  EXPECT_EQ(FetchError::from_client_error(c.error), c.want);
}

ClientError client(ClientErrorKind kind, std::vector<ErrorCause> causes, bool timed_out = false) {
  return ClientError{kind, "error sending request", timed_out, std::move(causes)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FromClientError,
    ::testing::Values(
        MapCase{"timeout_in_third_cause",
                client(ClientErrorKind::Build, {{"a", false}, {"b", false}, {"timed out", true}}),
                FetchError{EngineError::timeout(), std::nullopt, RetryClass::MayMend}},
        MapCase{"own_timeout", client(ClientErrorKind::Body, {}, true),
                FetchError{EngineError::timeout(), std::nullopt, RetryClass::MayMend}},
        MapCase{"build", client(ClientErrorKind::Build, {{"URL without a host", false}}),
                FetchError{EngineError::invalid_url("error sending request: URL without a host"), std::nullopt, RetryClass::Permanent}},
        MapCase{"redirect", client(ClientErrorKind::Redirect, {{"Number of redirects hit maximum amount", false}}),
                FetchError{EngineError::network(
                               "too many redirects: error sending request: Number of redirects hit maximum amount"),
                           std::nullopt, RetryClass::Permanent}},
        MapCase{"connect", client(ClientErrorKind::Connect, {{"Couldn't connect to server", false}}),
                FetchError{EngineError::network("error sending request: Couldn't connect to server"), std::nullopt,
                           RetryClass::Transport}},
        MapCase{"stopped", client(ClientErrorKind::Stopped, {}),
                FetchError{EngineError::paused(), std::nullopt, RetryClass::Permanent}},
        // Repeating cannot mend a certificate that does not verify or a CA file that cannot be read.
        MapCase{"certificate", client(ClientErrorKind::Certificate, {{"SSL peer certificate or SSH remote key was not OK", false}}),
                FetchError{EngineError::network("error sending request: SSL peer certificate or SSH remote key was not OK"),
                           std::nullopt, RetryClass::Permanent}},
        MapCase{"untrusted_certificate",
                ClientError{ClientErrorKind::Certificate, "the certificate of 127.0.0.1:8443 is not trusted", false, {}},
                FetchError{EngineError::network("the certificate of 127.0.0.1:8443 is not trusted"), std::nullopt,
                           RetryClass::Permanent}},
        MapCase{"ca_file", ClientError{ClientErrorKind::Certificate, "cannot read the CA file /x.pem", false, {}},
                FetchError{EngineError::network("cannot read the CA file /x.pem"), std::nullopt, RetryClass::Permanent}},
        // An unknown host may resolve later (the network comes up): retried like a refused connection.
        MapCase{"unknown_host", ClientError{ClientErrorKind::Connect, "unknown host nosuch.invalid", false, {}},
                FetchError{EngineError::network("unknown host nosuch.invalid"), std::nullopt, RetryClass::Transport}}));

struct RecordingRelay : core::RelayReleaser {
  std::vector<std::tuple<std::string, std::uint64_t, std::string>> released;
  void release_range(std::string_view id, std::uint64_t start, std::string_view reason) override {
    released.emplace_back(std::string(id), start, std::string(reason));
  }
};

TEST(RejectRelayChunk, CountsHandsBackAndMarksTheChunk) {
  RecordingRelay relay;
  std::atomic<std::uint64_t> failed{2};
  core::RelayedRange job{"dl-1", 4096, std::nullopt, 0, false};
  const FetchError error = reject_relay_chunk(job, relay, failed, "staged Relay chunk has the wrong size");
  EXPECT_EQ(error, (FetchError{EngineError::internal("staged Relay chunk has the wrong size"), std::nullopt, RetryClass::MayMend}));
  EXPECT_EQ(failed.load(), 3u);
  EXPECT_TRUE(job.released);
  ASSERT_EQ(relay.released.size(), 1u);
  EXPECT_EQ(relay.released[0], std::make_tuple(std::string("dl-1"), std::uint64_t{4096},
                                               std::string("staged Relay chunk has the wrong size")));
}

}  // namespace
}  // namespace nuvex::engine::http
