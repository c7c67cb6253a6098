/*
 * Turns the argument list into one process exit status. The parsed command is a variant, and a
 * visitor with a lambda for each alternative runs it. Registration results pass through one helper
 * that picks the stream and the status, while host mode hands control to the message loop and
 * returns its status.
 */
#include "nuvex-native-host/cli/host_main.hpp"

#include <iostream>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-native-host/cli/command_line.hpp"
#include "nuvex-native-host/host/message_loop.hpp"
#include "nuvex-native-host/host/version.hpp"
#include "nuvex-native-host/registration/extension_ids.hpp"
#include "nuvex-native-host/registration/register.hpp"

namespace nuvex::native_host::cli {
namespace {

namespace reg = registration;

// Merges several lambdas into one callable, whose overload std::visit picks by the type of the
// alternative. An alternative that no lambda accepts stops the build.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};

// A browser starts the host only by an absolute path: a relative one is made absolute here.
std::filesystem::path host_path_or_self(const std::optional<std::filesystem::path>& given) {
  if (given) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(*given, ec);
    // A path that cannot be made absolute goes on as given. The normal form is worked out from the
    // text alone: /opt/a/../b becomes /opt/b without following symbolic links.
    return ec ? *given : absolute.lexically_normal();
  }
  return platform::program_path().value_or(std::filesystem::path("vandu-native-host"));
}

int report(const std::expected<std::vector<reg::BrowserStatus>, reg::RegistrationError>& result,
           std::string_view failure) {
  // On failure standard output stays empty, so a reader of the JSON array never takes an error
  // text for rows.
  if (!result) {
    std::cerr << failure << result.error().message() << "\n";
    return 1;
  }
  print_statuses(std::cout, *result);
  return 0;
}

}  // namespace

void print_statuses(std::ostream& out, const std::vector<reg::BrowserStatus>& statuses) {
  auto text = json::write_pretty_text(statuses);
  // Rows that cannot be turned into JSON are printed as an empty array, which keeps the output
  // parseable.
  out << (text ? *text : std::string("[]")) << "\n";
  out.flush();
}

int host_main(std::span<const std::string> args) {
  auto command = parse_command_line(args);
  if (!command) {
    std::cerr << "error: " << command.error() << "\n\n" << kUsage << "\n";
    return 2;
  }
  // A lambda rather than a value, so that help, version and host mode never build the site.
  auto site = [] { return reg::process_site(); };
  return std::visit(
      Overloaded{
          [](const command::Help&) {
            std::cout << kUsage << "\n";
            return 0;
          },
          [](const command::Version&) {
            std::cout << "vandu-native-host " << host::kHostVersion << "\n";
            return 0;
          },
          [&](const command::Register& c) {
            // Ids given with the command replace the default list of their own family instead of
            // joining it: with one Chrome id and no Firefox id, Firefox keeps its defaults.
            reg::RegisterOptions options{
                c.browsers, host_path_or_self(c.host_path),
                c.chrome_ids.empty() ? reg::allowed_chrome_extension_ids() : c.chrome_ids,
                c.firefox_ids.empty() ? reg::allowed_firefox_extension_ids() : c.firefox_ids, c.manifest_folder};
            return report(reg::register_browsers(options, site()), "register failed: ");
          },
          [&](const command::Unregister& c) {
            return report(reg::unregister_browsers(c.browsers, c.manifest_folder, site()), "unregister failed: ");
          },
          [&](const command::Status& c) {
            auto s = site();
            print_statuses(std::cout, reg::browser_statuses(c.browsers, host_path_or_self(c.host_path), s.env, s.registry));
            return 0;
          },
          [](const command::HostMode& c) { return host::run_host(c.caller); },
      },
      *command);
}

}  // namespace nuvex::native_host::cli
