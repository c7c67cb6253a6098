/*
 * Runs pure-ftpd with one virtual user, whose account exists only in a database built for this
 * server. For each attempt the launch() callback prepares the served folder, hashes the password,
 * compiles the database, picks a passive port range and assembles the command line. With TLS it
 * also joins the test CA's server certificate and key into one file. The served folder's path
 * leaves the callback through a captured variable and is kept with the running server.
 */
#include "testing/launchers/pure_ftpd.hpp"

#include <pwd.h>
#include <unistd.h>

#include "testing/launchers/child_process.hpp"
#include "testing/launchers/ftp_common.hpp"
#include "testing/tls/test_ca.hpp"

namespace nuvex::testing::launchers {
namespace {

// The account virtual users act as: nobody when the server runs as root, else the launching user.
std::pair<unsigned, unsigned> serving_account() {
  // A server without root rights cannot switch to another account, so the virtual user gets the
  // ids the process already has.
  if (::geteuid() != 0) return {::geteuid(), ::getegid()};
  if (const passwd* nobody = ::getpwnam("nobody")) return {nobody->pw_uid, nobody->pw_gid};
  // Reached only as root on a system whose account database has no "nobody" entry.
  return {65534, 65534};
}

// Writes the user's line (a SHA-512 crypt hash from openssl) and builds the puredb from it.
std::expected<std::filesystem::path, std::string> make_puredb(const fixtures::TempDir& dir,
                                                              const PureFtpd::Options& options,
                                                              const std::filesystem::path& files) {
  // The first of two helper programs, each with a limit of 30 seconds. The error text is the
  // program's own stderr if it ran, or the reason it could not be run.
  auto hashed = run_command({"openssl", "passwd", "-6", options.password}, std::chrono::seconds(30));
  if (!hashed || hashed->exit_code != 0) {
    return std::unexpected("openssl passwd failed: " + (hashed ? hashed->err : hashed.error()));
  }
  // openssl ends its output with a newline, which would split the one-line account record below.
  std::string hash = hashed->out;
  while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r')) hash.pop_back();
  const auto [uid, gid] = serving_account();
  const auto passwd_file = dir / "pureftpd.passwd";
  // The fields are separated by colons, so the user name must not contain one. For joe with uid
  // and gid 1000 the line reads joe:<hash>:1000:1000::<files>/./ and then empty fields. The "/./"
  // after the home folder marks where the user is locked in.
  const std::string line = options.user + ":" + hash + ":" + std::to_string(uid) + ":" + std::to_string(gid) +
                           "::" + files.string() + "/./::::::::::::\n";
  if (auto written = fixtures::write_text_file(passwd_file, line); !written) return std::unexpected(written.error());
  const auto pure_pw = find_binary("pure-pw");
  // Unlike a missing pure-ftpd, this comes out of launch() as an ordinary failure, because the
  // callback can return only text; a test is then not skipped for it.
  if (!pure_pw) return std::unexpected(std::string("pure-pw is missing"));
  const auto db = dir / "pureftpd.pdb";
  // The server logs users in from this compiled database, not from the text file, so a change to
  // the text has no effect until mkdb runs again.
  auto made = run_command({pure_pw->string(), "mkdb", db.string(), "-f", passwd_file.string()}, std::chrono::seconds(30));
  if (!made || made->exit_code != 0) return std::unexpected("pure-pw mkdb failed: " + (made ? made->err : made.error()));
  return db;
}

}  // namespace

std::expected<std::unique_ptr<PureFtpd>, LaunchError> PureFtpd::start(const Options& options) {
  const tls::TestCa* ca = nullptr;
  if (options.tls) {
    auto shared = tls::TestCa::shared();
    if (!shared) return std::unexpected(LaunchError::failure(shared.error()));
    ca = *shared;
  }
  // Filled by the callback, and filled again on a retry. A successful launch() means the callback
  // ran to its end, so the path is set by the time it is moved into the object.
  std::filesystem::path files;
  auto launched = launch(
      "pure-ftpd", 1,
      [&](const fixtures::TempDir& dir, const std::vector<std::uint16_t>& ports,
          const std::filesystem::path& binary) -> std::expected<std::vector<std::string>, std::string> {
        auto root = served_folder(dir, "files");
        if (!root) return std::unexpected(root.error());
        files = *root;
        auto db = make_puredb(dir, options, *root);
        if (!db) return std::unexpected(db.error());
        auto passive = passive_range(32);
        if (!passive) return std::unexpected(passive.error());
        // No option here sends the server to the background, so the spawned process remains the
        // one being watched. "--minuid 1" turns away only uid 0, which lets in the account from
        // serving_account() even where the launching user has a low id. The passive range is
        // written as first:last.
        std::vector<std::string> argv{binary.string(),
                                      "--bind", "127.0.0.1," + std::to_string(ports.at(0)),
                                      "--login", "puredb:" + db->string(),
                                      "--noanonymous",
                                      "--chrooteveryone",
                                      "--dontresolve",
                                      "--passiveportrange",
                                      std::to_string(passive->first) + ":" + std::to_string(passive->second),
                                      "--pidfile", (dir / "pure-ftpd.pid").string(),
                                      "--minuid", "1"};
        // Zero leaves the option out altogether, so no limit is passed to the server.
        if (options.max_per_ip > 0) {
          argv.insert(argv.end(), {"--maxclientsperip", std::to_string(options.max_per_ip)});
        }
        if (ca != nullptr) {
          // pure-ftpd reads the certificate and its key from one file.
          auto cert = fixtures::read_text_file(ca->server_cert_path());
          auto key = fixtures::read_text_file(ca->server_key_path());
          if (!cert || !key) return std::unexpected(std::string("cannot read the test CA's server certificate"));
          const auto pem = dir / "server.pem";
          if (auto written = fixtures::write_text_file(pem, *cert + *key); !written) {
            return std::unexpected(written.error());
          }
          // Level 1 accepts both plain and TLS sessions, so a test can use either on the same
          // port.
          argv.insert(argv.end(), {"--tls", "1", "--certfile", pem.string()});
        }
        return argv;
      });
  if (!launched) return std::unexpected(launched.error());
  return std::unique_ptr<PureFtpd>(
      new PureFtpd(std::move(*launched), std::move(files), ca != nullptr ? ca->ca_cert_path().string() : ""));
}

std::string PureFtpd::url(std::string_view path, bool secure) const { return ftp_url(port(), path, secure); }

}  // namespace nuvex::testing::launchers
