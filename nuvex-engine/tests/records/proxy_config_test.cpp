#include "nuvex-engine/records/proxy_config.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "nuvex-engine/tests/records/support/tree_read.hpp"

namespace nuvex::engine::records {
namespace {

using test::read_tree;
using test::refusal;
using test::stored_text;

struct Read {
  const char* name;
  const char* text;
  ProxyConfig expected;
};
void PrintTo(const Read& c, std::ostream* os) { *os << c.name; }

class ProxyConfigReads : public ::testing::TestWithParam<Read> {};

TEST_P(ProxyConfigReads, ToTheVariant) {
  auto r = read_tree<ProxyConfig>(GetParam().text);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, GetParam().expected);
  // The text road gives the same record.
  auto t = json::read_text<ProxyConfig>(GetParam().text);
  ASSERT_TRUE(t) << t.error().message();
  EXPECT_EQ(*t, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ProxyConfigReads,
    ::testing::Values(
        Read{"none_drops_other_keys", R"({"url":"http://p:1","type":"none"})", ProxyConfig{ProxyConfig::None{}}},
        Read{"system", R"({"type":"system"})", ProxyConfig{ProxyConfig::System{}}},
        Read{"http_without_credentials", R"({"type":"http","url":"p:3128"})",
             ProxyConfig{ProxyConfig::Http{"p:3128", std::nullopt, std::nullopt}}},
        Read{"socks5_with_credentials", R"({"password":"pw","url":"socks5h://p","type":"socks5","username":"u","x":[1]})",
             ProxyConfig{ProxyConfig::Socks5{"socks5h://p", "u", "pw"}}},
        Read{"http_null_credentials", R"({"type":"http","url":"p","username":null,"password":null})",
             ProxyConfig{ProxyConfig::Http{"p", std::nullopt, std::nullopt}}},
        Read{"array_http_address_alone", R"(["http","http://p:8080"])",
             ProxyConfig{ProxyConfig::Http{"http://p:8080", std::nullopt, std::nullopt}}},
        Read{"array_socks5_full", R"(["socks5","p","u","pw"])", ProxyConfig{ProxyConfig::Socks5{"p", "u", "pw"}}},
        Read{"array_system_alone", R"(["system"])", ProxyConfig{ProxyConfig::System{}}}),
    [](const ::testing::TestParamInfo<Read>& info) { return std::string(info.param.name); });

class ProxyConfigRefused : public ::testing::TestWithParam<test::Refused> {};

TEST_P(ProxyConfigRefused, WithTheExactMessage) { EXPECT_EQ(refusal<ProxyConfig>(GetParam().text), GetParam().message); }

INSTANTIATE_TEST_SUITE_P(
    Values, ProxyConfigRefused,
    ::testing::Values(
        test::Refused{"tag_capitals", R"({"type":"HTTP","url":"p"})",
                "unknown variant `HTTP`, expected one of `none`, `system`, `http`, `socks5`"},
        test::Refused{"tag_number", R"({"type":2})", "invalid type: integer `2`, expected variant identifier"},
        test::Refused{"socks5_without_url", R"({"type":"socks5","username":"u"})", "missing field `url`"},
        test::Refused{"url_number", R"({"type":"http","url":1})", "invalid type: integer `1`, expected a string"},
        test::Refused{"username_bool", R"({"type":"http","url":"p","username":false})",
                "invalid type: boolean `false`, expected a string"},
        test::Refused{"empty_object", "{}", "missing field `type`"},
        test::Refused{"empty_array", "[]", "missing field `type`"},
        test::Refused{"array_system_then_more", R"(["system",null])", "invalid length 1, expected 0 elements in sequence"},
        test::Refused{"array_http_without_url", R"(["http"])",
                "invalid length 0, expected struct variant ProxyConfig::Http with 3 elements"},
        test::Refused{"array_socks5_without_url", R"(["socks5"])",
                "invalid length 0, expected struct variant ProxyConfig::Socks5 with 3 elements"},
        test::Refused{"array_http_too_long", R"(["http","p",null,null,1])", "invalid length 5, expected fewer elements in array"},
        test::Refused{"bare_string", R"("none")", "invalid type: string \"none\", expected internally tagged enum ProxyConfig"},
        test::Refused{"null", "null", "invalid type: null, expected internally tagged enum ProxyConfig"}),
    [](const ::testing::TestParamInfo<test::Refused>& info) { return std::string(info.param.name); });

TEST(ProxyConfigWrite, TagFirstThenEveryField) {
  const ProxyConfig http{ProxyConfig::Http{"p:3128", std::nullopt, std::nullopt}};
  EXPECT_EQ(*json::write_text(http), R"({"type":"http","url":"p:3128","username":null,"password":null})");
  // Stored through a value tree, the keys come out in byte order.
  EXPECT_EQ(stored_text(http), R"({"password":null,"type":"http","url":"p:3128","username":null})");
  EXPECT_EQ(*json::write_text(ProxyConfig{ProxyConfig::None{}}), R"({"type":"none"})");
  EXPECT_EQ(*json::write_text(ProxyConfig{ProxyConfig::System{}}), R"({"type":"system"})");
  EXPECT_EQ(*json::write_text(ProxyConfig{ProxyConfig::Socks5{"s", "u", "p"}}),
            R"({"type":"socks5","url":"s","username":"u","password":"p"})");
  EXPECT_EQ(*json::write_text(std::optional<ProxyConfig>{}), "null");
}

}  // namespace
}  // namespace nuvex::engine::records
