#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/hub_api/fetch_hub_json.hpp"
#include "nuvex-core/hub_api/hub_repo.hpp"
#include "nuvex-core/hub_api/hub_search.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "testing/hub_server/hub_stand_in.hpp"
#include "testing/launchers/gtest_skip.hpp"

namespace nuvex::core::hub {
namespace {

using testing::hub_server::HubRequest;
using testing::hub_server::HubStandIn;

class HubApiAgainstStandIn : public ::testing::Test {
 protected:
  // The framework calls this once before the first test, and a failure here cannot be returned.
  // The reason is therefore stored, and SetUp acts on it in each test.
  static void SetUpTestSuite() {
    auto started = HubStandIn::start();
    if (!started) {
      start_error_ = started.error().message;
      // A missing server binary only skips the tests; any other start error makes them fail in
      // SetUp.
      skip_ = started.error().kind == testing::launchers::LaunchError::Kind::missing_binary;
      return;
    }
    hub_ = std::move(*started);
  }
  static void TearDownTestSuite() { hub_.reset(); }
  // The endpoint is set for each test because settings_ belongs to the fixture object, which the
  // framework creates anew every time.
  void SetUp() override {
    if (skip_) GTEST_SKIP() << start_error_;
    ASSERT_TRUE(hub_) << start_error_;
    settings_.hugging_face.endpoint = hub_->endpoint();
    settings_.hugging_face.folder = "/models";
  }

  // Built at each call, so a token that a test has just changed is used by the next request.
  HubFetch fetch() const { return HubFetch{.settings = settings_, .env = env_, .http = {}, .limit = kHubCallLimit}; }
  std::string api(std::string_view repo) const { return hub_->endpoint() + "/api/models/" + std::string(repo) + "/revision/main?blobs=true"; }
  // The final true lets the configured token go with the request; the gated and private cases
  // depend on it.
  std::expected<ApiRepo, std::string> repo_answer(std::string_view repo) const {
    return fetch_hub_json<ApiRepo>(fetch(), api(repo), true);
  }
  // The server's list grows over the whole suite, so this is only meaningful right after a call
  // that did send a request.
  HubRequest last_request() const {
    auto all = hub_->requests();
    return all.empty() ? HubRequest{} : all.back();
  }

