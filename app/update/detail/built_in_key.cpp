/*
 * Hands out the update public key fixed when the program is built.
 */
#include "app/update/detail/built_in_key.hpp"

namespace nuvex::app::update::detail {

std::string_view built_in_update_key() { return VANDU_UPDATE_PUBLIC_KEY; }

}  // namespace nuvex::app::update::detail
