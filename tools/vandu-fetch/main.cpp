// vandu-fetch: probes an HTTP(S) link and downloads it in one piece through the engine's own
// parts, printing progress once a second.
//
//   vandu-fetch http://127.0.0.1:8080/file.bin -d /tmp/out --limit 1M --conflict overwrite
//       --checksum sha256:0123... --proxy socks5://127.0.0.1:1080
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/error_text.hpp"
#include "nuvex-engine/http/probe.hpp"
#include "nuvex-engine/http/tls_config.hpp"
#include "tools/vandu-fetch/one_piece_download.hpp"
#include "tools/vandu-fetch/options.hpp"

namespace {

using namespace nuvex;
using engine::records::EngineError;

std::string megabytes(std::uint64_t bytes) { return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1e6); }

void print_progress(const tools::fetch::Progress& p) {
  const double seconds = std::chrono::duration<double>(p.elapsed).count();
  const double rate = seconds > 0 ? static_cast<double>(p.received) / seconds : 0;
  if (p.total && *p.total > 0) {
    std::fprintf(stderr, "%s of %s (%.1f%%), %.2f MB/s\n", megabytes(p.received).c_str(), megabytes(*p.total).c_str(),
                 100.0 * static_cast<double>(p.received) / static_cast<double>(*p.total), rate / 1e6);
  } else {
    std::fprintf(stderr, "%s, %.2f MB/s\n", megabytes(p.received).c_str(), rate / 1e6);
  }
}

int fail(const EngineError& error) {
  std::fprintf(stderr, "vandu-fetch: %s\n", engine::core::short_text(error).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Probes an HTTP(S) link and downloads it in one piece"};
  std::string url_text;
  std::string dir = ".";
  std::string name;
  std::string limit = "0";
  std::string checksum;
  std::string conflict = "rename";
  std::string proxy = "system";
  bool no_server_time = false;
  bool quiet = false;
  app.add_option("url", url_text, "the http or https link")->required();
  app.add_option("-d,--dir", dir, "destination folder (created when missing)");
  app.add_option("-n,--name", name, "file name instead of the server's");
  app.add_option("-l,--limit", limit, "speed limit in bytes a second: 500k, 1M, 2Mi (0: none)");
  app.add_option("-c,--checksum", checksum, "expected digest: md5:HEX, sha1:HEX or sha256:HEX");
  app.add_option("--conflict", conflict, "when the name is taken: rename, overwrite or fail");
  app.add_option("--proxy", proxy, "none, system, http://host:port or socks5://host:port");
  app.add_flag("--no-server-time", no_server_time, "keep the local time as the file's modification time");
  app.add_flag("-q,--quiet", quiet, "no progress lines");
  CLI11_PARSE(app, argc, argv);

  auto url = url::Url::parse(url_text);
  if (!url) return fail(EngineError::invalid_url(fmt::format("cannot parse {}", url_text)));
  auto request = tools::fetch::build_request(url->href(), dir, name, limit, checksum, conflict, !no_server_time);
  if (!request) return fail(request.error());
  auto proxy_config = tools::fetch::parse_proxy(proxy);
  if (!proxy_config) return fail(proxy_config.error());

  engine::core::EngineConfig config;
  config.proxy = *proxy_config;
  auto engine = engine::core::Engine::create(config, engine::http::engine_tls_build());

  auto info = engine::http::probe(*engine, *request);
  if (!info) return fail(info.error());
  std::fprintf(stderr, "probe: %s, %s, %s, ranges %s\n", info->final_url.c_str(), info->file_name.c_str(),
               info->total ? megabytes(*info->total).c_str() : "size unknown", info->ranged ? "yes" : "no");

  auto done = tools::fetch::download_one_piece(engine, *request, [&](const tools::fetch::Progress& p) {
    if (!quiet) print_progress(p);
  });
  if (!done) return fail(done.error());
  const double seconds = std::chrono::duration<double>(done->elapsed).count();
  std::fprintf(stderr, "saved %s: %s in %.2f s (%.2f MB/s)%s\n", done->path.c_str(), megabytes(done->bytes).c_str(),
               seconds, seconds > 0 ? static_cast<double>(done->bytes) / seconds / 1e6 : 0.0,
               done->stamped ? ", server time applied" : "");
  return 0;
}