  // Static because the suite-wide setup has no fixture object, and inline so that the members need
  // no separate definition.
  static inline std::unique_ptr<HubStandIn> hub_;
  static inline std::string start_error_;
  static inline bool skip_ = false;
  settings::Settings settings_;
  platform::FakeEnvironment env_;
};

// The same refusal is reported by what the user can do about it. Without a token it is needsToken.
// With a wrong one, the gated repository gives gated and the private one badToken. Clearing the
// token at the end brings needsToken back, so no earlier success is remembered.
TEST_F(HubApiAgainstStandIn, TokenDecidesBetweenNeedsTokenGatedAndBadToken) {
  EXPECT_EQ(repo_answer("acme/gated-model").error(), "hf:needsToken");
  EXPECT_FALSE(last_request().authorization);
  settings_.hugging_face.token = "hf_wrong";
  EXPECT_EQ(repo_answer("acme/gated-model").error(), "hf:gated");
  EXPECT_TRUE(last_request().authorization);
  EXPECT_EQ(repo_answer("acme/private-model").error(), "hf:badToken");
  settings_.hugging_face.token = std::string(HubStandIn::kToken);
  auto repo = repo_answer("acme/private-model");
  ASSERT_TRUE(repo.has_value()) << repo.error();
  EXPECT_TRUE(repo->is_private);
  settings_.hugging_face.token.clear();
  EXPECT_EQ(repo_answer("acme/private-model").error(), "hf:needsToken");
}

TEST_F(HubApiAgainstStandIn, StatusesAndCodesBecomeTheirKinds) {
  struct Row {
    const char* repo;
    const char* code;
  };
  // The error code sent by the server can outweigh the status: 404 with GatedRepo is gated, not
  // notFound, and 400 with RevisionNotFound is notFound. A bare 403 already means gated, and the
  // lower-case "gatedrepo" does not turn a 500 into gated.
  for (const Row& row : {Row{"faults/s404-GatedRepo", "hf:gated"}, Row{"faults/s400-RevisionNotFound", "hf:notFound"},
                         Row{"faults/s403", "hf:gated"}, Row{"faults/s402", "hf:server"}, Row{"faults/s500", "hf:server"},
                         Row{"faults/s429", "hf:rateLimited"}, Row{"faults/s403-gatedrepo", "hf:gated"},
                         Row{"faults/s500-gatedrepo", "hf:server"}, Row{"acme/none-such", "hf:notFound"}}) {
    EXPECT_EQ(repo_answer(row.repo).error(), row.code) << row.repo;
  }
}

TEST_F(HubApiAgainstStandIn, LogLinesCarryStatusCodeAndPathOnly) {
  log::CapturedLog captured;
  settings_.hugging_face.token = "hf_secret_in_settings";
  EXPECT_EQ(repo_answer("faults/high-byte").error(), "hf:server") << "the unreadable code counts as none";
  // The dash stands for the code that could not be read.
  EXPECT_TRUE(captured.contains("Hugging Face answered 400 (-) for /api/models/faults/high-byte/revision/main"));
  EXPECT_EQ(repo_answer("faults/s401-GatedRepo").error(), "hf:gated");
  EXPECT_TRUE(captured.contains("Hugging Face answered 401 (GatedRepo) for /api/models/faults/s401-GatedRepo/revision/main"));
  // The query, the token and the server's address must stay out of every line, since logs may be
  // passed on; only the path identifies the request.
  for (const std::string& line : captured.sink().lines()) {
    EXPECT_EQ(line.find("blobs"), std::string::npos) << line;
    EXPECT_EQ(line.find("hf_secret_in_settings"), std::string::npos) << line;
    EXPECT_EQ(line.find("127.0.0.1"), std::string::npos) << line;
  }
}

TEST_F(HubApiAgainstStandIn, UnreadableSuccessIsServerAfterOneWarning) {
  for (const char* repo : {"faults/html-200", "edge/private-null"}) {
    // A new capture for each repository keeps the count of one warning from adding up over the
    // loop.
    log::CapturedLog captured;
    EXPECT_EQ(repo_answer(repo).error(), "hf:server") << repo;
    std::size_t warnings = 0;
    for (const std::string& line : captured.sink().lines()) {
      warnings += line.find("Hugging Face sent something unexpected: ") != std::string::npos;
    }
    EXPECT_EQ(warnings, 1u) << repo;
  }
}

TEST_F(HubApiAgainstStandIn, NoAnswerIsNetwork) {
  {
    log::CapturedLog captured;
    // The answer is a success, but a body over the limit is treated like no answer at all, not
    // like an unreadable one, which would be hf:server.
    EXPECT_EQ(repo_answer("faults/huge").error(), "hf:network") << "a success body over 32 MiB";
    EXPECT_TRUE(captured.contains("Hugging Face: "));
  }
  {
    log::CapturedLog captured;
    HubFetch bounded = fetch();
    // The short limit keeps the test from waiting for kHubCallLimit on a server that does not
    // answer. Unlike the oversized body, running out of time leaves no Hugging Face line in the
    // log.
    bounded.limit = std::chrono::seconds(1);
    EXPECT_EQ(fetch_hub_json<ApiRepo>(bounded, api("faults/hang"), false).error(), "hf:network");
    for (const std::string& line : captured.sink().lines()) EXPECT_EQ(line.find("Hugging Face"), std::string::npos) << line;
  }
  // Text that is no address at all is notFound rather than network.
  EXPECT_EQ(fetch_hub_json<ApiRepo>(fetch(), "not an address", false).error(), "hf:notFound");
}

TEST_F(HubApiAgainstStandIn, TokenIsNeverSentToAPlainHttpHostThatIsNotLoopback) {
  settings_.hugging_face.token = std::string(HubStandIn::kToken);
  log::CapturedLog captured;
  // A name that resolves nowhere: the request fails, but never with the token.
  auto answer = fetch_hub_json<ApiRepo>(fetch(), "http://hub.invalid/api/models/a/b/revision/main", true);
  EXPECT_EQ(answer.error(), "hf:network");
  // The log line proves that the token was held back; the network error alone would not, as the
  // name never resolves.
  EXPECT_TRUE(captured.contains("hub token withheld"));
}

TEST_F(HubApiAgainstStandIn, SearchSendsTrimmedWordsWithoutTokenAndKeepsOwnedIds) {
  settings_.hugging_face.token = std::string(HubStandIn::kToken);
  // Blank words trim to nothing, and the search turns into the trending list, which has no search
  // parameter and another sort key.
  auto trending = hf_search(fetch(), "   ");
  ASSERT_TRUE(trending.has_value()) << trending.error();
  EXPECT_EQ(last_request().path, "/api/models?sort=trendingScore&direction=-1&limit=12");
  // A token is configured above, yet search goes without it.
  EXPECT_FALSE(last_request().authorization);
  ASSERT_EQ(trending->size(), 3u);
  EXPECT_EQ((*trending)[0].id, "acme/tiny-llama-GGUF");
  EXPECT_TRUE((*trending)[0].gguf);
  EXPECT_TRUE((*trending)[1].gated) << "gated \"auto\"";
  EXPECT_EQ((*trending)[1].downloads, std::nullopt);
  // The GGUF tag is compared with regard to case, so this hit does not count as GGUF.
  EXPECT_FALSE((*trending)[2].gguf) << "the tag GGUF in upper case";
  EXPECT_TRUE((*trending)[2].gated) << "gated 1";

  auto found = hf_search(fetch(), " llama 3 ");
  ASSERT_TRUE(found.has_value()) << found.error();
  // The outer spaces are gone and the inner one is sent as %20.
  EXPECT_EQ(last_request().path, "/api/models?search=llama%203&sort=downloads&direction=-1&limit=12");
  EXPECT_EQ(found->size(), 2u);
}

TEST_F(HubApiAgainstStandIn, ListingOfTheGgufRepository) {
  auto repo = hf_repo(fetch(), "acme/tiny-llama-GGUF");
  ASSERT_TRUE(repo.has_value()) << repo.error();
  EXPECT_EQ(last_request().path, "/api/models/acme/tiny-llama-GGUF/revision/main?blobs=true");
  EXPECT_EQ(repo->sha, "0123456789abcdef0123456789abcdef01234567");
  EXPECT_TRUE(repo->gguf);
  EXPECT_EQ(repo->files.size(), 9u);
  EXPECT_EQ(repo->suggestion.variant, "Q4_K_M");
  EXPECT_EQ(repo->folder, "/models/acme/tiny-llama-GGUF");
  EXPECT_EQ(repo->page_url, hub_->endpoint() + "/acme/tiny-llama-GGUF");
  ASSERT_TRUE(repo->files[2].sha256.has_value());
  // A SHA-256 hash written in hexadecimal has 64 digits.
  EXPECT_EQ(repo->files[2].sha256->size(), 64u);
}

TEST_F(HubApiAgainstStandIn, ListingEdgesAndReferencesThatAskNothing) {
  // A pasted page address works as a reference. Its revision stays percent-encoded in the request,
  // so that its slashes do not split the path, and is decoded to "refs/pr/1" in the result. The
  // folder "sub" is not part of the request.
  auto odd = hf_repo(fetch(), hub_->endpoint() + "/edge/odd-files/tree/refs%2Fpr%2F1/sub");
  ASSERT_TRUE(odd.has_value()) << odd.error();
  EXPECT_EQ(last_request().path, "/api/models/edge/odd-files/revision/refs%2Fpr%2F1?blobs=true");
  EXPECT_EQ(odd->revision, "refs/pr/1");
  // An empty sha in the answer is replaced by the requested revision.
  EXPECT_EQ(odd->sha, "refs/pr/1") << "an empty sha";
  EXPECT_EQ(odd->files.size(), 6u) << "the sibling without rfilename is left out";
  EXPECT_TRUE(odd->gguf);

  // When the answer has no id, or an unusable one, the id that was asked for is used, and the
  // download folder is built from it.
  auto no_id = hf_repo(fetch(), "edge/no-id");
  ASSERT_TRUE(no_id.has_value()) << no_id.error();
  EXPECT_EQ(no_id->id, "edge/no-id");
  auto bad_id = hf_repo(fetch(), "edge/bad-id");
  ASSERT_TRUE(bad_id.has_value()) << bad_id.error();
  EXPECT_EQ(bad_id->id, "edge/bad-id");
  EXPECT_EQ(bad_id->folder, "/models/edge/bad-id");
  auto dataset = hf_repo(fetch(), "datasets/org/set");
  ASSERT_TRUE(dataset.has_value()) << dataset.error();
  // Datasets keep the "datasets" part in their folder, so a model of the same name gets a
  // different one.
  EXPECT_EQ(dataset->folder, "/models/datasets/org/set");

  // The count is taken before the loop to show that these inputs, links to single files among
  // them, are refused before anything is sent.
  const std::size_t asked = hub_->requests().size();
  for (const std::string& input : {std::string("not a repo"), hub_->endpoint() + "/acme/plain-bert/blob/main/config.json",
                                  hub_->endpoint() + "/acme/plain-bert/resolve/main/config.json", std::string("")}) {
    EXPECT_EQ(hf_repo(fetch(), input).error(), "hf:notFound") << input;
  }
  EXPECT_EQ(hub_->requests().size(), asked) << "no request for input that names no repository";
}

}  // namespace
}  // namespace nuvex::core::hub
