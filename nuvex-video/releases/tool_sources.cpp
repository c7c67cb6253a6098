/*
 * Names the release files for the architecture being compiled for, and makes tool sources that
 * point at other hosts. Both with_ functions take the sources by value, check the address with
 * https_base and return the changed value, so their calls can be chained. They share one ca_file,
 * so the CA given last applies to both services.
 */
#include "nuvex-video/releases/tool_sources.hpp"

#include "nuvex-base/url/url.hpp"

namespace nuvex::video::releases {

PlatformAssets platform_assets() {
#if defined(__aarch64__)
  // The values fill PlatformAssets by position and all are strings, so a swapped pair would still
  // compile.
  return {"yt-dlp_linux_aarch64.zip", "yt-dlp_linux_aarch64", "deno-aarch64-unknown-linux-gnu.zip",
          "ffmpeg-master-latest-linuxarm64-gpl.tar.xz"};
#else
  return {"yt-dlp_linux.zip", "yt-dlp_linux", "deno-x86_64-unknown-linux-gnu.zip",
          "ffmpeg-master-latest-linux64-gpl.tar.xz"};
#endif
}

namespace {

// An https scheme and host (and port) without a trailing slash, or why not.
std::expected<std::string, std::string> https_base(std::string_view what, std::string_view host) {
  const auto parsed = url::Url::parse(host);
  const std::string quoted = std::string(what) + " \"" + std::string(host) + "\"";
  if (!parsed) return std::unexpected(quoted + " is not a URL: " + std::string(url::reason(parsed.error())));
  if (parsed->scheme() != "https") return std::unexpected(quoted + " is not an https address");
  // An address without a path has the pathname "/", which passes; "/x" is refused.
  if (parsed->hostname().empty() || !parsed->username().empty() || !parsed->password().empty() ||
      parsed->pathname() != "/" || parsed->query() || parsed->fragment()) {
    return std::unexpected(quoted + " must be a scheme and host only, such as https://127.0.0.1:8443");
  }
  std::string base = parsed->href();
  // Without the slash, a path that starts with "/" can be appended without doubling it.
  if (base.ends_with('/')) base.pop_back();
  return base;
}

}  // namespace

std::expected<ToolSources, std::string> with_release_host(ToolSources sources, std::string_view host,
                                                          std::optional<std::filesystem::path> ca_file) {
  auto base = https_base("the release host", host);
  if (!base) return std::unexpected(base.error());
  sources.release_host = std::move(*base);
  // Without a new CA, the one already in the sources stays.
  if (ca_file) sources.ca_file = std::move(ca_file);
  return sources;
}

std::expected<ToolSources, std::string> with_sponsorblock_url(ToolSources sources, std::string_view url,
                                                              std::optional<std::filesystem::path> ca_file) {
  auto base = https_base("the SponsorBlock service", url);
  if (!base) return std::unexpected(base.error());
  sources.sponsorblock = std::move(*base);
  if (ca_file) sources.ca_file = std::move(ca_file);
  return sources;
}

}  // namespace nuvex::video::releases
