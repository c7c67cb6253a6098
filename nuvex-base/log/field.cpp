/*
 * Renders one log field as `key=value`, masking secrets and quoting where needed.
 */
#include "nuvex-base/log/field.hpp"

#include "nuvex-base/log/redact.hpp"

namespace nuvex::log {

std::string Field::text() const {
  std::string out = key;
  out.push_back('=');
  // Returning here means a secret's value is never examined, so not even its need for quotes
  // shows.
  if (secret) {
    out.append(kSecretMask);
    return out;
  }
  // An empty value becomes `key=""`; tabs and line breaks also force quotes and are escaped below.
  bool quote = value.empty() || value.find_first_of(" \t\"=\n\r") != std::string::npos;
  if (!quote) {
    out.append(value);
    return out;
  }
  out.push_back('"');
  for (char c : value) {
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default: out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace nuvex::log
