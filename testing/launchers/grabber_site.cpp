/*
 * Writes a small tree of linked pages into a temporary folder and serves it through one nginx
 * under three host names. start() has to write the files first, then start nginx, and only then
 * complete the start page, because its links to other hosts contain the port. url() and hosts()
 * read that port from the running server, and header_lines() reads back what nginx logged about
 * the requests.
 */
#include "testing/launchers/grabber_site.hpp"

#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>

namespace nuvex::testing::launchers {
namespace {

// These have to match the server_name lines in servers(); hosts() makes one resolve entry from
// each.
constexpr std::string_view kHosts[] = {"www.site.test", "cdn.site.test", "other.test"};

// Only the links to other hosts carry @PORT@; the relative ones work on any port.
std::string index_page() {
  return R"(<html><head><title>site</title></head><body>
<a href="a.zip">a</a> <a href="report.PDF">pdf</a> <a href="report.zip">zip</a> <a href="data.json">json</a>
<a href="readme">readme</a> <a href="logout.zip">logout zip</a> <a href="logout.html">logout</a>
<a href="gallery/index.php?id=2">gallery</a> <a href="sub/page1.html">sub</a>
<a href="http://cdn.site.test:@PORT@/cdn.html">cdn</a> <a href="http://other.test:@PORT@/other.html">other</a>
<a href="http://cdn.site.test:@PORT@/cdn.zip">cdn zip</a> <a href="http://other.test:@PORT@/o.zip">other zip</a>
<a href="/away">away</a> <a href="/private/secret.html">secret</a> <a href="/members/index.html">members</a>
<img src="logout.png">
</body></html>)";
}

std::string servers() {
  // php is mapped to text/html, so gallery/index.php goes out as an ordinary page and is not run.
  const std::string types =
      "    types { text/html html htm php; application/zip zip; application/pdf pdf; application/json json; "
      "image/png png; }\n";
  // The three blocks share one address and port, and nginx chooses between them by the Host
  // header. In the /types/ locations the empty types block removes the mapping by extension, which
  // would otherwise take precedence over default_type; an empty default_type leaves out the
  // Content-Type header. The htpasswd file lies beside the www folder and not in it, so it cannot
  // be fetched as a page.
  return "  server {\n"
         "    listen 127.0.0.1:@PORT@;\n"
         "    server_name www.site.test;\n"
         "    root @ROOT@/www;\n" + types +
         "    location = /login { add_header Set-Cookie \"session=ok; Path=/\" always; return 200 \"signed in\"; }\n"
         "    location /members/ { if ($cookie_session != \"ok\") { return 403; } }\n"
         "    location = /away { return 302 http://other.test:@PORT@/landing.html; }\n"
         "    location /auth/ { auth_basic \"grabber\"; auth_basic_user_file @ROOT@/htpasswd; }\n"
         "    location = /types/none.html { types { } default_type \"\"; }\n"
         "    location = /types/x.xhtml { types { } default_type application/xhtml+xml; }\n"
         "    location = /types/upper.html { types { } default_type \"TEXT/HTML; charset=ISO-8859-1\"; }\n"
         "  }\n"
         "  server {\n"
         "    listen 127.0.0.1:@PORT@;\n"
         "    server_name cdn.site.test;\n"
         "    root @ROOT@/cdn;\n" + types +
         "  }\n"
         "  server {\n"
         "    listen 127.0.0.1:@PORT@;\n"
         "    server_name other.test;\n"
         "    root @ROOT@/other;\n" + types +
         "  }\n";
}

// Makes the parent folders first, so the list in start() needs no entries for folders and can be
// in any order.
std::expected<void, std::string> write(const std::filesystem::path& path, std::string_view text) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  return fixtures::write_text_file(path, text);
}

std::string with_port(std::string text, std::uint16_t port) {
  // The 6 is the length of "@PORT@". With port 8080, "cdn.site.test:@PORT@/cdn.html" becomes
  // "cdn.site.test:8080/cdn.html". The search goes on from the replaced spot, which now holds only
  // digits and cannot match again.
  for (std::size_t at = text.find("@PORT@"); at != std::string::npos; at = text.find("@PORT@", at)) {
    text.replace(at, 6, std::to_string(port));
  }
  return text;
}

}  // namespace

