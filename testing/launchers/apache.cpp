/*
 * Sets up a private apache2 inside a temporary folder and starts it from there.
 * ApacheDigest::start() gives launch() a callback, which receives the folder, the ports and the
 * binary's path. The callback copies the site, writes the password file and then the config, and
 * returns the command line to run. config() refers to the site and the password file by fixed
 * names under that folder, so the names there and in start() have to agree. The realm must also be
 * the same in both places, because it is part of the password hash.
 */
#include "testing/launchers/apache.hpp"

#include <openssl/evp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "testing/fixtures/sha256.hpp"

namespace nuvex::testing::launchers {
namespace {

// start() checks that this folder exists, and config() builds the LoadModule paths from it.
constexpr std::string_view kModules = "/usr/lib/apache2/modules";

// EVP_Digest sets length to the digest's real size, 16 bytes for MD5, so the unused rest of the
// larger buffer is not turned into hex.
std::string md5_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  return fixtures::to_hex(digest, length);
}

// The unprivileged account the workers run as when started by root (apache refuses root).
std::string worker_user() { return ::getpwnam("www-data") != nullptr ? "www-data" : "nobody"; }

// A world-readable copy of the served files (the workers do not run as the test's user).
std::expected<void, std::string> copy_site(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::create_directories(to, ec);
  // With no source folder the site is just the folder made above, so DocumentRoot still names an
  // existing folder.
  if (!from.empty()) {
    std::filesystem::copy(
        from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
  }
  if (ec) return std::unexpected("cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
  // Modes are set after the copy because copied files can carry over the restrictive modes of
  // their sources. Folders need the execute bit to be entered. The iterator visits only what is
  // below the top folder, which is why that one gets its own chmod afterwards.
  for (auto it = std::filesystem::recursive_directory_iterator(to, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    ::chmod(it->path().c_str(), it->is_directory() ? 0755 : 0644);
  }
  ::chmod(to.c_str(), 0755);
  return {};
}

std::string config(const fixtures::TempDir& dir, std::uint16_t port, const ApacheDigest::Options& options) {
  const std::string folder = dir.path().string();
  const std::string modules(kModules);
  // The pid file, mutex files, runtime folder and error log all go into this instance's own
  // folder, so it shares none of them with the system service or with another instance.
  std::string text =
      "ServerRoot \"" + folder + "\"\n"
      "Listen 127.0.0.1:" + std::to_string(port) + "\n"
      "ServerName 127.0.0.1\n"
      "PidFile \"" + folder + "/apache.pid\"\n"
      "DefaultRuntimeDir \"" + folder + "\"\n"
      "Mutex file:" + folder + " default\n"
      "ErrorLog \"" + folder + "/error.log\"\n"
      "LogLevel warn\n";
  // Without the distribution's config nothing loads these modules, and the directives below depend
  // on them. For example, auth_digest gives "LoadModule auth_digest_module
  // /usr/lib/apache2/modules/mod_auth_digest.so".
  for (const char* module : {"mpm_event", "authn_core", "authn_file", "authz_core", "authz_user", "auth_digest"}) {
    text += std::string("LoadModule ") + module + "_module " + modules + "/mod_" + module + ".so\n";
  }
  // Apache can switch accounts only when started by root; otherwise the workers keep the account
  // of the test.
  if (::geteuid() == 0) {
    const std::string user = worker_user();
    text += "User " + user + "\nGroup " + (user == "www-data" ? "www-data" : "nogroup") + "\n";
  }
  // One process with 16 threads gives exactly the 16 of MaxRequestWorkers; raising that number
  // alone would exceed what ServerLimit times ThreadsPerChild allows.
  text += "StartServers 1\n"
          "ServerLimit 1\n"
          "ThreadsPerChild 16\n"
          "MaxRequestWorkers 16\n"
          "DocumentRoot \"" + folder + "/site\"\n"
          "<Directory \"" + folder + "/site\">\n"
          "  AuthType Digest\n"
          "  AuthName \"" + options.realm + "\"\n"
          "  AuthDigestDomain /\n"
          "  AuthDigestProvider file\n"
          "  AuthUserFile \"" + folder + "/htdigest\"\n"
          "  Require valid-user\n"
          "</Directory>\n";
  return text;
}

}  // namespace

std::expected<std::unique_ptr<ApacheDigest>, LaunchError> ApacheDigest::start(const Options& options) {
  if (!std::filesystem::is_directory(kModules)) return std::unexpected(LaunchError::missing("apache2 (modules)"));
  // Asks for one port, which arrives as ports.at(0). The callback holds options by reference, so
  // it may only run while start() is still active.
  auto launched = launch(
      "apache2", 1,
      [&](const fixtures::TempDir& dir, const std::vector<std::uint16_t>& ports,
          const std::filesystem::path& binary) -> std::expected<std::vector<std::string>, std::string> {
        if (auto copied = copy_site(options.root, dir / "site"); !copied) return std::unexpected(copied.error());
        // htdigest format: user:realm:MD5(user:realm:password).
        const std::string line = options.user + ":" + options.realm + ":" +
                                 md5_hex(options.user + ":" + options.realm + ":" + options.password) + "\n";
        if (auto written = fixtures::write_text_file(dir / "htdigest", line); !written) {
          return std::unexpected(written.error());
        }
        ::chmod((dir / "htdigest").c_str(), 0644);
        const auto conf = dir / "apache.conf";
        if (auto written = fixtures::write_text_file(conf, config(dir, ports.at(0), options)); !written) {
          return std::unexpected(written.error());
        }
        // FOREGROUND keeps apache from detaching, so the process that was started remains the
        // server's parent and its pid stays meaningful.
        return std::vector<std::string>{binary.string(), "-f", conf.string(), "-DFOREGROUND"};
      });
  if (!launched) return std::unexpected(launched.error());
  return std::unique_ptr<ApacheDigest>(new ApacheDigest(std::move(*launched)));
}

// The path is appended as it is, so it has to begin with a slash.
std::string ApacheDigest::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port()) + std::string(path);
}

}  // namespace nuvex::testing::launchers
