#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"

// The account. Not in this build: each command reads its arguments and refuses.
namespace nuvex::app::commands {

namespace {

struct CredentialArgs {
  std::string email;
  std::string password;
};
constexpr auto json_record(std::type_identity<CredentialArgs>) {
  using A = CredentialArgs;
  return json::record<A>("CredentialArgs", json::field("email", &A::email), json::field("password", &A::password));
}

struct EmailArgs {
  std::string email;
};
constexpr auto json_record(std::type_identity<EmailArgs>) {
  return json::record<EmailArgs>("EmailArgs", json::field("email", &EmailArgs::email));
}

struct ProviderArgs {
  std::string provider;
};
constexpr auto json_record(std::type_identity<ProviderArgs>) {
  return json::record<ProviderArgs>("ProviderArgs", json::field("provider", &ProviderArgs::provider));
}

constexpr CommandDescriptor kAccountCommands[] = {
    unavailable<CredentialArgs>("account_sign_in"),
    unavailable<CredentialArgs>("account_sign_up"),
    unavailable<EmailArgs>("account_recover"),
    unavailable<ProviderArgs>("account_oauth"),
    unavailable("account_sign_out"),
    unavailable("account_profile", Runs::sync),
};

}  // namespace

std::span<const CommandDescriptor> account_commands() { return kAccountCommands; }

}  // namespace nuvex::app::commands
