/*
 * Seals and opens the secret strings inside JSON values, and can also detect or remove the secrets
 * of a request. Secrets are found in two ways: by fixed member paths, and by header name in the
 * lists of name and value pairs at `headers` and `context.headers`. Sealing skips empty and
 * already sealed text and opening skips text that is not sealed, so both may be run on mixed
 * values.
 */
#include "nuvex-core/store/protected_members.hpp"

#include <array>
#include <initializer_list>

namespace nuvex::core::store {
namespace {

// The value reached by the object keys of `path`; none when one is missing. V is json::Value or
// const json::Value.
template <typename V>
V* member_at(V& value, std::span<const std::string_view> path) {
  // Starting at the value itself means that an empty path returns `value`, which
  // `remove_request_secrets` relies on.
  V* at = &value;
  for (std::string_view key : path) {
    auto* object = at->as_object();
    if (object == nullptr) return nullptr;
    auto it = object->find(key);
    if (it == object->end()) return nullptr;
    at = &it->second;
  }
  return at;
}

// A missing member and one that is not a string both give null, so callers pass over them alike.
std::string* member_string(json::Value& value, const MemberPath& path) {
  json::Value* at = member_at(value, path);
  return at != nullptr ? at->as_string() : nullptr;
}

}  // namespace

// Works in place and stops at the first failure; members sealed before it stay sealed, so pass a
// copy when the original must remain readable.
std::expected<void, StoreError> protect_members(json::Value& value, std::span<const MemberPath> paths,
                                                const platform::DataProtection& protection) {
  for (const auto& path : paths) {
    std::string* text = member_string(value, path);
    // The last test prevents double sealing: `unprotect_members` opens one layer only, so a value
    // sealed twice would come back still sealed.
    if (text == nullptr || text->empty() || platform::DataProtection::is_protected(*text)) continue;
    auto sealed = protection.protect(*text);
    if (!sealed) return std::unexpected(StoreError{StoreError::InvalidValue{"cannot protect a secret: " + sealed.error()}});
    *text = std::move(*sealed);
  }
  return {};
}

// Text without the sealed form is left as it stands, so values stored in plain text still load.
void unprotect_members(json::Value& value, std::span<const MemberPath> paths,
                       const platform::DataProtection& protection) {
  for (const auto& path : paths) {
    std::string* text = member_string(value, path);
    if (text != nullptr && platform::DataProtection::is_protected(*text)) *text = protection.unprotect(*text);
  }
}

}  // namespace nuvex::core::store

