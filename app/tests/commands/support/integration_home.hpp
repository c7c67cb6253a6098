#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/commands/app_handle.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-native-host/registration/linux_host_registry.hpp"
#include "support/core_app.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::commands::testing {

// The browser integration of a user of the test's own: HOME and XDG_CONFIG_HOME in the Core's
// temporary folder, the program in "app/bin" with the native host beside it, and the Core's data
// folder. The environment and the browsers' keys live as long as the app they are given to.
struct IntegrationHome {
  CoreApp& app;
  platform::FakeEnvironment env;
  native_host::registration::LinuxHostRegistry registry;

  explicit IntegrationHome(CoreApp& core_app) : app(core_app) {
    env.set("HOME", (dir() / "home").native());
    env.set("XDG_CONFIG_HOME", (dir() / "config").native());
    std::filesystem::create_directories(dir() / "app" / "bin");
    if (!nuvex::testing::fixtures::write_text_file(host(), "#!/bin/sh\n")) throw std::runtime_error("no host");
    app.app->set_integration_site(integration::IntegrationSite{env, registry, program(), app.data()});
  }

  std::filesystem::path dir() const { return app.dir.path(); }
  std::filesystem::path program() const { return dir() / "app" / "bin" / "vandu"; }
  std::filesystem::path host() const { return dir() / "app" / "bin" / "vandu-native-host"; }
  std::filesystem::path manifests() const { return app.data() / "native-messaging"; }
};

}  // namespace nuvex::app::commands::testing
