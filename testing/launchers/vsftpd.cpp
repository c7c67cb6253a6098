/*
 * Starts vsftpd with a configuration written for that one launch, and keeps the port, the served
 * folder and the CA path for the test. The launch callback makes the folders, gets a passive port
 * range and writes the configuration file, whose path is the server's only argument. A failure in
 * any of these steps ends the launch with its error text.
 */
#include "testing/launchers/vsftpd.hpp"

#include <unistd.h>

#include "testing/launchers/ftp_common.hpp"
#include "testing/tls/test_ca.hpp"

namespace nuvex::testing::launchers {
namespace {

std::string config(const fixtures::TempDir& dir, std::uint16_t port, std::pair<std::uint16_t, std::uint16_t> passive,
                   const std::filesystem::path& files, const std::filesystem::path& empty, const Vsftpd::Options& options,
                   const tls::TestCa* ca) {
  // vsftpd allows no spaces around the equals sign, and each option ends in a newline so that the
  // parts appended below start on a line of their own. background=NO keeps the server in the
  // process that was launched instead of letting it detach. With port_enable=NO, data connections
  // can only be passive, inside the range given here.
  std::string text = "listen=YES\n"
                     "listen_ipv6=NO\n"
                     "listen_address=127.0.0.1\n"
                     "listen_port=" + std::to_string(port) + "\n"
                     "background=NO\n"
                     "anonymous_enable=YES\n"
                     "no_anon_password=NO\n"
                     "local_enable=NO\n"
                     "write_enable=NO\n"
                     "anon_root=" + files.string() + "\n"
                     "pasv_enable=YES\n"
                     "port_enable=NO\n"
                     "pasv_min_port=" + std::to_string(passive.first) + "\n"
                     "pasv_max_port=" + std::to_string(passive.second) + "\n"
                     "max_per_ip=" + std::to_string(options.max_per_ip) + "\n"
                     "anon_max_rate=" + std::to_string(options.max_rate) + "\n"
                     // The sandbox and the namespaces need privileges test machines may lack.
                     "seccomp_sandbox=NO\n"
                     "isolate=NO\n"
                     "isolate_network=NO\n"
                     "secure_chroot_dir=" + empty.string() + "\n"
                     "xferlog_enable=NO\n"
                     "log_ftp_protocol=YES\n"
                     "vsftpd_log_file=" + (dir / "vsftpd.log").string() + "\n"
                     "dual_log_enable=YES\n"
                     "syslog_enable=NO\n"
                     "use_localtime=NO\n";
  // vsftpd expects to be started by root; this option lets an ordinary user run it, and is left
  // out when root does.
  if (::geteuid() != 0) text += "run_as_launching_user=YES\n";
  if (ca != nullptr) {
    // Anonymous logins are the only ones enabled, so TLS needs allow_anon_ssl to be of use. The
    // two force options stay off, which lets plain clients log in and transfer on the same server.
    text += "ssl_enable=YES\n"
            "allow_anon_ssl=YES\n"
            "force_anon_logins_ssl=NO\n"
            "force_anon_data_ssl=NO\n"
            "ssl_tlsv1=YES\n"
            "ssl_sslv2=NO\n"
            "ssl_sslv3=NO\n"
            "require_ssl_reuse=YES\n"
            "ssl_ciphers=HIGH\n"
            "rsa_cert_file=" + ca->server_cert_path().string() + "\n"
            "rsa_private_key_file=" + ca->server_key_path().string() + "\n";
  } else {
    text += "ssl_enable=NO\n";
  }
  return text;
}

}  // namespace

std::expected<std::unique_ptr<Vsftpd>, LaunchError> Vsftpd::start(const Options& options) {
  // Null means no TLS, both for the configuration and for the CA path given to the new object.
  const tls::TestCa* ca = nullptr;
  if (options.tls) {
    auto shared = tls::TestCa::shared();
    if (!shared) return std::unexpected(LaunchError::failure(shared.error()));
    ca = *shared;
  }
  // Set inside the callback and moved into the object after the launch, since the folder's path
  // depends on the launcher's temporary folder.
  std::filesystem::path files;
  auto launched = launch(
      "vsftpd", 1,
      [&](const fixtures::TempDir& dir, const std::vector<std::uint16_t>& ports,
          const std::filesystem::path& binary) -> std::expected<std::vector<std::string>, std::string> {
        auto root = served_folder(dir, "files");
        if (!root) return std::unexpected(root.error());
        // This folder is named as secure_chroot_dir, which vsftpd wants empty, so test files
        // belong in the other one.
        auto empty = served_folder(dir, "empty");
        if (!empty) return std::unexpected(empty.error());
        auto passive = passive_range(32);
        if (!passive) return std::unexpected(passive.error());
        files = *root;
        const auto conf = dir / "vsftpd.conf";
        // The file has to be complete before the arguments are returned, because vsftpd reads it
        // as it starts.
        if (auto written = fixtures::write_text_file(conf, config(dir, ports.at(0), *passive, *root, *empty, options, ca));
            !written) {
          return std::unexpected(written.error());
        }
        return std::vector<std::string>{binary.string(), conf.string()};
      });
  if (!launched) return std::unexpected(launched.error());
  return std::unique_ptr<Vsftpd>(
      new Vsftpd(std::move(*launched), std::move(files), ca != nullptr ? ca->ca_cert_path().string() : ""));
}

std::string Vsftpd::url(std::string_view path, bool secure) const { return ftp_url(port(), path, secure); }

}  // namespace nuvex::testing::launchers
