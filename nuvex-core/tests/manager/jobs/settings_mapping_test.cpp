/*
 * Runs tables of cases through the functions that turn stored settings and typed text into the
 * engine's proxy, its configuration, an expected checksum and the video tools' configuration. The
 * two configuration suites start from the default settings document, apply one change and examine
 * the result, so a row depends only on its own change. Engine rows carry their own expectations
 * about chosen fields, while video rows edit a default-made configuration that must then equal the
 * whole result. The same proxy rules show up in three of the suites, so a change to them has to be
 * followed through all three.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "nuvex-core/manager/jobs/checksum_text.hpp"
#include "nuvex-core/manager/jobs/engine_config_from_settings.hpp"
#include "nuvex-core/manager/jobs/proxy_from_settings.hpp"
#include "nuvex-core/manager/jobs/video_config_from_settings.hpp"
#include "support/settings_fixture.hpp"

namespace nuvex::core::manager::jobs {
namespace {

using engine::records::ChecksumAlgo;
using engine::records::ExpectedChecksum;
using engine::records::ProxyConfig;
using settings::ProxyMode;

// One stored proxy section and the engine proxy it must become. The texts are given as a user
// might type them, with blanks and missing parts.
struct ProxyCase {
  const char* name;
  ProxyMode mode;
  std::string address;
  std::string username;
  std::string password;
  ProxyConfig expected;
};
// The Modes suite passes no name generator, so its tests are numbered by position and this printer
// is what puts the case name into a failure message.
void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.name; }

class ProxyFromSettings : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyFromSettings, GivesTheEnginesProxy) {
  const auto& c = GetParam();
  // Each row leaves the bypass list empty, so the result depends on the mode, the address and the
  // login alone.
  const settings::Proxy proxy{
      .mode = c.mode, .address = c.address, .username = c.username, .password = c.password, .bypass = {}};
  EXPECT_EQ(proxy_from_settings(proxy), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ProxyFromSettings,
    ::testing::Values(
        ProxyCase{"none", ProxyMode::none, "10.0.0.5:3128", "", "", {ProxyConfig::None{}}},
        ProxyCase{"system", ProxyMode::system, "10.0.0.5:3128", "u", "p", {ProxyConfig::System{}}},
        ProxyCase{"http_address_trimmed",
                  ProxyMode::http,
                  " 10.0.0.5:3128 ",
                  "",
                  "",
                  {ProxyConfig::Http{"http://10.0.0.5:3128", std::nullopt, std::nullopt}}},
        ProxyCase{"scheme_kept_even_in_mode_http",
                  ProxyMode::http,
                  "socks5://127.0.0.1:1080",
                  "",
                  "",
                  {ProxyConfig::Http{"socks5://127.0.0.1:1080", std::nullopt, std::nullopt}}},
        ProxyCase{"socks5_resolves_names_itself",
                  ProxyMode::socks5,
                  "127.0.0.1:1080",
                  "",
                  "",
                  {ProxyConfig::Socks5{"socks5h://127.0.0.1:1080", std::nullopt, std::nullopt}}},
        ProxyCase{"http_blank_address_is_system", ProxyMode::http, " \t ", "u", "p", {ProxyConfig::System{}}},
        ProxyCase{"socks5_blank_address_is_system", ProxyMode::socks5, "", "", "", {ProxyConfig::System{}}},
        ProxyCase{"login_as_typed",
                  ProxyMode::http,
                  "proxy:8080",
                  " user ",
                  "pa ss",
                  {ProxyConfig::Http{"http://proxy:8080", " user ", "pa ss"}}},
        ProxyCase{"password_without_user",
                  ProxyMode::socks5,
                  "proxy:1080",
                  "",
                  "secret",
                  {ProxyConfig::Socks5{"socks5h://proxy:1080", std::nullopt, "secret"}}}));

// One settings change and what it must give in the engine's configuration.
struct ConfigCase {
  const char* name;
  // Edits the settings in place before they are mapped; the row for the fixed values changes
  // nothing.
  std::function<void(settings::Settings&)> change;
  // Holds the expectations itself, because some rows look at one field, others at several, and
  // some also at normalized().
  std::function<void(const engine::core::EngineConfig&)> check;
};
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

class EngineConfigFromSettings : public ::testing::TestWithParam<ConfigCase> {};

// The settings are a local object, so a row's change cannot reach the next row.
TEST_P(EngineConfigFromSettings, FollowsTheTable) {
  auto s = test::default_settings();
  GetParam().change(s);
  GetParam().check(engine_config_from_settings(s));
}

using Config = engine::core::EngineConfig;
using settings::Settings;
using std::chrono::seconds;

// The row with the largest 64-bit number of seconds guards the conversion to nanoseconds. A signed
// 64-bit count of nanoseconds ends near 9.2 billion seconds, so a plain multiplication would
// overflow and could give a tiny or negative time-out. Expecting more than a billion seconds
// accepts a value held at the top and refuses a wrapped one. For the limit per host, 0 means no
// limit and becomes nullopt, while 100,000 is held at 65,535, the largest value its 16-bit type
// can carry.
INSTANTIATE_TEST_SUITE_P(
    Fields, EngineConfigFromSettings,
    ::testing::Values(
        ConfigCase{"no_connections_give_one",
                   [](Settings& s) {
                     // Zero is a value the settings can hold, but a download needs at least one
                     // connection, so both counts are raised to 1.
                     s.downloads.max_connections = 0;
                     s.downloads.default_connections = 0;
                   },
                   [](const Config& c) {
                     EXPECT_EQ(c.max_connections, 1);
                     EXPECT_EQ(c.default_connections, 1);
                   }},
        ConfigCase{"connections_capped_at_32",
                   [](Settings& s) {
                     // One value far above the cap and one just past it: 200 and 33 both end at
                     // 32.
                     s.downloads.max_connections = 200;
                     s.downloads.default_connections = 33;
                   },
                   [](const Config& c) {
                     EXPECT_EQ(c.max_connections, 32);
                     EXPECT_EQ(c.default_connections, 32);
                     // The number of connections to start with does not follow the cap: it is 4
                     // while the other two counts are 32.
                     EXPECT_EQ(c.start_connections, 4);
                   }},
        ConfigCase{"default_above_max_ends_at_max",
                   [](Settings& s) {
                     // Both counts lie within 1 to 32, so neither is clamped, although the default
                     // is larger than the maximum.
                     s.downloads.max_connections = 8;
                     s.downloads.default_connections = 16;
                   },
                   [](const Config& c) {
                     // The mapping treats each count on its own and lets 16 through; it is
                     // normalized() that compares the two and lowers the default to 8. Code that
                     // reads the mapped configuration before that call can meet a default above
                     // the maximum.
                     EXPECT_EQ(c.default_connections, 16);
                     EXPECT_EQ(c.normalized().default_connections, 8);
                   }},
        ConfigCase{"time_outs_have_a_floor",
                   [](Settings& s) {
                     // Both values lie under their floors, and the floors differ: 1 s becomes 3 s
                     // for connecting, and 2 s becomes 5 s for reading.
                     s.connection.connect_timeout_secs = 1;
                     s.connection.read_timeout_secs = 2;
                   },
                   [](const Config& c) {
                     EXPECT_EQ(c.connect_timeout, seconds(3));
                     EXPECT_EQ(c.read_timeout, seconds(5));
                   }},
        ConfigCase{"time_outs_as_given",
                   [](Settings& s) {
                     // Both values are above their floors and pass through unchanged, which also
                     // shows that the two settings are not swapped.
                     s.connection.connect_timeout_secs = 7;
                     s.connection.read_timeout_secs = 90;
                   },
                   [](const Config& c) {
                     EXPECT_EQ(c.connect_timeout, seconds(7));
                     EXPECT_EQ(c.read_timeout, seconds(90));
                   }},
        ConfigCase{"huge_time_out_does_not_wrap",
                   [](Settings& s) { s.connection.read_timeout_secs = std::numeric_limits<std::uint64_t>::max(); },
                   [](const Config& c) { EXPECT_GT(c.read_timeout, seconds(1'000'000'000)); }},
        ConfigCase{"no_retries_give_one", [](Settings& s) { s.downloads.max_retries = 0; },
                   [](const Config& c) { EXPECT_EQ(c.max_retries, 1u); }},
        ConfigCase{"retries_as_given", [](Settings& s) { s.downloads.max_retries = 20; },
                   [](const Config& c) { EXPECT_EQ(c.max_retries, 20u); }},
        ConfigCase{"per_host_zero_is_no_cap", [](Settings& s) { s.connection.max_connections_per_host = 0; },
                   [](const Config& c) { EXPECT_EQ(c.per_host_limit, std::nullopt); }},
        ConfigCase{"per_host_capped_at_65535", [](Settings& s) { s.connection.max_connections_per_host = 100'000; },
                   [](const Config& c) { EXPECT_EQ(c.per_host_limit, std::optional<std::uint16_t>(65'535)); }},
        ConfigCase{"per_host_as_given", [](Settings& s) { s.connection.max_connections_per_host = 6; },
                   [](const Config& c) { EXPECT_EQ(c.per_host_limit, std::optional<std::uint16_t>(6)); }},
        ConfigCase{"blank_user_agent_is_the_browsers", [](Settings& s) { s.connection.user_agent = "  \t "; },
                   [](const Config& c) { EXPECT_EQ(c.user_agent, kBrowserUserAgent); }},
        ConfigCase{"user_agent_kept_exactly", [](Settings& s) { s.connection.user_agent = " x "; },
                   [](const Config& c) { EXPECT_EQ(c.user_agent, " x "); }},
        ConfigCase{"proxy_from_its_section",
                   [](Settings& s) {
                     s.proxy.mode = ProxyMode::http;
                     s.proxy.address = "p:3128";
                   },
                   [](const Config& c) {
                     EXPECT_EQ(c.proxy, (ProxyConfig{ProxyConfig::Http{"http://p:3128", std::nullopt, std::nullopt}}));
                   }},
        ConfigCase{"ffmpeg_trimmed", [](Settings& s) { s.video.ffmpeg_path = " /opt/ff/ffmpeg "; },
                   [](const Config& c) { EXPECT_EQ(c.ffmpeg_path, std::filesystem::path("/opt/ff/ffmpeg")); }},
        ConfigCase{"blank_ffmpeg_is_none", [](Settings& s) { s.video.ffmpeg_path = "   "; },
                   [](const Config& c) { EXPECT_EQ(c.ffmpeg_path, std::nullopt); }},
        ConfigCase{"fixed_values", [](Settings&) {},
                   [](const Config& c) {
                     // These values come from no setting changed in this table. The memory of a
                     // server's limit lasts 86,400 s, which is one day.
                     EXPECT_EQ(c.server_limit_memory, seconds(86'400));
                     // The sizes are whole powers of two in bytes: 1 MiB for the smallest split, 4
                     // MiB for the first request, 16 MiB for the largest request, 1 MiB for a
                     // write block and 64 MiB for the write buffers, enough for 64 such blocks.
                     EXPECT_EQ(c.min_split_size, 1'048'576u);
                     EXPECT_EQ(c.initial_request_size, 4'194'304u);
                     EXPECT_EQ(c.max_request_size, 16'777'216u);
                     EXPECT_EQ(c.write_block_size, 1'048'576u);
                     EXPECT_EQ(c.write_buffer_budget, 67'108'864u);
                     // Stored resume states hold full paths ending in this suffix, as the sample
                     // in stored_edits_test.cpp does, so a new suffix would not match the part
                     // files they name.
                     EXPECT_EQ(c.part_suffix, ".vandupart");
                     EXPECT_EQ(c.user_agent, kBrowserUserAgent);  // the default document names none
                     // The default document must already map to a normal form, so normalizing it
                     // changes nothing.
                     EXPECT_EQ(c, c.normalized());
                   }}));

// One typed checksum text and its reading; nullopt means that the text is refused as a whole.
struct ChecksumCase {
  const char* name;
  std::string text;
  std::optional<ExpectedChecksum> expected;
};
void PrintTo(const ChecksumCase& c, std::ostream* os) { *os << c.name; }

class ChecksumFromText : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(ChecksumFromText, ReadsAlgorithmAndDigits) {
  EXPECT_EQ(checksum_from_text(GetParam().text), GetParam().expected);
}

const std::string k32(32, 'a');
const std::string k40(40, 'b');
// Upper case here and lower case in the next constant, so that a row can show that digits are
// lower-cased before they are stored.
const std::string k64(64, 'C');
const std::string k64lower(64, 'c');

// A name before a colon picks the algorithm, whatever its case and the blanks around it, and SHA-1
// and SHA-256 may be written with or without the dash. Without a name, the number of digits after
// trimming decides: 32 is MD5, 40 is SHA-1 and any other length is read as SHA-256, so "ABCDEF"
// gives a SHA-256 value of "abcdef". An unknown name, a blank value or a character that is not a
// hex digit, such as a second colon, refuses the text.
INSTANTIATE_TEST_SUITE_P(
    Texts, ChecksumFromText,
    ::testing::Values(
        ChecksumCase{"named_sha256_lower_cased", "SHA-256:" + k64, ExpectedChecksum{ChecksumAlgo::Sha256, k64lower}},
        ChecksumCase{"name_and_value_trimmed", " sha256 : " + k64 + " ",
                     ExpectedChecksum{ChecksumAlgo::Sha256, k64lower}},
        ChecksumCase{"bare_32_digits_md5", k32, ExpectedChecksum{ChecksumAlgo::Md5, k32}},
        ChecksumCase{"bare_40_digits_sha1", " " + k40 + " ", ExpectedChecksum{ChecksumAlgo::Sha1, k40}},
        ChecksumCase{"bare_other_length_sha256", "ABCDEF", ExpectedChecksum{ChecksumAlgo::Sha256, "abcdef"}},
        ChecksumCase{"sha_dash_1", "sha-1:" + k40, ExpectedChecksum{ChecksumAlgo::Sha1, k40}},
        ChecksumCase{"sha1", "SHA1:" + k40, ExpectedChecksum{ChecksumAlgo::Sha1, k40}},
        ChecksumCase{"md5_named", "md5:" + k32, ExpectedChecksum{ChecksumAlgo::Md5, k32}},
        ChecksumCase{"unknown_algorithm", "crc32:1234abcd", std::nullopt},
        ChecksumCase{"empty_value", "md5:", std::nullopt}, ChecksumCase{"blank_value", "md5:   ", std::nullopt},
        ChecksumCase{"non_hex_digit", "sha256:abcg", std::nullopt},
        ChecksumCase{"bare_non_hex", "not a checksum", std::nullopt},
        ChecksumCase{"second_colon_in_value", "md5:ab:cd", std::nullopt},
        ChecksumCase{"empty_text", "", std::nullopt}));


// One settings change and the video tools' configuration it must give.
struct VideoConfigCase {
  const char* name;
  std::function<void(settings::Settings&)> change;
  // An empty function states that the settings change must leave the configuration equal to the
  // defaults.
  std::function<void(video::tools::VideoConfig&)> expect;  // applied to the defaults' configuration
};
void PrintTo(const VideoConfigCase& c, std::ostream* os) { *os << c.name; }

class VideoConfigFromSettings : public ::testing::TestWithParam<VideoConfigCase> {};

TEST_P(VideoConfigFromSettings, FollowsTheTable) {
  auto s = test::default_settings();
  GetParam().change(s);
  // Starts from the struct's own defaults, not from the mapped default settings. The comparison
  // below covers the whole configuration, so a field that the row does not name has to stay at its
  // default.
  video::tools::VideoConfig expected;
  GetParam().expect(expected);
  EXPECT_EQ(video_config_from_settings(s), expected);
}


INSTANTIATE_TEST_SUITE_P(
    Fields, VideoConfigFromSettings,
    ::testing::Values(
        VideoConfigCase{"defaults_switches_on_8_fragments", [](Settings&) {},
                        [](video::tools::VideoConfig& c) {
                          // This row edits nothing: it pins what the struct's defaults are, and
                          // the comparison that follows then shows that the default settings
                          // document maps to the same values.
                          EXPECT_TRUE(c.extra_args.empty());
                          EXPECT_EQ(c.deno_path, std::nullopt);
                          EXPECT_EQ(c.user_agent, std::nullopt);
                          EXPECT_TRUE(c.ytdlp_nightly && c.use_system_ffmpeg && c.remove_stream_files);
                          EXPECT_EQ(c.concurrent_fragments, 8);
                        }},
        VideoConfigCase{"paths_trimmed",
                        [](Settings& s) {
                          // Tabs and line ends are trimmed as well as spaces.
                          s.video.ytdlp_path = " /opt/yt-dlp ";
                          s.video.ffmpeg_path = "\t/opt/ff\n";
                        },
                        [](video::tools::VideoConfig& c) {
                          c.ytdlp_path = "/opt/yt-dlp";
                          c.ffmpeg_path = "/opt/ff";
                        }},
        VideoConfigCase{"blank_paths_are_none",
                        [](Settings& s) {
                          // A path of blanks and an empty one are treated alike: both leave the
                          // default in place, so the tool is not given an empty path.
                          s.video.ytdlp_path = "   ";
                          s.video.ffmpeg_path = "";
                        },
                        [](video::tools::VideoConfig&) {}},
        VideoConfigCase{"browser_and_codec_as_typed",
                        [](Settings& s) {
                          // Unlike the paths, these texts are not trimmed, so the blanks around
                          // the browser's name survive.
                          s.video.cookies_from_browser = " firefox ";
                          s.video.preferred_codec = "av1";
                        },
                        [](video::tools::VideoConfig& c) {
                          c.cookies_from_browser = " firefox ";
                          c.preferred_codec = "av1";
                        }},
        VideoConfigCase{"http_proxy_url_without_login",
                        [](Settings& s) {
                          // Replaces the whole proxy section. The login is stored, yet the
                          // expected URL holds only the scheme and the trimmed address, so the
                          // password does not reach this configuration.
                          s.proxy = {.mode = ProxyMode::http, .address = " 10.0.0.5:3128 ", .username = "u",
                                     .password = "secret", .bypass = {}};
                        },
                        [](video::tools::VideoConfig& c) { c.proxy = "http://10.0.0.5:3128"; }},
        VideoConfigCase{"socks5_proxy_url_without_login",
                        [](Settings& s) {
                          s.proxy = {.mode = ProxyMode::socks5, .address = "127.0.0.1:1080", .username = "u",
                                     .password = "p", .bypass = {}};
                        },
                        [](video::tools::VideoConfig& c) { c.proxy = "socks5h://127.0.0.1:1080"; }},
        VideoConfigCase{"system_proxy_is_none",
                        [](Settings& s) {
                          // The stored address is ignored in this mode, and the proxy stays at its
                          // default.
                          s.proxy = {.mode = ProxyMode::system, .address = "10.0.0.5:3128", .username = "",
                                     .password = "", .bypass = {}};
                        },
                        [](video::tools::VideoConfig&) {}},
        VideoConfigCase{"http_with_blank_address_is_the_system_proxy_so_none",
                        [](Settings& s) {
                          s.proxy = {.mode = ProxyMode::http, .address = " ", .username = "", .password = "",
                                     .bypass = {}};
                        },
                        [](video::tools::VideoConfig&) {}},
        VideoConfigCase{"no_proxy_is_none",
                        [](Settings& s) {
                          // Gives the same configuration as the system mode, so the two modes
                          // cannot be told apart once they are mapped here.
                          s.proxy = {.mode = ProxyMode::none, .address = "10.0.0.5:3128", .username = "",
                                     .password = "", .bypass = {}};
                        },
                        [](video::tools::VideoConfig&) {}}),
    [](const ::testing::TestParamInfo<VideoConfigCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::core::manager::jobs
