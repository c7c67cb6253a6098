#include "nuvex-core/manager/helpers/strip_request_credentials.hpp"

#include <algorithm>

#include "nuvex-base/text/ascii.hpp"

namespace nuvex::core::manager::helpers {

namespace {

bool is_credential_header(const json::Value& entry) {
  const json::Array* pair = entry.as_array();
  if (pair == nullptr || pair->empty()) return false;
  const std::string* name = pair->front().as_string();
  if (name == nullptr) return false;
  const std::string lower = text::ascii_lower(*name);
  return lower == "authorization" || lower == "cookie";
}

}  // namespace

void strip_request_credentials(std::optional<json::Value>& request) {
  if (!request) return;
  json::Object* object = request->as_object();
  if (object == nullptr) return;
  object->erase("cookies");
  object->erase("auth");
  auto headers = object->find("headers");
  if (headers == object->end()) return;
  if (json::Array* list = headers->second.as_array()) {
    list->erase(std::remove_if(list->begin(), list->end(), is_credential_header), list->end());
  }
}

}  // namespace nuvex::core::manager::helpers
