#include "nuvex-base/platform/autostart.hpp"

#include <fstream>
#include <string_view>
#include <system_error>

#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-base/platform/folders.hpp"

namespace nuvex::platform {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string desktop_exec_quote(const std::string& program) {
  // Inside a quoted argument `"`, `` ` ``, `$` and `\` take a backslash; `%` is a field code
  // everywhere, so a literal one is doubled. The value is then a string of the file, whose own
  // escape rules double every backslash.
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  for (char c : quoted) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::expected<std::string, std::string> autostart_entry_text(const std::filesystem::path& program) {
  const std::string& text = program.native();
  if (!program.is_absolute()) return std::unexpected("the program path is not absolute: " + text);
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return std::unexpected("the program path holds a control character");
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=VANDU\n"
         "Comment=Download manager\n"
         "Exec=" + desktop_exec_quote(text) + " --background\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::filesystem::path autostart_file(const Environment& env) { return config_home(env) / "autostart" / "vandu.desktop"; }

Autostart Autostart::for_user(const Environment& env) {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return Autostart(autostart_file(env), ec ? std::filesystem::path() : program);
}

std::expected<void, std::string> Autostart::enable() const {
  auto text = autostart_entry_text(program_);
  if (!text) return std::unexpected(text.error());
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) return std::unexpected("cannot create " + file_.parent_path().string() + ": " + ec.message());
  auto written = write_file_atomic(file_, std::string_view(*text), 0644);
  if (!written) return std::unexpected(written.error().message());
  return {};
}

std::expected<void, std::string> Autostart::disable() const {
  std::error_code ec;
  std::filesystem::remove(file_, ec);
  if (ec) return std::unexpected("cannot remove " + file_.string() + ": " + ec.message());
  return {};
}

bool Autostart::is_enabled() const {
  std::ifstream in(file_);
  if (!in) return false;
  std::string line;
  bool in_entry = false;
  while (std::getline(in, line)) {
    std::string_view l = trimmed(line);
    if (l.starts_with('[')) {
      in_entry = l == "[Desktop Entry]";
      continue;
    }
    if (!in_entry) continue;
    auto eq = l.find('=');
    if (eq == std::string_view::npos) continue;
    if (trimmed(l.substr(0, eq)) == "Hidden" && trimmed(l.substr(eq + 1)) == "true") return false;
  }
  return true;
}

}  // namespace nuvex::platform
