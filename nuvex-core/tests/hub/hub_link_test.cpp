#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "nuvex-core/hub/hub_endpoint.hpp"
#include "nuvex-core/hub/hub_link.hpp"

namespace nuvex::core::hub {
namespace {

constexpr std::string_view kEndpoint = "https://huggingface.co";

std::optional<HubLink> repo(std::string name, RepoKind kind = RepoKind::model,
                            std::optional<std::string> revision = std::nullopt,
                            std::optional<std::string> path = std::nullopt) {
  return RepoLink{HubRef{.repo = std::move(name), .revision = std::move(revision), .path = std::move(path), .kind = kind}};
}
std::optional<HubLink> file(std::string url) { return FileLink{std::move(url)}; }

struct LinkCase {
  const char* what;
  std::string input;
  std::optional<HubLink> expected;
  std::string endpoint = std::string(kEndpoint);
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.what; }

class ParseHubLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ParseHubLink, Reads) {
  const LinkCase& c = GetParam();
  EXPECT_EQ(parse_hub_link(c.input, c.endpoint), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bare, ParseHubLink,
    ::testing::Values(LinkCase{"owner_and_name", "Qwen/Qwen3-8B", repo("Qwen/Qwen3-8B")},
                      LinkCase{"dataset", "datasets/owner/name", repo("owner/name", RepoKind::dataset)},
                      LinkCase{"dataset_without_owner", "datasets/name", std::nullopt},
                      LinkCase{"three_parts", "owner/name/extra", std::nullopt},
                      LinkCase{"trimmed", "  owner/name \n", repo("owner/name")},
                      LinkCase{"space_inside", "owner/na me", std::nullopt},
                      LinkCase{"owner_starting_with_dash", "-owner/name", std::nullopt},
                      LinkCase{"name_starting_with_dot", "owner/.name", std::nullopt},
                      LinkCase{"name_with_two_dots", "owner/na..me", std::nullopt},
                      LinkCase{"owner_of_97", std::string(97, 'a') + "/name", std::nullopt},
                      LinkCase{"owner_of_96", std::string(96, 'a') + "/name", repo(std::string(96, 'a') + "/name")},
                      LinkCase{"reserved_owner", "models/name", std::nullopt},
                      LinkCase{"empty_part", "owner//name", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    Links, ParseHubLink,
    ::testing::Values(
        LinkCase{"repository_page", "https://huggingface.co/org/model", repo("org/model")},
        LinkCase{"www_host", "https://www.huggingface.co/org/model", repo("org/model")},
        LinkCase{"short_host", "https://hf.co/org/model", repo("org/model")},
        LinkCase{"mirror_host", "https://hf-mirror.com/org/model", repo("org/model")},
        LinkCase{"other_host", "https://example.com/org/model", std::nullopt},
        LinkCase{"endpoint_host", "http://www.hub.internal:8080/org/model", repo("org/model"), "https://hub.internal"},
        LinkCase{"reserved_first_segment", "https://huggingface.co/models/org", std::nullopt},
        LinkCase{"spaces_page", "https://huggingface.co/spaces/org/app", std::nullopt},
        LinkCase{"dataset_page", "https://huggingface.co/datasets/org/data", repo("org/data", RepoKind::dataset)},
        LinkCase{"folder", "https://huggingface.co/o/n/tree/main/sub/dir", repo("o/n", RepoKind::model, "main", "sub/dir")},
        LinkCase{"folder_without_path", "https://huggingface.co/o/n/tree/main", repo("o/n", RepoKind::model, "main")},
        LinkCase{"tree_alone", "https://huggingface.co/o/n/tree", repo("o/n")},
        LinkCase{"file_page", "https://huggingface.co/o/n/blob/main/dir/file.gguf?download=1#top",
                 file("https://huggingface.co/o/n/resolve/main/dir/file.gguf")},
        LinkCase{"dataset_file_page", "https://huggingface.co/datasets/o/n/blob/v1/a.csv",
                 file("https://huggingface.co/datasets/o/n/resolve/v1/a.csv")},
        LinkCase{"blob_without_file", "https://huggingface.co/o/n/blob/main", repo("o/n")},
        LinkCase{"download_link", "https://huggingface.co/o/n/resolve/main/file", std::nullopt},
        LinkCase{"discussions", "https://huggingface.co/o/n/discussions", repo("o/n")},
        LinkCase{"decoded_segments", "https://huggingface.co/Qwen%2D3/m", repo("Qwen-3/m")},
        LinkCase{"other_scheme", "ftp://huggingface.co/o/n", std::nullopt},
        LinkCase{"unparsable", "https://", std::nullopt}));

TEST(IsRepoNamePart, Rules) {
  EXPECT_TRUE(is_repo_name_part("a_b-c.d"));
  EXPECT_FALSE(is_repo_name_part(""));
  EXPECT_FALSE(is_repo_name_part("a+b"));
  EXPECT_FALSE(is_repo_name_part("é"));
}

TEST(HubEndpoint, SettingThenEnvironmentThenThePublicHub) {
  platform::FakeEnvironment none;
  using Vars = std::map<std::string, std::string, std::less<>>;
  platform::FakeEnvironment env(Vars{{"HF_ENDPOINT", "https://env.example/hub/"}});
  platform::FakeEnvironment bad_env(Vars{{"HF_ENDPOINT", "not a url"}});
  settings::HuggingFace section;
  EXPECT_EQ(hub_endpoint(section, none), "https://huggingface.co");
  EXPECT_EQ(hub_endpoint(section, env), "https://env.example/hub");
  EXPECT_EQ(hub_endpoint(section, bad_env), "https://huggingface.co");
  for (const char* ignored : {"   ", "ftp://mirror.example", "mirror.example"}) {
    section.endpoint = ignored;
    EXPECT_EQ(hub_endpoint(section, env), "https://env.example/hub") << ignored;
  }
  section.endpoint = "  https://Mirror.Example/prefix// ";
  EXPECT_EQ(hub_endpoint(section, env), "https://Mirror.Example/prefix");
}

}  // namespace
}  // namespace nuvex::core::hub
