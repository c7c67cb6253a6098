#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/launch_error.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::testing::launchers {

// A small web site for the site grabber on nginx: three host names on one port, reached through
// `hosts()` (a resolve list onto 127.0.0.1).
//   www.site.test  /index.html links files (a.zip, report.PDF, report.zip, data.json, readme,
//                  logout.zip, cdn.site.test's cdn.zip and other.test's o.zip; logout.png embedded), pages (gallery/index.php?id=2, sub/page1.html,
//                  logout.html), cdn.site.test and other.test pages, /away (a redirect to
//                  other.test) and /private/secret.html; /robots.txt disallows /private/ for "*";
//                  /many/index.html links p1..p40.html; /types/ pages without a Content-Type, as
//                  xhtml and as "TEXT/HTML; charset=ISO-8859-1", each linking its own ZIP;
//                  /file.zip; /big.html (17 MiB); POST /login sets the cookie session=ok that
//                  /members/ needs (403 otherwise); /auth/ needs basic login ann:pw.
//   cdn.site.test  /cdn.html links cdn.zip.
//   other.test     /other.html, /landing.html; no robots.txt.
// `headers.log` (Nginx) shows the Host, Cookie and Authorization of every request.
class GrabberSite {
 public:
  static std::expected<std::unique_ptr<GrabberSite>, LaunchError> start();

  // "http://<host>:<port><path>".
  std::string url(std::string_view host, std::string_view path) const;
  std::string www(std::string_view path) const { return url("www.site.test", path); }
  // The resolve list for the grabber's clients.
  std::vector<std::string> hosts() const;
  // The lines of headers.log once it holds at least `count` (nginx writes a line when it has
  // answered, which may be after the client has read the answer), waiting up to 10 s.
  std::vector<std::string> header_lines(std::size_t count = 0) const;
  const Nginx& nginx() const { return *nginx_; }

 private:
  GrabberSite(fixtures::TempDir root, std::unique_ptr<Nginx> nginx) : root_(std::move(root)), nginx_(std::move(nginx)) {}
  fixtures::TempDir root_;
  std::unique_ptr<Nginx> nginx_;
};

}  // namespace nuvex::testing::launchers
