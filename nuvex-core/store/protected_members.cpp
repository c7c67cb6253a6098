#include "nuvex-core/store/protected_members.hpp"

namespace nuvex::core::store {
namespace {

std::string* member_string(json::Value& value, const MemberPath& path) {
  json::Value* at = &value;
  for (std::string_view key : path) {
    json::Object* object = at->as_object();
    if (object == nullptr) return nullptr;
    auto it = object->find(key);
    if (it == object->end()) return nullptr;
    at = &it->second;
  }
  return at->as_string();
}

}  // namespace

std::expected<void, StoreError> protect_members(json::Value& value, std::span<const MemberPath> paths,
                                                const platform::DataProtection& protection) {
  for (const auto& path : paths) {
    std::string* text = member_string(value, path);
    if (text == nullptr || text->empty() || platform::DataProtection::is_protected(*text)) continue;
    auto sealed = protection.protect(*text);
    if (!sealed) return std::unexpected(StoreError{StoreError::InvalidValue{"cannot protect a secret: " + sealed.error()}});
    *text = std::move(*sealed);
  }
  return {};
}

void unprotect_members(json::Value& value, std::span<const MemberPath> paths,
                       const platform::DataProtection& protection) {
  for (const auto& path : paths) {
    std::string* text = member_string(value, path);
    if (text != nullptr && platform::DataProtection::is_protected(*text)) *text = protection.unprotect(*text);
  }
}

}  // namespace nuvex::core::store
