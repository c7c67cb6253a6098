#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/store/store_error.hpp"

namespace nuvex::core::store {

// A member of a stored JSON text that holds a secret, named by the object keys leading to it
// ({"login", "password"}).
using MemberPath = std::vector<std::string_view>;

// Replaces each named member that holds a non-empty plain string by its protected form.
std::expected<void, StoreError> protect_members(json::Value& value, std::span<const MemberPath> paths,
                                                const platform::DataProtection& protection);

// Replaces each named member in protected form by its plain string ("" when it cannot be opened).
void unprotect_members(json::Value& value, std::span<const MemberPath> paths,
                       const platform::DataProtection& protection);

// The secrets of a stored download request: passwords of `auth` and `proxy`, the cookie texts,
// and the values of Authorization, Proxy-Authorization and Cookie pairs in `headers` lists.
std::expected<void, StoreError> protect_request(json::Value& request, const platform::DataProtection& protection);
void unprotect_request(json::Value& request, const platform::DataProtection& protection);

}  // namespace nuvex::core::store

namespace nuvex::core::store {

// Drops from a download request every member `protect_request` seals (the pairs of secret headers
// go whole), so the request can be shown outside the store.
void remove_request_secrets(json::Value& request);

// Whether the request holds any member that `remove_request_secrets` drops.
bool holds_request_secrets(const json::Value& request);

}  // namespace nuvex::core::store
