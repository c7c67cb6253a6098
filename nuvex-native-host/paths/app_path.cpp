#include "nuvex-native-host/paths/app_path.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-native-host/paths/data_dir.hpp"

namespace nuvex::native_host::paths {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The program named in the data folder's "app-path", when it is readable UTF-8 naming an
// existing entry.
std::optional<std::filesystem::path> named_in_data_dir(const std::filesystem::path& data_dir) {
  std::ifstream in(data_dir / kAppPathFile, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad() || !text::is_valid_utf8(content)) return std::nullopt;
  std::string_view rest = text::trim(content);
  while (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
  rest = text::trim(rest);
  if (rest.empty()) return std::nullopt;
  std::filesystem::path program(rest);
  std::error_code ec;
  if (!std::filesystem::exists(program, ec)) return std::nullopt;
  return program;
}

}  // namespace

std::filesystem::path choose_app_path(const std::optional<std::string>& variable,
                                      const std::optional<std::filesystem::path>& data_dir,
                                      const std::filesystem::path& host_program) {
  if (variable && !variable->empty()) return *variable;
  if (data_dir) {
    if (auto named = named_in_data_dir(*data_dir)) return *named;
  }
  return host_program.parent_path() / kAppProgramName;
}

std::filesystem::path resolve_app_path(const platform::Environment& env, const std::filesystem::path& host_program) {
  return choose_app_path(env.get(kAppPathVariable), resolve_data_dir(env, host_program), host_program);
}

}  // namespace nuvex::native_host::paths
