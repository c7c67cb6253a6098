// Serves the account service's stand-in on 127.0.0.1 until standard input closes, after printing
// its endpoint, API key and CA file on one line each:
//   account-service-standin [--email E --password P --name N --avatar URL --confirm-signups]
// The one user is also the user the provider signs in at the browser sign-in.
//   endpoint https://127.0.0.1:PORT
//   key eyJ...
//   ca /tmp/.../ca.pem
// Point a test run at it with `vandu --test-bridge=127.0.0.1:0 --account-service URL
// --account-key KEY --ca-file FILE`.
#include <cstdio>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "nuvex-base/platform/random_id.hpp"
#include "testing/account_service/account_service_standin.hpp"

int main(int argc, char** argv) {
  CLI::App cli{"The account service's stand-in on 127.0.0.1, until standard input closes."};
  std::string email = "user@example.test";
  std::string password = "vandu-test-password";
  cli.add_option("--email", email, "the e-mail of the one user");
  cli.add_option("--password", password, "that user's password");
  std::string name;
  cli.add_option("--name", name, "that user's full name (user_metadata.full_name)");
  std::string avatar;
  cli.add_option("--avatar", avatar, "that user's picture address (user_metadata.avatar_url)");
  bool confirm_signups = false;
  cli.add_flag("--confirm-signups", confirm_signups, "sign-ups wait for the address to be confirmed");
  CLI11_PARSE(cli, argc, argv);

  auto service = nuvex::testing::account_service::AccountServiceStandIn::start();
  if (!service) {
    std::fprintf(stderr, "account-service-standin: %s\n", service.error().c_str());
    return 1;
  }
  nuvex::json::Object metadata;
  if (!name.empty()) metadata.emplace("full_name", name);
  if (!avatar.empty()) metadata.emplace("avatar_url", avatar);
  const std::string id = nuvex::platform::new_uuid();
  (*service)->add_user({id, email, password, std::move(metadata)});
  (*service)->set_browser_user(id);
  (*service)->set_confirm_signups(confirm_signups);
  std::printf("endpoint %s\nkey %s\nca %s\n", (*service)->endpoint().c_str(), (*service)->api_key().c_str(),
              (*service)->ca_file().c_str());
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  (*service)->stop();
  return 0;
}