std::expected<std::unique_ptr<GrabberSite>, LaunchError> GrabberSite::start() {
  auto root = fixtures::TempDir::create("grabber-site");
  if (!root) return std::unexpected(LaunchError::failure(root.error()));
  const auto& r = root->path();
  // In upper.html the byte E9 is a letter in ISO-8859-1 but not valid UTF-8 on its own, so the
  // link reads correctly only with the charset its location declares. file.zip is 4 + 18 = 22
  // bytes, the end record of an empty archive; the zero bytes come from a std::string because a
  // plain literal would be cut at the first of them. The {PLAIN} prefix in htpasswd tells nginx
  // that the password is not hashed.
  std::vector<std::pair<std::string, std::string>> files = {
      {"www/robots.txt", "User-agent: *\nDisallow: /private/\n"},
      {"www/index.html", index_page()},
      {"www/sub/page1.html", R"(<a href="../a.zip">again</a><a href="deeper.html">deeper</a>)"},
      {"www/sub/deeper.html", R"(<a href="deep.zip">deep</a>)"},
      {"www/gallery/index.php", R"(<a href="g.zip">g</a>)"},
      {"www/private/secret.html", R"(<a href="secret.zip">s</a>)"},
      {"www/private/index.html", R"(<a href="p.zip">p</a>)"},
      {"www/members/index.html", R"(<a href="members.zip">m</a>)"},
      {"www/auth/index.html", R"(<a href="auth.zip">a</a>)"},
      {"www/types/none.html", R"(<a href="none.zip">n</a>)"},
      {"www/types/x.xhtml", R"(<html xmlns="http://www.w3.org/1999/xhtml"><body><a href="xhtml.zip">x</a></body></html>)"},
      {"www/types/upper.html", "<a href=\"upper-\xE9.zip\">u</a>"},
      {"www/file.zip", "PK\x05\x06" + std::string(18, '\0')},
      {"cdn/cdn.html", R"(<a href="cdn.zip">c</a>)"},
      {"other/other.html", R"(<a href="o.zip">o</a>)"},
      {"other/landing.html", R"(<a href="landing.zip">l</a>)"},
      {"htpasswd", "ann:{PLAIN}pw\n"},
  };
  std::string many;
  for (int i = 1; i <= 40; ++i) many += "<a href=\"p" + std::to_string(i) + ".html\">p</a>\n";
  files.emplace_back("www/many/index.html", many);
  // Uses the same bounds as the loop that writes the links, so each of the 40 links leads to an
  // existing page.
  for (int i = 1; i <= 40; ++i) files.emplace_back("www/many/p" + std::to_string(i) + ".html", "<p>page</p>");
  for (const auto& [path, text] : files) {
    if (auto written = write(r / path, text); !written) return std::unexpected(LaunchError::failure(written.error()));
  }
  {
    std::ofstream big(r / "www/big.html", std::ios::binary);
    const std::string line(1024, 'x');
    // 17 * 1024 blocks of 1024 bytes make 17,825,792 bytes, or 17 MiB, without holding the whole
    // page in memory.
    for (int i = 0; i < 17 * 1024; ++i) big << line;
    if (!big) return std::unexpected(LaunchError::failure("cannot write big.html"));
  }
  // The server text is passed with its @PORT@ and @ROOT@ marks still in it, since the port is not
  // known before this call.
  auto nginx = Nginx::start({.root = r, .limit_rate = 32 * 1024, .tls = false}, servers());
  if (!nginx) return std::unexpected(nginx.error());
  const std::uint16_t port = (*nginx)->port();
  // The start page names hosts with the port, known only now.
  if (auto written = write(r / "www/index.html", with_port(index_page(), port)); !written) {
    return std::unexpected(LaunchError::failure(written.error()));
  }
  // r refers to the path inside root, so it must not be used after this move. In GrabberSite the
  // folder is declared before nginx and is therefore destroyed after it.
  return std::unique_ptr<GrabberSite>(new GrabberSite(std::move(*root), std::move(*nginx)));
}

// The URL keeps the host name, so a client needs the entries of hosts() to reach the server.
std::string GrabberSite::url(std::string_view host, std::string_view path) const {
  return "http://" + std::string(host) + ":" + std::to_string(nginx_->port()) + std::string(path);
}

std::vector<std::string> GrabberSite::hosts() const {
  std::vector<std::string> out;
  for (std::string_view host : kHosts) out.push_back(std::string(host) + ":" + std::to_string(nginx_->port()) + ":127.0.0.1");
  return out;
}

// Reads the whole log again on each pass, because nginx may still be adding to it. With a count of
// 0 the first pass returns at once. After the deadline the lines found so far are returned, so a
// caller may get fewer than count and has to check the size.
std::vector<std::string> GrabberSite::header_lines(std::size_t count) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (true) {
    std::vector<std::string> out;
    std::istringstream in(fixtures::text_or_empty(nginx_->folder() / "headers.log"));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    if (out.size() >= count || std::chrono::steady_clock::now() > deadline) return out;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace nuvex::testing::launchers
