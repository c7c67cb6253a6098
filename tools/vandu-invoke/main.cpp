// vandu-invoke: calls the application's commands without windows. It starts a Core in the data
// folder (no loopback endpoint, no clipboard watcher), then reads one call a line from stdin,
// {"cmd": NAME, "args": {...}}, dispatches it as a page's call would be, waits for the reply and
// prints one compact line: {"ok":true,"value":...} or {"ok":false,"error":"..."}; a raw-bytes
// reply prints as {"ok":true,"value":{"bytes":N,"sha256":"..."}}. Ends at the end of input.
//
//   echo '{"cmd":"bootstrap"}' | vandu-invoke --data-dir /tmp/d
//
// --torrent-loopback keeps the Core's torrent session on 127.0.0.1 (no DHT, local discovery or
// port mapping), as the tests want.
//
// The account is read as the program reads it: the sealed session in `session.bin` of the account
// folder, before the first call. Test builds take `--account-service URL`, `--account-key KEY` and
// `--ca-file FILE` in place of the build's account service (the tests' stand-in). The phone relay
// comes up as in the program: the account's provider, then its service loop.
//
// Logs go to stderr and to the data folder's `logs`.
#include <openssl/evp.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "nuvex-base/curl/global_init.hpp"
#include "app/account/account_service.hpp"
#include "app/commands/dispatcher.hpp"
#include "app/relay/relay_start.hpp"
#include "app/shell/account_start.hpp"
#include "nuvex-base/concurrency/oneshot.hpp"
#include "nuvex-base/concurrency/tasks_on_return.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/log/file_sink.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-base/platform/folders.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-engine/relay/relay.hpp"

namespace {

using namespace nuvex;
namespace cmd = nuvex::app::commands;

class StderrSink final : public log::Sink {
 public:
  void write(const log::Record& record) override {
    std::string line = record.target + ": " + record.body() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
};

std::string sha256_hex(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

std::string error_line(std::string_view text) { return "{\"ok\":false,\"error\":" + json::quoted(text) + "}"; }

std::string line_of(const cmd::Reply& reply) {
  if (const auto* j = std::get_if<cmd::JsonReply>(&reply)) return "{\"ok\":true,\"value\":" + j->text + "}";
  if (const auto* b = std::get_if<cmd::BytesReply>(&reply)) {
    return "{\"ok\":true,\"value\":{\"bytes\":" + std::to_string(b->bytes.size()) + ",\"sha256\":\"" +
           sha256_hex(b->bytes) + "\"}}";
  }
  return error_line(std::get<cmd::ErrorReply>(reply).text);
}

// One call: the reply's line, or the bridge's own answer for an unknown name or a bad line.
std::string invoke(const std::string& line, const std::shared_ptr<cmd::AppHandle>& app) {
  auto call = json::parse(line);
  if (!call) return error_line("not a JSON line: " + call.error().message());
  const json::Value* name = call->find("cmd");
  if (!name || !name->is_string()) return error_line("a call needs a text `cmd`");
  const json::Value* args = call->find("args");
  auto [sender, receiver] = concurrency::make_oneshot<cmd::Reply>();
  auto shared = std::make_shared<concurrency::OneshotSender<cmd::Reply>>(std::move(sender));
  cmd::Invocation invocation{*name->as_string(), args ? *args : json::Value(json::Object{}), "main", app,
                             cmd::ReplyChannel([shared](cmd::Reply r) { (void)shared->send(std::move(r)); })};
  if (!cmd::dispatch_command(std::move(invocation))) return error_line(cmd::not_found_text(*name->as_string()));
  auto reply = receiver.recv();
  if (!reply) return error_line(std::string(cmd::kNoReplyText));
  return line_of(*reply);
}

}  // namespace

int main(int argc, char** argv) {
  const nuvex::concurrency::AwaitTasksOnReturn tasks_awaited;
  nuvex::curl::initialise_global();
  CLI::App cli{"Calls the application's commands without windows: one JSON call a line on stdin, one reply a line."};
  std::optional<std::string> data_dir;
  std::optional<std::string> download_dir;
  cli.add_option("--data-dir", data_dir, "data folder (default: the program's own data folder)");
  cli.add_option("--download-dir", download_dir, "default download folder of default settings");
  bool torrent_loopback = false;
  cli.add_flag("--torrent-loopback", torrent_loopback,
               "the torrent session on 127.0.0.1 only: no DHT, local discovery or port mapping");
  app::account::AccountService account_service = app::account::built_in_account_service();
#ifdef VANDU_TEST_BRIDGE
  std::optional<std::string> account_endpoint;
  std::optional<std::string> account_key;
  std::optional<std::string> ca_file;
  cli.add_option("--account-service", account_endpoint, "the account service's origin (tests: the stand-in)");
  cli.add_option("--account-key", account_key, "the account service's public API key");
  cli.add_option("--ca-file", ca_file, "the CA file the account service's certificate is checked against");
#endif
  CLI11_PARSE(cli, argc, argv);
#ifdef VANDU_TEST_BRIDGE
  if (account_endpoint) account_service.endpoint = *account_endpoint;
  if (account_key) account_service.api_key = *account_key;
  if (ca_file) account_service.ca_file = *ca_file;
#endif

  platform::ProcessEnvironment env;
  std::filesystem::path data = data_dir ? std::filesystem::path(*data_dir) : platform::app_data_dir(env, platform::program_dir());
  log::add_sink(std::make_shared<StderrSink>());
  if (auto file = log::open_file_log({.folder = platform::app_log_dir(data)})) {
    log::add_sink(*file);
  } else {
    std::fprintf(stderr, "log file unavailable: %s\n", file.error().c_str());
  }
  auto key = platform::KeyFileProtection::open(platform::protection_key_folder(env));
  if (!key) {
    std::fprintf(stderr, "vandu-invoke: data protection: %s\n", key.error().c_str());
    return 1;
  }
  core::manager::core::CoreOptions options;
  options.data_dir = data;
  options.download_dir = download_dir ? core::settings::fixed_download_dir(*download_dir) : core::settings::download_dir_from(env);
  options.protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
  if (torrent_loopback) options.torrent_session = torrent::SessionOptions::loopback();
  auto core = core::manager::core::start_core(std::move(options));
  if (!core) {
    std::fprintf(stderr, "vandu-invoke: %s\n", core.error().c_str());
    log::flush();
    return 1;
  }
  auto account = app::shell::start_account(env, account_service);
  if (!account) {
    std::fprintf(stderr, "vandu-invoke: %s\n", account.error().c_str());
    log::flush();
    return 1;
  }
  app::account::set_account_slot(*account);
  // The relay as the program's setup brings it up; its loop stops and is joined as main returns.
  const std::optional<app::relay::RelayLoop> relay_loop =
      app::relay::start_relay(engine::relay::Relay::global(), *account, account_service);
  auto app = std::make_shared<cmd::HeadlessApp>(*core);

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string out = invoke(line, app) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }
  log::flush();
  return 0;
}
