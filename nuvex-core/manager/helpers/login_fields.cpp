#include "nuvex-core/manager/helpers/login_fields.hpp"

namespace nuvex::core::manager::helpers {
namespace {

std::string replace_all(std::string_view text, std::string_view placeholder, std::string_view value) {
  std::string out;
  for (;;) {
    const auto at = text.find(placeholder);
    out.append(text.substr(0, at));
    if (at == std::string_view::npos) return out;
    out.append(value);
    text.remove_prefix(at + placeholder.size());
  }
}

}  // namespace

FormFields fill_login_fields(std::span<const std::pair<std::string, std::string>> fields,
                             std::string_view username, std::string_view password) {
  FormFields out;
  out.reserve(fields.size());
  for (const auto& [name, value] : fields) {
    out.emplace_back(name, replace_all(replace_all(value, "{username}", username), "{password}", password));
  }
  return out;
}

}  // namespace nuvex::core::manager::helpers
