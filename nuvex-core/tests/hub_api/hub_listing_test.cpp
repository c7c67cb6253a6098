/*
 * Checks the pure steps around the hub's search and repository listing: building the request
 * addresses, reading the JSON answers and turning them into the records shown to the user. Nothing
 * is sent; each test hands text or an answer record to one function and compares the result. The
 * listing tests also fix which value stands in when the answer lacks one, and that the local
 * folder and page address follow from the id that was accepted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/hub_api/hub_repo.hpp"
#include "nuvex-core/hub_api/hub_search.hpp"

namespace nuvex::core::hub {
namespace {

constexpr std::string_view kEndpoint = "http://127.0.0.1:9";

TEST(HubSearchAddress, BlankIsTrendingAndWordsAreTrimmedAndEscaped) {
  EXPECT_EQ(search_address(kEndpoint, "   "), "http://127.0.0.1:9/api/models?sort=trendingScore&direction=-1&limit=12");
  // Trimming covers the ideographic space U+3000 as well as ASCII blanks. The inner space survives
  // and becomes %20, and a search with words sorts by downloads instead of trending score.
  EXPECT_EQ(search_address(kEndpoint, "\u3000 llama 3 \t"),
            "http://127.0.0.1:9/api/models?search=llama%203&sort=downloads&direction=-1&limit=12");
  // Escaping works on UTF-8 bytes, so "é" gives two escapes, %C3%A9. Even "-", "." and "_" are
  // escaped, though a URL would allow them bare.
  EXPECT_EQ(encode_all_but_alphanumeric("a-b/c.d_é"), "a%2Db%2Fc%2Ed%5F%C3%A9");
}

TEST(HubSearchHits, HitsWithoutOwnerAreDroppedAndOnlyLowerCaseGgufCounts) {
  // Four hits go in and two come out: "lonely" has no owner before a slash, and the third has no
  // id at all. A null count such as `likes` reads as absent and does not fail the whole answer.
  auto hits = json::read_text<std::vector<ApiHit>>(
      R"([{"id":"a/b","tags":["gguf"],"gated":"auto","trendingScore":3},{"id":"lonely"},{"downloads":4},)"
      R"({"id":"c/d","tags":["GGUF"],"downloads":7,"likes":null,"pipeline_tag":"x"}])");
  ASSERT_TRUE(hits.has_value()) << hits.error().message();
  const auto kept = search_hits(*hits);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], (HfSearchHit{.id = "a/b", .downloads = {}, .likes = {}, .pipeline_tag = {}, .gguf = true,
                                  .gated = true}));
  EXPECT_EQ(kept[1], (HfSearchHit{.id = "c/d", .downloads = 7, .likes = {}, .pipeline_tag = "x", .gguf = false,
                                  .gated = false}));
}

TEST(HubListingAddress, RevisionIsEscapedAndDefaultsToMain) {
  HubRef ref{.repo = "org/set", .revision = std::nullopt, .path = std::nullopt, .kind = RepoKind::dataset};
  EXPECT_EQ(listing_address(kEndpoint, ref), "http://127.0.0.1:9/api/datasets/org/set/revision/main?blobs=true");
  // The slashes in a revision must be escaped, or "refs/pr/1" would add path steps to the address.
  // The slash in the repo stays as it is.
  ref = HubRef{.repo = "a/b", .revision = "refs/pr/1", .path = std::nullopt, .kind = RepoKind::model};
  EXPECT_EQ(listing_address(kEndpoint, ref), "http://127.0.0.1:9/api/models/a/b/revision/refs%2Fpr%2F1?blobs=true");
}

TEST(HubRepoFiles, SizeFallsBackAndOnlyWellFormedChecksumsStay) {
  const std::string upper(64, 'A');
  struct Row {
    ApiSibling sibling;
    std::optional<RepoFile> expected;
  };
  // The file's own size wins over the LFS size (4, not 9), the LFS size is used when it is
  // missing, and 0 when both are. A checksum needs 64 hex digits: 63 digits or a leading "g" drop
  // only the checksum and keep the file. Upper-case digits are kept as written.
  const std::vector<Row> rows = {
      {ApiSibling{"", 5, std::nullopt}, std::nullopt},
      {ApiSibling{"a", std::nullopt, ApiLfs{std::nullopt, 9}}, RepoFile{"a", 9, std::nullopt}},
      {ApiSibling{"b", std::nullopt, std::nullopt}, RepoFile{"b", 0, std::nullopt}},
      {ApiSibling{"c", 4, ApiLfs{std::string(63, 'a'), 9}}, RepoFile{"c", 4, std::nullopt}},
      {ApiSibling{"d", 4, ApiLfs{"g" + std::string(63, 'a'), 9}}, RepoFile{"d", 4, std::nullopt}},
      {ApiSibling{"e", 4, ApiLfs{upper, 9}}, RepoFile{"e", 4, upper}},
  };
  for (const Row& row : rows) EXPECT_EQ(repo_file_of(row.sibling), row.expected) << row.sibling.rfilename;
}

TEST(HubRepoGguf, ExtensionOfTheFileNameInAnyCaseOrTheTag) {
  EXPECT_TRUE(holds_gguf({}, {RepoFile{"Model.Q4_K_M.GGUF", 1, std::nullopt}}));
  // The ending must belong to the last path step; a folder called "x.gguf" does not count.
  EXPECT_FALSE(holds_gguf({}, {RepoFile{"x.gguf/README", 1, std::nullopt}}));
  EXPECT_TRUE(holds_gguf({"gguf"}, {}));
  EXPECT_FALSE(holds_gguf({"GGUF"}, {}));
}

TEST(HubRepoListing, FallbacksFolderAndPageAddress) {
  const HubRef dataset{.repo = "org/set", .revision = std::nullopt, .path = std::nullopt, .kind = RepoKind::dataset};
  ApiRepo answer;
  // `gated` is a raw JSON value because it can be a text such as "manual" as well as a boolean;
  // this text counts as gated.
  answer.gated = json::Value(std::string("manual"));
  answer.siblings = {ApiSibling{"data/train.csv", 3, std::nullopt}, ApiSibling{"", 1, std::nullopt}};
  const HfRepo repo = repo_listing(kEndpoint, "/m/Models", dataset, answer);
  EXPECT_EQ(repo.id, "org/set") << "no id: the reference's repo";
  EXPECT_EQ(repo.revision, "main");
  EXPECT_EQ(repo.sha, "main") << "empty sha: the revision";
  EXPECT_TRUE(repo.gated);
  EXPECT_EQ(repo.folder, "/m/Models/datasets/org/set");
  EXPECT_EQ(repo.page_url, "http://127.0.0.1:9/datasets/org/set");
  ASSERT_EQ(repo.files.size(), 1u);
  EXPECT_EQ(repo.files[0].path, "data/train.csv");
}

TEST(HubRepoListing, AnUnusualAnsweredIdIsNotTaken) {
  const HubRef ref{.repo = "edge/bad-id", .revision = "v1", .path = "sub", .kind = RepoKind::model};
  // The folder and the page address are built from the id, so an answered id with "..", a
  // backslash, or more or fewer than two steps must not reach them. "api/x" is refused although it
  // has two plain steps. Each of these falls back to the reference's repo.
  for (const char* id : {"../../.config/autostart", "a/b/c", "api/x", "onlyname", "a/..", "a/b\\c"}) {
    ApiRepo answer;
    answer.id = id;
    answer.sha = "abc";
    const HfRepo repo = repo_listing(kEndpoint, "/m", ref, answer);
    EXPECT_EQ(repo.id, "edge/bad-id") << id;
    EXPECT_EQ(repo.folder, "/m/edge/bad-id") << id;
    EXPECT_EQ(repo.page_url, "http://127.0.0.1:9/edge/bad-id") << id;
    EXPECT_EQ(repo.revision, "v1");
    EXPECT_EQ(repo.path, "sub");
  }
  // An id that differs only in letter case is taken, so the answer's spelling replaces the one
  // asked for.
  ApiRepo usual;
  usual.id = "Edge/Bad-Id";
  EXPECT_EQ(repo_listing(kEndpoint, "/m", ref, usual).id, "Edge/Bad-Id");
}

TEST(HubRepoRecord, WrittenWithEveryKeyInOrder) {
  HfRepo repo;
  repo.id = "a/b";
  repo.files = {RepoFile{"x", 1, std::nullopt}};
  auto text = json::write_text(repo);
  ASSERT_TRUE(text.has_value());
  // The text is compared as a whole, so key order and the writing of absent values as null, not as
  // left-out keys, are both part of what is checked.
  EXPECT_EQ(*text,
            R"({"kind":"model","id":"a/b","sha":"","revision":"","gated":false,"private":false,"downloads":null,)"
            R"("likes":null,"pipelineTag":null,"library":null,"gguf":false,"files":[{"path":"x","size":1,"sha256":null}],)"
            R"("path":null,"pageUrl":"","folder":"",)"
            R"("suggestion":{"variants":[],"variant":null,"extras":[],"files":[]}})");
}

}  // namespace
}  // namespace nuvex::core::hub