namespace nuvex::core::store {
namespace {

// Sealing, opening, detection and removal all share this list, so a path added here takes effect
// in all four.
const std::array<MemberPath, 4> kRequestSecrets{MemberPath{"auth", "password"}, MemberPath{"proxy", "password"},
                                                MemberPath{"cookies"}, MemberPath{"context", "cookies"}};

// Header names ignore case in HTTP, so "Cookie" and "COOKIE" both match. Only ASCII letters are
// folded, by adding 32 ('A' is 65, 'a' is 97); other bytes must be equal.
bool secret_header(std::string_view name) {
  auto same = [&](std::string_view want) {
    if (name.size() != want.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      char a = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
      char b = want[i] >= 'A' && want[i] <= 'Z' ? static_cast<char>(want[i] + 32) : want[i];
      if (a != b) return false;
    }
    return true;
  };
  return same("authorization") || same("proxy-authorization") || same("cookie");
}

// Calls `change` on the value string of every secret pair of the `headers` list at `path`.
template <typename Change>
bool for_secret_headers(json::Value& request, std::initializer_list<std::string_view> path, Change change) {
  // Returns false only when `change` does. A missing list, or a member that is not a list, counts
  // as success because there is nothing to change.
  json::Value* at = member_at(request, std::span<const std::string_view>(path.begin(), path.size()));
  json::Array* pairs = at != nullptr ? at->as_array() : nullptr;
  if (pairs == nullptr) return true;
  for (json::Value& pair : *pairs) {
    json::Array* items = pair.as_array();
    // A pair looks like ["Cookie", "a=1"]; shorter entries have no value to change and are passed
    // over.
    if (items == nullptr || items->size() < 2) continue;
    const std::string* name = (*items)[0].as_string();
    std::string* value = (*items)[1].as_string();
    if (name != nullptr && value != nullptr && secret_header(*name) && !change(*value)) return false;
  }
  return true;
}

}  // namespace

// Changes the request in place, the fixed paths first and then the headers. A failure midway
// leaves the earlier secrets sealed and the later ones readable, so the caller must discard the
// value on error.
std::expected<void, StoreError> protect_request(json::Value& request, const platform::DataProtection& protection) {
  if (!request.is_object()) return {};
  if (auto r = protect_members(request, kRequestSecrets, protection); !r) return r;
  // The callback can only answer true or false, so the reason for a failure is carried out through
  // this string.
  std::string failure;
  auto seal = [&](std::string& value) {
    if (value.empty() || platform::DataProtection::is_protected(value)) return true;
    auto sealed = protection.protect(value);
    if (!sealed) {
      failure = sealed.error();
      return false;
    }
    value = std::move(*sealed);
    return true;
  };
  if (!for_secret_headers(request, {"headers"}, seal) || !for_secret_headers(request, {"context", "headers"}, seal)) {
    return std::unexpected(StoreError{StoreError::InvalidValue{"cannot protect a secret: " + failure}});
  }
  return {};
}

// The reverse of `protect_request`. `open` always returns true, so the walks run to the end and
// their results carry no information.
void unprotect_request(json::Value& request, const platform::DataProtection& protection) {
  if (!request.is_object()) return;
  unprotect_members(request, kRequestSecrets, protection);
  auto open = [&](std::string& value) {
    if (platform::DataProtection::is_protected(value)) value = protection.unprotect(value);
    return true;
  };
  for_secret_headers(request, {"headers"}, open);
  for_secret_headers(request, {"context", "headers"}, open);
}

}  // namespace nuvex::core::store

namespace nuvex::core::store {

// Tests for presence, not content: a `cookies` member that is empty or null still counts, and so
// does a header entry with a secret name but no value.
bool holds_request_secrets(const json::Value& request) {
  if (!request.is_object()) return false;
  for (const MemberPath& path : kRequestSecrets) {
    if (member_at(request, std::span<const std::string_view>(path)) != nullptr) return true;
  }
  for (std::initializer_list<std::string_view> where : {std::initializer_list<std::string_view>{"headers"},
                                                          std::initializer_list<std::string_view>{"context", "headers"}}) {
    const json::Value* at = member_at(request, std::span<const std::string_view>(where.begin(), where.size()));
    const json::Array* pairs = at != nullptr ? at->as_array() : nullptr;
    if (pairs == nullptr) continue;
    for (const json::Value& pair : *pairs) {
      const json::Array* items = pair.as_array();
      const std::string* name = items != nullptr && !items->empty() ? (*items)[0].as_string() : nullptr;
      if (name != nullptr && secret_header(*name)) return true;
    }
  }
  return false;
}

void remove_request_secrets(json::Value& request) {
  if (!request.is_object()) return;
  for (const MemberPath& path : kRequestSecrets) {
    // Erasing needs the object that holds the member, so the last key is left off the path. For
    // {"cookies"} that leaves an empty path, which gives the request itself.
    json::Value* parent = member_at(request, std::span<const std::string_view>(path).first(path.size() - 1));
    if (json::Object* object = parent != nullptr ? parent->as_object() : nullptr) object->erase(std::string(path.back()));
  }
  for (std::initializer_list<std::string_view> where : {std::initializer_list<std::string_view>{"headers"},
                                                          std::initializer_list<std::string_view>{"context", "headers"}}) {
    json::Value* at = member_at(request, std::span<const std::string_view>(where.begin(), where.size()));
    json::Array* pairs = at != nullptr ? at->as_array() : nullptr;
    if (pairs == nullptr) continue;
    // Removes the whole entry, name included, by the same test that `holds_request_secrets` uses,
    // so entries removed here are no longer reported there.
    std::erase_if(*pairs, [](const json::Value& pair) {
      const json::Array* items = pair.as_array();
      const std::string* name = items != nullptr && !items->empty() ? (*items)[0].as_string() : nullptr;
      return name != nullptr && secret_header(*name);
    });
  }
}

}  // namespace nuvex::core::store
