// vandu-update: the self-updater's feed and signature checks from the command line.
//
//   vandu-update resolve TEXT                  the feed a channel's text names: {"remote":URL} or
//                                              {"local":PATH}
//   vandu-update list FEED [--ca FILE]         every release the feed offers, newest first, as the
//                                              settings page gets them (--ca: the CA file HTTPS
//                                              servers are checked against)
//   vandu-update verify FILE SIG NAME [--key PUB]
//                                              checks FILE against SIG (a .minisig file or the
//                                              manifest's base64 of one) for the package name
//                                              NAME, with PUB (a .pub file or its base64) or the
//                                              built-in key; prints "ok"
// Exits 1 with the updater's own text on standard error when a step fails.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "nuvex-base/curl/global_init.hpp"
#include "app/update/install_kind.hpp"
#include "app/update/minisign.hpp"
#include "app/update/update_feed.hpp"
#include "app/update/update_releases.hpp"
#include "app/update/update_signature.hpp"
#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"

namespace {

using namespace nuvex;
namespace up = nuvex::app::update;

int fail(const std::string& text) {
  std::fprintf(stderr, "vandu-update: %s\n", text.c_str());
  return 1;
}

int print(const std::string& text) {
  std::printf("%s\n", text.c_str());
  return 0;
}

int resolve(const std::string& text) {
  auto feed = up::resolve_update_feed(text);
  if (!feed) return fail(feed.error());
  if (const auto* remote = std::get_if<up::RemoteFeed>(&*feed)) return print("{\"remote\":" + json::quoted(remote->base.href()) + "}");
  return print("{\"local\":" + json::quoted(std::get<up::LocalFeed>(*feed).folder.string()) + "}");
}

int list(const std::string& feed, const std::string& ca) {
  up::UpdateConfig config;
  config.stable_feed = feed;
  const up::RunningBuild running{std::string(core::manager::core::kAppVersion), up::detect_install_kind()};
  auto offers = up::list_updates(config, running, {.limit = up::kManifestLimit, .ca_file = ca, .progress = {}, .buffer_size = 0});
  if (!offers) return fail(offers.error());
  auto text = json::write_text(*offers);
  if (!text) return fail(text.error().message());
  return print(*text);
}

int verify(const std::string& file, const std::string& signature_file, const std::string& name, const std::string& key_file) {
  auto signature = platform::read_whole_file(signature_file);
  if (!signature) return fail(signature_file + ": cannot be read");
  std::string key;
  if (key_file.empty()) {
    key = up::update_public_key();
  } else {
    auto content = platform::read_whole_file(key_file);
    if (!content) return fail(key_file + ": cannot be read");
    key = up::minisign_text_as_base64(*content);
  }
  auto checked = up::verify_file_with_key(key, file, up::minisign_text_as_base64(*signature), name);
  if (!checked) return fail(checked.error());
  return print("ok");
}

}  // namespace

int main(int argc, char** argv) {
  nuvex::curl::initialise_global();
  CLI::App cli{"vandu-update: the self-updater's feed and signature checks"};
  cli.require_subcommand(1);
  std::string text;
  auto* resolve_cmd = cli.add_subcommand("resolve", "the feed a channel's text names");
  resolve_cmd->add_option("TEXT", text)->required();
  std::string feed;
  std::string ca;
  auto* list_cmd = cli.add_subcommand("list", "every release the feed offers");
  list_cmd->add_option("FEED", feed)->required();
  list_cmd->add_option("--ca", ca, "CA file for HTTPS servers");
  std::string file;
  std::string signature;
  std::string name;
  std::string key;
  auto* verify_cmd = cli.add_subcommand("verify", "checks a package's signature");
  verify_cmd->add_option("FILE", file)->required();
  verify_cmd->add_option("SIG", signature)->required();
  verify_cmd->add_option("NAME", name)->required();
  verify_cmd->add_option("--key", key, "the public key (.pub file or its base64)");
  CLI11_PARSE(cli, argc, argv);
  if (resolve_cmd->parsed()) return resolve(text);
  if (list_cmd->parsed()) return list(feed, ca);
  return verify(file, signature, name, key);
}
