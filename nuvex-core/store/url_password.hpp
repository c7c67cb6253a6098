#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/store/store_error.hpp"

namespace nuvex::core::store {

// A download's address may carry a login ("ftp://user:password@host/file"). At rest the password
// is sealed in place, percent-encoded as the address's password; everything else of the address
// stays byte for byte, and an address without a password is stored as it is.
std::expected<std::string, StoreError> protect_url_password(std::string_view url,
                                                            const platform::DataProtection& protection);

// The address as it was given: a sealed password opened again ("" when it cannot be opened); an
// address stored by an earlier build, its password in clear, comes back as it is.
std::string unprotect_url_password(std::string_view url, const platform::DataProtection& protection);

}  // namespace nuvex::core::store
