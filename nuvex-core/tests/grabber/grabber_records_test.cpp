#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/grabber/found_file.hpp"
#include "nuvex-core/grabber/grabber_config.hpp"
#include "testing/records/record_outcome.hpp"

namespace nuvex::core::grabber {
namespace {

using testing::records::read_outcome;
using testing::records::replaced;
using testing::records::ReadCase;
using testing::records::ReadTable;
using testing::records::Via;

const std::string config_default =
    R"({"startUrl":"","depth":2,"scope":"sameHost","extensions":[],"includeEmbedded":false,"filesAnyHost":true,)"
    R"("maxPages":2000,"concurrency":6,"exclude":["logout","signout"],"fetchSizes":true,"login":null,"userAgent":"","cookies":""})";
const std::string login_default = R"({"username":"","password":"","formUrl":null,"formFields":[]})";

constexpr auto config = read_outcome<GrabberConfig>;
constexpr auto login = read_outcome<Login>;
constexpr auto scope = read_outcome<Scope>;
constexpr auto found = read_outcome<FoundFile>;

TEST_P(ReadTable, GivesRecordOrExactMessage) {
  const auto& c = GetParam();
  EXPECT_EQ(c.read(c.input, c.via), c.expected) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Configs, ReadTable,
    ::testing::Values(
        ReadCase{"start_url_only", config, Via::text, R"({"startUrl":"https://e/"})",
                 "ok " + replaced(config_default, R"("startUrl":"")", R"("startUrl":"https://e/")")},
        ReadCase{"start_url_only", config, Via::tree, R"({"startUrl":"https://e/"})",
                 "ok " + replaced(config_default, R"("startUrl":"")", R"("startUrl":"https://e/")")},
        ReadCase{"empty_array", config, Via::tree, "[]", "ok " + config_default},
        ReadCase{"short_array", config, Via::tree, R"(["s",3,"subPath"])",
                 "ok " + replaced(replaced(replaced(config_default, R"("startUrl":"")", R"("startUrl":"s")"), R"("depth":2)", R"("depth":3)"),
                              "sameHost", "subPath")},
        ReadCase{"array_of_14", config, Via::tree, R"(["",2,"any",[],false,true,2000,6,[],true,null,"","",1])",
                 "invalid length 14, expected fewer elements in array"},
        ReadCase{"login_partial", config, Via::tree, R"({"login":{"username":"u","formFields":[["user","{username}"]]}})",
                 "ok " + replaced(config_default, R"("login":null)",
                              R"("login":{"username":"u","password":"","formUrl":null,"formFields":[["user","{username}"]]})")},
        ReadCase{"user_agent_null", config, Via::tree, R"({"userAgent":null})", "invalid type: null, expected a string"},
        ReadCase{"cookies_null", config, Via::text, R"({"cookies":null})", "invalid type: null, expected a string at line 1 column 15"},
        ReadCase{"depth_negative", config, Via::tree, R"({"depth":-1})", "invalid value: integer `-1`, expected u32"},
        ReadCase{"scope_capitalised", config, Via::tree, R"({"scope":"SameHost"})",
                 "unknown variant `SameHost`, expected one of `sameHost`, `sameDomain`, `subPath`, `any`"},
        ReadCase{"repeated_key", config, Via::text, R"({"depth":1,"depth":2})", "duplicate field `depth` at line 1 column 19"},
        ReadCase{"not_record", config, Via::tree, "true", "invalid type: boolean `true`, expected struct GrabberConfig"}));

INSTANTIATE_TEST_SUITE_P(
    LoginsAndScopes, ReadTable,
    ::testing::Values(ReadCase{"login_empty", login, Via::tree, "{}", "ok " + login_default},
                      ReadCase{"login_array_of_4", login, Via::text, R"(["u","p","https://e/login",[["a","b"]]])",
                               R"(ok {"username":"u","password":"p","formUrl":"https://e/login","formFields":[["a","b"]]})"},
                      ReadCase{"login_password_null", login, Via::tree, R"({"password":null})", "invalid type: null, expected a string"},
                      ReadCase{"login_field_not_pair", login, Via::tree, R"({"formFields":[["a","b","c"]]})",
                               "invalid length 3, expected fewer elements in array"},
                      ReadCase{"scope_names", scope, Via::text, R"("sameDomain")", R"(ok "sameDomain")"},
                      ReadCase{"scope_one_key_object", scope, Via::tree, R"({"any":null})", R"(ok "any")"}));

INSTANTIATE_TEST_SUITE_P(
    FoundFiles, ReadTable,
    ::testing::Values(
        ReadCase{"required_only", found, Via::tree, R"({"url":"https://e/a.zip","fileName":"a.zip","referer":"https://e/","depth":1})",
                 R"(ok {"url":"https://e/a.zip","fileName":"a.zip","size":null,"mime":null,"referer":"https://e/","depth":1})"},
        ReadCase{"array_of_6", found, Via::text, R"(["https://e/a.zip","a.zip",10,"application/zip","https://e/",0])",
                 R"(ok {"url":"https://e/a.zip","fileName":"a.zip","size":10,"mime":"application/zip","referer":"https://e/","depth":0})"},
        ReadCase{"array_of_5", found, Via::tree, R"(["u","n",1,null,"r"])", "invalid length 5, expected struct FoundFile with 6 elements"},
        ReadCase{"array_of_5", found, Via::text, R"(["u","n",1,null,"r"])",
                 "invalid length 5, expected struct FoundFile with 6 elements at line 1 column 20"},
        ReadCase{"without_referer", found, Via::tree, R"({"url":"u","fileName":"n","depth":1})", "missing field `referer`"},
        ReadCase{"size_negative", found, Via::tree, R"({"url":"u","fileName":"n","size":-1,"referer":"r","depth":1})",
                 "invalid value: integer `-1`, expected u64"}));

TEST(GrabberRecordWrite, DefaultConfigWritesAllThirteenKeysAndReadsBack) {
  const GrabberConfig d;
  auto text = json::write_text(d);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, config_default);
  GrabberConfig c;
  c.scope = Scope::same_domain;
  c.login = Login{"u", "p", std::nullopt, {{"user", "{username}"}}};
  auto tree = json::write_value(c);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->as_object()->size(), 13u);
  auto back = json::read_value<GrabberConfig>(*tree);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, c);
}

}  // namespace
}  // namespace nuvex::core::grabber
