// The relay's realtime channel and this computer's network facts, by hand:
//   vandu-relay channel --endpoint URL --key KEY --email E --password-file F [--ca-file F]
//                       [--presence-key K]
//       signs in, joins the account's relay topic and prints each event as a JSON line until
//       the channel ends (try it against tools/account-service-standin);
//   vandu-relay netinfo [--root DIR]
//       prints the adapters' JSON and the network facts made of it, one line each;
//   vandu-relay usb scan|list|read [--outbox URL]... [--package ID] [--device ID] [--object OBJ]
//                                  [--out FILE]
//       the USB worker by hand: the phones with the relay's outbox, one phone's outbox, one file
//       (libmtp and a real phone, or a simulated phone's outbox; README.md has the checklist).
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "nuvex-base/curl/global_init.hpp"
#include "app/account/account_state.hpp"
#include "app/account/service_client.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/secret_line.hpp"
#include "nuvex-engine/relay/netinfo/network_adapters.hpp"
#include "nuvex-engine/relay/netinfo/pc_network_from_adapters.hpp"
#include "nuvex-engine/relay/netinfo/pc_network_record.hpp"
#include "nuvex-engine/relay/realtime/realtime_channel.hpp"
#include "tools/vandu-relay/event_line.hpp"
#include "tools/vandu-relay/usb_commands.hpp"

namespace {

using namespace nuvex;

struct ChannelArgs {
  app::account::AccountService service;
  std::string ca_file;
  std::string email;
  std::string password;
  std::string presence_key = "vandu-relay-tool";
};

const std::string* text_at(const json::Value& value, std::string_view key) {
  const json::Value* found = value.find(key);
  return found != nullptr ? found->as_string() : nullptr;
}

int run_channel(ChannelArgs args) {
  if (!args.ca_file.empty()) args.service.ca_file = args.ca_file;
  auto http = app::account::account_http_client(args.service);
  if (!http) {
    std::fprintf(stderr, "vandu-relay: %s\n", http.error().c_str());
    return 1;
  }
  // Only the service and its client are used: nothing is sealed or stored.
  app::account::AccountState account({}, args.presence_key, args.service, std::move(*http), nullptr);
  auto signed_in = app::account::post_json(account, "/auth/v1/token?grant_type=password",
                                           json::Object{{"email", args.email}, {"password", args.password}});
  if (!signed_in) {
    std::fprintf(stderr, "vandu-relay: sign-in: %s\n", signed_in.error().c_str());
    return 1;
  }
  const std::string* token = text_at(*signed_in, "access_token");
  const json::Value* user = signed_in->find("user");
  const std::string* user_id = user != nullptr ? text_at(*user, "id") : nullptr;
  if (token == nullptr || user_id == nullptr) {
    std::fprintf(stderr, "vandu-relay: sign-in: no session returned\n");
    return 1;
  }
  engine::relay::realtime::ChannelOptions options;
  options.ca_file = args.service.ca_file;
  auto connected = engine::relay::realtime::RealtimeChannel::connect(args.service.endpoint, args.service.api_key, *user_id,
                                                                     *token, args.presence_key, options);
  if (!connected) {
    std::fprintf(stderr, "vandu-relay: %s\n", connected.error().c_str());
    return 1;
  }
  auto& [channel, events] = *connected;
  for (;;) {
    auto event = events.recv();
    if (!event) return 0;
    std::printf("%s\n", tools::relay::event_line(*event).c_str());
    std::fflush(stdout);
  }
}

int run_netinfo(const std::string& root) {
  engine::relay::netinfo::AdapterQuery query;
  if (!root.empty()) query.root = root;
  const std::string adapters = engine::relay::netinfo::query_network_adapters(query);
  auto network = json::write_text(engine::relay::netinfo::pc_network_from_adapters(adapters));
  std::printf("%s\n%s\n", adapters.empty() ? "[]" : adapters.c_str(), network ? network->c_str() : "{}");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  nuvex::curl::initialise_global();
  CLI::App cli{"The phone relay's realtime channel and network facts."};
  cli.require_subcommand(1);
  ChannelArgs channel;
  auto* channel_cmd = cli.add_subcommand("channel", "sign in, join the relay topic and print its events");
  channel_cmd->add_option("--endpoint", channel.service.endpoint, "the account service's base URL")->required();
  channel_cmd->add_option("--key", channel.service.api_key, "its public API key")->required();
  channel_cmd->add_option("--email", channel.email, "the account's e-mail")->required();
  std::string password_file;
  channel_cmd->add_option("--password-file", password_file, "a file whose first line is its password (- for standard input)")
      ->required();
  channel_cmd->add_option("--ca-file", channel.ca_file, "trusted roots in place of the system's");
  channel_cmd->add_option("--presence-key", channel.presence_key, "the key to track presence under");
  std::string root;
  auto* netinfo_cmd = cli.add_subcommand("netinfo", "print the adapters and the network facts");
  netinfo_cmd->add_option("--root", root, "read sys/ and proc/ under this folder");
  tools::relay::UsbArgs usb;
  usb.out = "-";
  auto* usb_cmd = cli.add_subcommand("usb", "the phone's outbox over USB file transfer");
  usb_cmd->require_subcommand(1);
  usb_cmd->add_option("--outbox", usb.outbox, "a simulated phone's outbox (loopback http) in place of the cable");
  usb_cmd->add_option("--package", usb.package, "the phone app's package id in place of the build's");
  auto* usb_scan = usb_cmd->add_subcommand("scan", "the phones that carry the relay's outbox");
  auto* usb_list = usb_cmd->add_subcommand("list", "the files of one phone's outbox");
  usb_list->add_option("--device", usb.device, "the phone's device id (from scan)")->required();
  auto* usb_read = usb_cmd->add_subcommand("read", "one file of the outbox");
  usb_read->add_option("--device", usb.device, "the phone's device id (from scan)")->required();
  usb_read->add_option("--object", usb.object, "the file's object id (from list)")->required();
  usb_read->add_option("--out", usb.out, "the file to write, - for standard output");
  CLI11_PARSE(cli, argc, argv);
  if (channel_cmd->parsed()) {
    auto password = nuvex::platform::read_secret_line(password_file);
    if (!password) {
      std::fprintf(stderr, "vandu-relay: no password in %s\n", password_file.c_str());
      return 2;
    }
    channel.password = std::move(*password);
    return run_channel(channel);
  }
  if (usb_scan->parsed()) return tools::relay::run_usb_scan(usb);
  if (usb_list->parsed()) return tools::relay::run_usb_list(usb);
  if (usb_read->parsed()) return tools::relay::run_usb_read(usb);
  return run_netinfo(root);
}
