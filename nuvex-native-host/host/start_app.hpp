#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace nuvex::native_host::host {

inline constexpr std::string_view kBackgroundArgument = "--background";

// Starts `program --background` on its own: forked twice (the middle process reaped at once) in
// a new session, in the program's folder, its streams on /dev/null and every other descriptor
// closed, so no browser pipe is inherited; the environment passes unchanged. The system's text
// when the program cannot be examined ("app executable not found") or run (through a
// close-on-exec pipe from the child).
std::expected<void, std::string> start_app(const std::filesystem::path& program);

}  // namespace nuvex::native_host::host
