/*
 * Returns the package id set by the build; compilation stops when none is set.
 */
#include "nuvex-engine/relay/mtp/phone_package.hpp"

#ifndef VANDU_PHONE_PACKAGE_ID
#error "VANDU_PHONE_PACKAGE_ID is set by nuvex-engine/relay/CMakeLists.txt"
#endif

namespace nuvex::engine::relay::mtp {

std::string_view phone_package_id() { return VANDU_PHONE_PACKAGE_ID; }

}  // namespace nuvex::engine::relay::mtp
