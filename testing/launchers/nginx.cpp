/*
 * Builds an nginx configuration in a temporary folder, runs the server from it and gives out the
 * URLs to reach it. Starting goes through launch(), whose callback writes the configuration again
 * for each attempt because the ports change. The first port is plain HTTP and the second, present
 * only with TLS, is HTTPS; both servers get the same locations and the same rate switch. That
 * switch is a marker file in the server's folder, so the running server can be changed without a
 * reload.
 */
#include "testing/launchers/nginx.hpp"

#include <unistd.h>

#include "testing/tls/test_ca.hpp"

namespace nuvex::testing::launchers {
namespace {

// The file whose presence takes the rate limit off new requests.
constexpr std::string_view kUnlimitedMarker = "unlimited";

// A server's first rewrite step: with the marker there, the request's own rate limit is 0 (none),
// which the locations' limit_rate no longer replaces.
std::string rate_switch(const fixtures::TempDir& dir) {
  return "    if (-f " + (dir.path() / kUnlimitedMarker).string() + ") { set $limit_rate 0; }\n";
}

// These lines go inside a server block and rely on the per_client zone that config() declares in
// the http block. The one- and three-connection limits count in that same zone, so an open /one/
// transfer also uses up one of the three.
std::string locations(const Nginx::Options& options) {
  // nginx resolves relative paths against its own prefix, here the temporary folder, so the root
  // has to be absolute.
  const std::string root = std::filesystem::absolute(options.root).string();
  const std::string rate = std::to_string(options.limit_rate);
  // alias drops the location's prefix: /slow/a.bin is read from <root>/a.bin, where the inherited
  // root would look for <root>/slow/a.bin. At the default rate of 32768 bytes a second, a 1 MiB
  // file takes about 32 seconds.
  return "    root " + root + ";\n"
         "    location / { }\n"
         "    location /slow/ { alias " + root + "/; limit_rate " + rate + "; }\n"
         "    location /one/ { alias " + root + "/; limit_conn per_client 1; limit_rate " + rate + "; }\n"
         "    location /three/ { alias " + root + "/; limit_conn per_client 3; limit_rate " + rate + "; }\n"
         "    location /noranges/ { alias " + root + "/; max_ranges 0; }\n";
}

std::string with_places(std::string text, std::uint16_t port, const std::string& root) {
  for (const auto& [place, value] : {std::pair<std::string_view, std::string>{"@PORT@", std::to_string(port)},
                                     std::pair<std::string_view, std::string>{"@ROOT@", root}}) {
    // The search goes on behind the inserted value; a root path that itself contained "@ROOT@"
    // would otherwise be replaced without end.
    for (std::size_t at = text.find(place); at != std::string::npos; at = text.find(place, at + value.size())) {
      text.replace(at, place.size(), value);
    }
  }
  return text;
}

// Needs one port, or two when `ca` is set; at() throws if the caller gives fewer. start() derives
// both from options.tls, which keeps them in step.
std::string config(const fixtures::TempDir& dir, const std::vector<std::uint16_t>& ports, const Nginx::Options& options,
                   const std::string& extra_servers, const tls::TestCa* ca) {
  const std::string folder = dir.path().string();
  std::string text;
  // Workers of a master started as root would drop to "nobody", which cannot read test folders.
  if (::geteuid() == 0) text += "user root;\n";
  // With "daemon off" the spawned process stays the master. A daemon would detach into another
  // session and process group, where the wait for the port could not find its sockets. The pid
  // file, logs and temporary paths are all set inside the folder, so nothing depends on the
  // system's nginx directories. Both access_log lines apply, so a request is logged in each file.
  text += "daemon off;\n"
          "master_process on;\n"
          "worker_processes 1;\n"
          "pid " + folder + "/nginx.pid;\n"
          "error_log " + folder + "/error.log info;\n"
          "events { worker_connections 256; }\n"
          "http {\n"
          "  default_type application/octet-stream;\n"
          // A few of nginx's own types, so a file's Content-Type follows its extension.
          "  types { application/pdf pdf; application/zip zip; video/mp4 mp4; image/jpeg jpg jpeg; "
          "image/png png; }\n"
          // The combined format plus the Range asked for, so tests can tell what each request fetched,
          // and whether an Authorization header came (never its value); the range stays last.
          "  map $http_authorization $came_with_auth { \"\" no; default yes; }\n"
          "  log_format with_range '$remote_addr - $remote_user [$time_local] \"$request\" $status $body_bytes_sent "
          "\"$http_referer\" \"$http_user_agent\" auth=$came_with_auth range=\"$http_range\"';\n"
          "  access_log " + folder + "/access.log with_range;\n"
          "  log_format with_headers 'host=\"$http_host\" request=\"$request\" cookie=\"$http_cookie\" "
          "auth=\"$http_authorization\"';\n"
          "  access_log " + folder + "/headers.log with_headers;\n"
          "  client_body_temp_path " + folder + "/client_body;\n"
          "  proxy_temp_path " + folder + "/proxy;\n"
          "  fastcgi_temp_path " + folder + "/fastcgi;\n"
          "  uwsgi_temp_path " + folder + "/uwsgi;\n"
          "  scgi_temp_path " + folder + "/scgi;\n"
          "  sendfile on;\n"
          "  keepalive_timeout 30;\n"
          "  limit_conn_zone $binary_remote_addr zone=per_client:1m;\n"
          "  limit_conn_status 503;\n"
          "  server {\n"
          "    listen 127.0.0.1:" + std::to_string(ports.at(0)) + ";\n"
          "    server_name localhost;\n" +
          rate_switch(dir) + locations(options) +
          "  }\n";
  // The switch is repeated here because its rewrite step acts only within its own server block.
  if (ca != nullptr) {
    text += "  server {\n"
            "    listen 127.0.0.1:" + std::to_string(ports.at(1)) + " ssl http2;\n"
            "    server_name localhost;\n"
            "    ssl_certificate " + ca->server_cert_path().string() + ";\n"
            "    ssl_certificate_key " + ca->server_key_path().string() + ";\n" +
            rate_switch(dir) + locations(options) +
            "  }\n";
  }
  // Added last so that the plain server above stays the default for its address: a Host that
  // matches no server name goes there, unless an added block claims default_server. @PORT@ stands
  // for the plain port even with TLS on.
  text += with_places(extra_servers, ports.at(0), std::filesystem::absolute(options.root).string());
  text += "}\n";
  return text;
}

}  // namespace

std::expected<std::unique_ptr<Nginx>, LaunchError> Nginx::start(const Options& options) { return start(options, {}); }

// The callback captures by reference, which is sound because launch() calls it only before
// returning. A failure to get the test CA is reported before nginx is even looked for.
std::expected<std::unique_ptr<Nginx>, LaunchError> Nginx::start(const Options& options, std::string extra_servers) {
  const tls::TestCa* ca = nullptr;
  if (options.tls) {
    auto shared = tls::TestCa::shared();
    if (!shared) return std::unexpected(LaunchError::failure(shared.error()));
    ca = *shared;
  }
  auto launched = launch(
      "nginx", options.tls ? 2 : 1,
      [&](const fixtures::TempDir& dir, const std::vector<std::uint16_t>& ports,
          const std::filesystem::path& binary) -> std::expected<std::vector<std::string>, std::string> {
        const auto conf = dir / "nginx.conf";
        if (auto written = fixtures::write_text_file(conf, config(dir, ports, options, extra_servers, ca)); !written) {
          return std::unexpected(written.error());
        }
        // "-e" names the error log before the configuration is read, so a complaint about the
        // configuration itself also lands in the error.log that launch() quotes in its message.
        return std::vector<std::string>{binary.string(), "-e", (dir / "error.log").string(), "-p",
                                        dir.path().string() + "/", "-c", conf.string()};
      });
  // The error is passed on whole, which keeps a missing binary distinct from a failed start.
  if (!launched) return std::unexpected(launched.error());
  return std::unique_ptr<Nginx>(new Nginx(std::move(*launched), ca != nullptr ? ca->ca_cert_path().string() : ""));
}

// Only the file's existence counts, so it is written empty. No method here removes it.
std::expected<void, std::string> Nginx::lift_limit_rate() const {
  return fixtures::write_text_file(folder() / kUnlimitedMarker, "");
}

std::string Nginx::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port()) + std::string(path);
}

// Only for a server started with tls: without it there is no second port and tls_port() throws
// std::out_of_range.
std::string Nginx::https_url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(tls_port()) + std::string(path);
}

}  // namespace nuvex::testing::launchers
