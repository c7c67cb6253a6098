// The url family: parses a text by the URL parser and shows its parts, or the parser's reason with
// the address (its secrets left out).
#include <cstdio>
#include <optional>
#include <string>

#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/core/address_text.hpp"
#include "tools/vandu-records/family.hpp"

namespace nuvex::tools::records {
namespace {

constexpr const char* url_usage = "usage: vandu-records url [--base BASE] INPUT\n";

std::string parts_as_json(const url::Url& u) {
  const std::pair<const char*, std::string> parts[] = {
      {"href", u.href()},         {"protocol", u.protocol()}, {"username", u.username()},
      {"password", u.password()}, {"host", u.host()},         {"hostname", u.hostname()},
      {"port", u.port()},         {"pathname", u.pathname()}, {"search", u.search()},
      {"hash", u.hash()},         {"origin", u.origin()},
  };
  std::string out = "{";
  for (const auto& [key, value] : parts) {
    if (out.size() > 1) out.push_back(',');
    json::append_quoted(out, key);
    out.push_back(':');
    json::append_quoted(out, value);
  }
  out.push_back('}');
  return out;
}

int run_url(Args args) {
  std::optional<std::string_view> base;
  std::optional<std::string_view> input;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--base" && i + 1 < args.size() && !base) {
      base = args[++i];
    } else if (!input) {
      input = args[i];
    } else {
      std::fputs(url_usage, stderr);
      return 2;
    }
  }
  if (!input) {
    std::fputs(url_usage, stderr);
    return 2;
  }
  std::optional<url::Url> parsed_base;
  if (base) {
    auto b = url::Url::parse(*base);
    if (!b) {
      std::string message = "base: " + engine::core::address_fault(url::reason(b.error()), *base);
      std::fprintf(stderr, "%s\n", message.c_str());
      return 1;
    }
    parsed_base = std::move(*b);
  }
  auto u = parsed_base ? url::Url::parse(*input, *parsed_base) : url::Url::parse(*input);
  if (!u) {
    // The refusal names the address as the engine's errors do (redacted), so this program and
    // vandu-fetch give the same reason for the same bad address.
    std::string message = engine::core::address_fault(url::reason(u.error()), *input);
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  std::string out = parts_as_json(*u);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

const Command kUrlCommands[] = {
    {"url", "url [--base BASE] INPUT", "parse INPUT as a URL (against BASE) and print its parts as JSON", run_url},
};

}  // namespace

const Family& family_url() {
  static const Family f{"url", kUrlCommands, {}};
  return f;
}

}  // namespace nuvex::tools::records
