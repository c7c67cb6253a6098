/*
 * Decides which scanner to run and builds its argument list. resolve_scanner returns a program
 * with arguments that may still hold a placeholder, and antivirus_args later puts the file's path
 * in. Custom argument text is split before that step, so spaces or quotes in the path cannot break
 * an argument apart.
 */
#include "nuvex-core/antivirus/scanner_command.hpp"

#include <system_error>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::core::antivirus {
namespace {

constexpr std::string_view kDefenderProgramName = "MpCmdRun.exe";

std::optional<std::filesystem::path> find_on_path(std::string_view name, const platform::Environment& env) {
  const auto path = env.get("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = *path;
  while (true) {
    const auto colon = rest.find(':');
    // Without a further colon this is the whole remainder, so the last entry is also searched
    // before the loop ends. "/a::/b" tries "/a", skips the empty entry and tries "/b".
    const auto folder = rest.substr(0, colon);
    // An empty entry would mean the working folder: a scanner is never taken from there.
    if (!folder.empty()) {
      const auto candidate = std::filesystem::path(folder) / name;
      // With an error code, a folder that cannot be read counts as no match instead of throwing,
      // and the search goes on.
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace

std::optional<ScannerCommand> resolve_scanner(const settings::Antivirus& settings, const platform::Environment& env) {
  using settings::AntivirusKind;
  switch (settings.kind) {
    case AntivirusKind::defender: return std::nullopt;
    case AntivirusKind::auto_:
    case AntivirusKind::clamav: {
      auto program = find_on_path(kClamScanName, env);
      if (!program) return std::nullopt;
      return ScannerCommand{std::move(*program), {"--no-summary", std::string(kFilePlaceholder)}};
    }
    case AntivirusKind::custom: {
      const auto command = text::trim(settings.command);
      if (command.empty()) return std::nullopt;
      // The command is one path and is not split, so a program path with spaces needs no quotes.
      return ScannerCommand{std::filesystem::path(std::string(command)), split_scanner_args(settings.args)};
    }
  }
  return std::nullopt;
}

std::vector<std::string> split_scanner_args(std::string_view text) {
  std::vector<std::string> args;
  // No value means that no argument has begun; an empty string is an argument that is present but
  // empty. This is how `""` yields an argument and plain spaces do not.
  std::optional<std::string> current;
  bool quoted = false;
  for (std::size_t pos = 0; pos < text.size();) {
    // Decodes whole characters so that white space beyond ASCII can separate too. Bytes that are
    // not valid UTF-8 go into the argument unchanged.
    const auto decoded = text::decode_at(text, pos);
    const auto piece = text.substr(pos, decoded.length);
    pos += decoded.length;
    if (decoded.valid && decoded.code == U'"') {
      quoted = !quoted;
      if (!current) current.emplace();
    } else if (decoded.valid && !quoted && text::is_white_space(decoded.code)) {
      // The exchange leaves no argument open, so a run of spaces ends just one: `a  b` gives "a"
      // and "b".
      if (current) args.push_back(std::move(*std::exchange(current, std::nullopt)));
    } else {
      if (!current) current.emplace();
      current->append(piece);
    }
  }
  // The last argument has no separator after it, so it is added here, also when its quote is still
  // open.
  if (current) args.push_back(std::move(*current));
  return args;
}

namespace {

// Every placeholder replaced by the path, in one pass from the left.
std::string with_path(const std::string& arg, std::string_view path) {
  std::string replaced;
  std::size_t from = 0;
  while (true) {
    std::size_t at = std::string::npos;
    std::size_t length = 0;
    for (std::string_view placeholder : {kFilePlaceholder, kOldFilePlaceholder}) {
      // npos is the largest value, so a placeholder that is not found never passes this test, and
      // the leftmost of the two wins.
      if (auto found = arg.find(placeholder, from); found < at) {
        at = found;
        length = placeholder.size();
      }
    }
    if (at == std::string::npos) break;
    replaced.append(arg, from, at - from);
    replaced.append(path);
    // Continues behind the placeholder in the original argument, not in the inserted path. A file
    // named "{file}.zip" therefore goes in once and is not expanded again.
    from = at + length;
  }
  replaced.append(arg, from);
  return replaced;
}

}  // namespace

std::vector<std::string> antivirus_args(const std::vector<std::string>& args, std::string_view path) {
  std::vector<std::string> out;
  out.reserve(args.size());
  for (const auto& arg : args) out.push_back(with_path(arg, path));
  return out;
}

bool is_defender_scanner(const std::filesystem::path& program) {
  // Compares the last path component alone, so the folder does not matter.
  return text::ascii_iequal(program.filename().native(), kDefenderProgramName);
}

}  // namespace nuvex::core::antivirus
