#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/records.hpp"

// The add-URL window's request: one address as typed, with what the user gave besides.
namespace nuvex::app::records {

struct AddUrlArgs {
  std::string url;  // required; trimmed by the command, not here
  std::optional<std::string> referer;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> file_name;  // taken as given here; sanitized where it names a file

  bool operator==(const AddUrlArgs&) const = default;
};
constexpr auto json_record(std::type_identity<AddUrlArgs>) {
  using json::field;
  using A = AddUrlArgs;
  return json::record<A>("AddUrlArgs", field("url", &A::url), field("referer", &A::referer),
                         field("username", &A::username), field("password", &A::password),
                         field("fileName", &A::file_name));
}

}  // namespace nuvex::app::records
