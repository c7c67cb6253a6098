/*
 * Gives tests default settings whose download folder is the same on every machine.
 */
#include "support/settings_fixture.hpp"

namespace nuvex::core::manager::jobs::test {

settings::Settings default_settings() {
  return settings::Settings::defaults(settings::fixed_download_dir("/home/vandu/Downloads"));
}

}  // namespace nuvex::core::manager::jobs::test
