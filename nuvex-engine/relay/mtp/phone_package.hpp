#pragma once

#include <string_view>

namespace nuvex::engine::relay::mtp {

// The phone app's package id, a setting of the build (VANDU_PHONE_PACKAGE_ID); a development
// build of the app uses it with ".dev" appended.
std::string_view phone_package_id();

}  // namespace nuvex::engine::relay::mtp
