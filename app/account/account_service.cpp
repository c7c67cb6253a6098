/*
 * Fills the service description from build-time macros and names no CA file.
 */
#include "app/account/account_service.hpp"

namespace nuvex::app::account {

AccountService built_in_account_service() { return AccountService{VANDU_ACCOUNT_ENDPOINT, VANDU_ACCOUNT_API_KEY, std::nullopt}; }

}  // namespace nuvex::app::account
