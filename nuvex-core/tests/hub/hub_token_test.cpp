/*
 * Checks where the hub token is taken from and which texts count as a token. Each TokenCase
 * describes a small world of one setting, some variables and some files; the parameterized test
 * builds it in a temporary folder and a fake environment, then compares the result of hub_token
 * with the expected token and its source. The cases together fix the order of the sources and show
 * which failures pass on to the next source and which end the search. A separate test covers the
 * trimming in clean_token.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-core/hub/hub_token.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::hub {
namespace {

using fixtures_dir = testing::fixtures::TempDir;

struct TokenCase {
  const char* what;
  std::string setting;
  // Values may hold "{dir}", the case's temporary folder.
  std::map<std::string, std::string, std::less<>> vars;
  // Files to write under the temporary folder: relative path, contents.
  std::vector<std::pair<std::string, std::string>> files;
  // nullopt means that the search must end without a token, even when some file in the case holds
  // one.
  std::optional<HubToken> expected;
  bool account_home_is_dir = false;  // the password database's home is the temporary folder
};
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.what; }

std::optional<HubToken> token(std::string text, TokenSource source) { return HubToken{std::move(text), source}; }

// Replaces each "{dir}" in turn, 5 being the length of that marker. The search restarts at the
// front after a replacement, so the loop ends only because the folder's path does not itself
// contain the marker.
std::string expand(std::string value, const std::string& dir) {
  for (std::size_t at; (at = value.find("{dir}")) != std::string::npos;) value.replace(at, 5, dir);
  return value;
}

class HubTokenOrder : public ::testing::TestWithParam<TokenCase> {};

TEST_P(HubTokenOrder, FirstUsableSourceWins) {
  const TokenCase& c = GetParam();
  auto dir = fixtures_dir::create("hub-token");
  ASSERT_TRUE(dir) << dir.error();
  platform::FakeEnvironment env;
  // Variables are expanded here because the folder's path is known only at run time, after the
  // parameter list has been built.
  for (const auto& [name, value] : c.vars) env.set(name, expand(value, dir->path().string()));
  if (c.account_home_is_dir) env.set_account_home(dir->path().string());
  for (const auto& [relative, contents] : c.files) {
    const auto path = *dir / relative;
    // Names such as "home/token" lie in folders that do not exist yet, and writing the file would
    // fail without them.
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(testing::fixtures::write_text_file(path, contents));
  }
  settings::HuggingFace section;
  section.token = c.setting;
  EXPECT_EQ(hub_token(section, env), c.expected);
}

// The order is the setting, HF_TOKEN, HUGGING_FACE_HUB_TOKEN, then a file. An unusable setting or
// variable passes the search on: "hf a" has an inner space, so "hf_env" wins. A token file named
// by HF_TOKEN_PATH is final: when it is missing, the good tokens under HF_HOME and HOME are not
// used.
INSTANTIATE_TEST_SUITE_P(
    Sources, HubTokenOrder,
    ::testing::Values(
        TokenCase{"setting_trimmed", " \u3000hf_set\n", {{"HF_TOKEN", "hf_env"}}, {}, token("hf_set", TokenSource::settings)},
        TokenCase{"setting_with_inner_space_passes_to_HF_TOKEN", "hf a", {{"HF_TOKEN", "hf_env"}}, {},
                  token("hf_env", TokenSource::environment)},
        TokenCase{"empty_HF_TOKEN_passes_to_the_old_name", "", {{"HF_TOKEN", ""}, {"HUGGING_FACE_HUB_TOKEN", "hf_old"}}, {},
                  token("hf_old", TokenSource::environment)},
        TokenCase{"empty_variables_pass_to_the_file",
                  "",
                  {{"HF_TOKEN", ""}, {"HUGGING_FACE_HUB_TOKEN", " "}, {"HF_TOKEN_PATH", "{dir}/tok"}},
                  {{"tok", "hf_file"}},
                  token("hf_file", TokenSource::login)},
        TokenCase{"non_utf8_variable_counts_as_unset", "", {{"HF_TOKEN", "hf_\xff"}, {"HUGGING_FACE_HUB_TOKEN", "hf_old"}}, {},
                  token("hf_old", TokenSource::environment)},
        TokenCase{"missing_HF_TOKEN_PATH_file_ends_the_search",
                  "",
                  {{"HF_TOKEN_PATH", "{dir}/missing"}, {"HF_HOME", "{dir}/home"}, {"HOME", "{dir}"}},
                  {{"home/token", "hf_home"}, {".cache/huggingface/token", "hf_profile"}},
                  std::nullopt},
        TokenCase{"file_with_trailing_line_break", "", {{"HF_HOME", "{dir}/home"}}, {{"home/token", "hf_home\n"}},
                  token("hf_home", TokenSource::login)},
        TokenCase{"file_with_two_lines_gives_none", "", {{"HF_HOME", "{dir}/home"}}, {{"home/token", "hf_one\nhf_two\n"}},
                  std::nullopt},
        TokenCase{"non_utf8_file_gives_none", "", {{"HF_HOME", "{dir}/home"}}, {{"home/token", "hf_\xff"}}, std::nullopt},
        TokenCase{"xdg_cache_home", "", {{"XDG_CACHE_HOME", "{dir}/cache"}, {"HOME", "{dir}"}},
                  {{"cache/huggingface/token", "hf_cache"}, {".cache/huggingface/token", "hf_profile"}},
                  token("hf_cache", TokenSource::login)},
        TokenCase{"profile_from_HOME", "", {{"HOME", "{dir}"}}, {{".cache/huggingface/token", "hf_profile"}},
                  token("hf_profile", TokenSource::login)},
        TokenCase{"profile_from_the_password_database", "", {}, {{".cache/huggingface/token", "hf_account"}},
                  token("hf_account", TokenSource::login), true},
        TokenCase{"nothing_anywhere", "", {{"HOME", "{dir}"}}, {}, std::nullopt}));

// White space at the ends is removed, including the no-break space and the line separator, but
// inside the text it makes the whole token unusable instead of being dropped. Text of white space
// alone gives nullopt, not an empty token.
TEST(CleanToken, TrimsUnicodeWhiteSpaceAndRefusesItInside) {
  EXPECT_EQ(clean_token("\u00a0hf_x\u2028"), "hf_x");
  EXPECT_EQ(clean_token(" \t\r\n"), std::nullopt);
  EXPECT_EQ(clean_token("hf\u3000x"), std::nullopt);
  EXPECT_EQ(clean_token("hf\tx"), std::nullopt);
}

}  // namespace
}  // namespace nuvex::core::hub
