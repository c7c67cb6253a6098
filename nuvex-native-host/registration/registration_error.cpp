/*
 * Builds the one-line text of a registration failure. The path is made valid UTF-8 first, since
 * Linux lets a file name hold other bytes.
 */
#include "nuvex-native-host/registration/registration_error.hpp"

#include <fmt/format.h>

#include <cstring>

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::native_host::registration {

std::string os_error_text(const std::error_code& code) {
  return fmt::format("{} (os error {})", std::strerror(code.value()), code.value());
}

std::string RegistrationError::message() const {
  return fmt::format("{}: {}", text::to_valid_utf8(path.native()), os_error_text(code));
}

}  // namespace nuvex::native_host::registration
