// bench-commands-integration-status [calls]: the `integration_status` command as the pages poll it,
// with the host registered for all eleven browsers (every manifest and key on disk, every browser's
// profile folder present) and an extension heard from in two browsers: the time from dispatch to
// reply of each call (1,000 by default), median, p99 and the largest. Exits 1 when the median is
// not under 2 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/integration/integration.hpp"
#include "bench/commands/timed_call.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-base/platform/folders.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-native-host/registration/browser.hpp"
#include "nuvex-native-host/registration/linux_host_registry.hpp"

namespace {

using namespace nuvex;
namespace cmd = nuvex::app::commands;
namespace fs = std::filesystem;

// The profile folders that tell each browser is installed.
void make_profiles(const platform::Environment& env) {
  namespace reg = native_host::registration;
  // Creates one folder per browser, the first of its profile markers, under the config folder or
  // the home folder as the browser's entry says. Both come from the environment passed in, so it
  // has to be the one the integration site is given.
  for (reg::Browser browser : reg::kDefaultOrder) {
    const auto& info = reg::browser_info(browser);
    fs::path root = info.root == reg::FolderRoot::Config ? platform::config_home(env) : platform::home_dir(env);
    fs::create_directories(root / info.profile_markers.front());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // At least one call, since the percentiles and the maximum below read from a list that must not
  // be empty. An argument that is not a number reads as 0 and becomes 1.
  const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  char pattern[] = "/tmp/vandu-bench-integration-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path dir = pattern;
  // Home and config folders both point into the temporary folder, so the paths taken from this
  // environment stay out of the account's real browser profiles.
  platform::FakeEnvironment env({{"HOME", (dir / "home").native()}, {"XDG_CONFIG_HOME", (dir / "config").native()}});
  native_host::registration::LinuxHostRegistry registry;
  make_profiles(env);
  fs::create_directories(dir / "app" / "bin");
  // The unnamed stream is destroyed at the end of this statement, so the file is written and
  // closed before the registration below runs.
  std::ofstream(dir / "app" / "bin" / "vandu-native-host") << "#!/bin/sh\n";
  app::integration::IntegrationSite site{env, registry, dir / "app" / "bin" / "vandu", dir / "data"};
  // Registration is done once here, ahead of the timed loop, so its cost is not part of the
  // measured calls.
  if (auto registered = app::integration::ensure_integration(site); !registered) {
    std::fprintf(stderr, "cannot register: %s\n", registered.error().c_str());
    return 1;
  }

  auto key = platform::KeyFileProtection::open(dir / "key");
  if (!key) return 1;
  core::manager::core::CoreOptions options;
  options.data_dir = dir / "data";
  options.download_dir = core::settings::fixed_download_dir(dir / "downloads");
  options.protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
  auto core = core::manager::core::start_core(std::move(options));
  if (!core) {
    std::fprintf(stderr, "%s\n", core.error().c_str());
    return 1;
  }
  // One reading of the core's clock serves all three marks, so the two browsers' hellos carry the
  // same time.
  const std::int64_t now = (*core)->unix_now_ms();
  (*core)->mark_extension_seen(now);
  (*core)->record_extension_hello("chrome", "1.0.9", "development", now);
  (*core)->record_extension_hello("firefox", "1.0.9", "development", now);
  auto app = std::make_shared<cmd::HeadlessApp>(*core);
  // The same site that was registered above, set before the first call is dispatched.
  app->set_integration_site(site);

  std::vector<double> times;
  std::size_t size = 0;
  for (int i = 0; i < calls; ++i) {
    auto reply = bench::timed_call(app, "integration_status");
    if (!reply) {
      std::fprintf(stderr, "integration_status did not answer\n");
      return 1;
    }
    times.push_back(reply->ms);
    const std::string& text = reply->text;
    // Looks at each reply, so a registration lost midway ends the run. It is a plain text search
    // that relies on the JSON having no space after the colon. The call's time is already taken,
    // so the search does not add to it.
    if (text.find(R"("registered":false)") != std::string::npos) {
      std::fprintf(stderr, "a browser is not registered: %s\n", text.c_str());
      return 1;
    }
    size = text.size();
  }
  std::sort(times.begin(), times.end());
  // Picks a measured value without interpolating, and needs the sorted list. With 1000 calls the
  // median is index 500 and p99 index 990. The min keeps the index on the last element should q be
  // 1.
  auto at = [&](double q) { return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))]; };
  // Only the median decides the verdict and the exit code; a slow p99 or maximum is printed but
  // does not fail the run. Exactly 2 ms counts as over.
  const bool under = at(0.5) < 2.0;
  std::printf("integration_status calls %d  median %.3f ms  p99 %.3f ms  max %.3f ms  reply %zu bytes  %s\n", calls,
              at(0.5), at(0.99), times.back(), size, under ? "under 2 ms" : "OVER 2 ms");
  // App first, then the core it was built on, then the folder that holds the core's data.
  app.reset();
  core->reset();
  fs::remove_all(dir);
  return under ? 0 : 1;
}
