#pragma once

// Where the build puts the pages (npm run build in app/ui); the tests that need them skip when it
// has not been run.
namespace nuvex::app::gtk::testing {

inline constexpr const char* kBuiltPages = VANDU_SOURCE_DIR "/app/ui/dist";

}  // namespace nuvex::app::gtk::testing
