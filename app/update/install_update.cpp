/*
 * Takes an update from the chosen version to the running installer in a fixed order: refusals that
 * need no network, the release, the download, a signature check, the saved file read back and
 * checked again, the pending record, the shutdown and the start. A step that fails returns its
 * text and stops the rest. Until the shutdown begins a failure leaves the program running; after
 * it, the host is asked either to exit or to restart. The update config is the memory between
 * starts, so it is saved before the Core stops and loaded afresh when the package does not start.
 */
#include "app/update/install_update.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "app/update/install_kind.hpp"
#include "app/update/semantic_version.hpp"
#include "app/update/unix_seconds.hpp"
#include "app/update/update_config.hpp"
#include "app/update/update_log.hpp"
#include "app/update/update_messages.hpp"
#include "app/update/update_paths.hpp"
#include "app/update/update_signature.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-base/platform/process/detached_start.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::app::update {

namespace {

// The view borrows the string's memory, so the string must stay alive and unchanged while it is in
// use.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The release the argument names: the newest above the running version, or exactly the one.
std::expected<const UpdateManifest*, std::string> choose_release(const std::vector<UpdateManifest>& releases,
                                                                const SemanticVersion& running,
                                                                const std::optional<std::string>& version) {
  // The first match wins, so "newest" relies on the list being sorted from newest to oldest.
  // Running 1.2.0 with 1.4.0, 1.3.0 and 1.2.0 listed, no version gives 1.4.0, while "1.2.0" gives
  // 1.2.0 although it is not newer. A named version is compared as text. The pointer returned
  // leads into the vector, which must outlive it.
  for (const UpdateManifest& release : releases) {
    if (version ? release.version.text() == *version : release.version > running) return &release;
  }
  return std::unexpected(std::string(version ? kNotInFeedText : up_to_date_text));
}

json::Value history_entry(std::string version, std::optional<std::string> from, std::string channel,
                          std::string outcome, std::optional<std::string> detail) {
  json::Object entry{{"version", json::Value(std::move(version))},
                     {"channel", json::Value(std::move(channel))},
                     {"at", json::Value(unix_seconds_text())},
                     {"outcome", json::Value(std::move(outcome))}};
  // An absent value leaves its key out of the entry instead of writing null.
  if (from) entry.emplace("from", json::Value(std::move(*from)));
  if (detail) entry.emplace("detail", json::Value(std::move(*detail)));
  return json::Value(std::move(entry));
}

// The saved package read back whole; the error is the system's text.
std::expected<std::string, std::string> read_back(const std::filesystem::path& package) {
  std::string bytes;
  auto read = platform::read_file_blocks(package, 1 << 20, [&bytes](std::string_view block) {
    bytes.append(block);
    return true;
  });
  if (!read) return std::unexpected(read.error().message());
  return bytes;
}

// Writes the package into `updates`, replacing a file of its name.
std::expected<void, std::string> save_package(const std::filesystem::path& package, const std::string& bytes) {
  // This error is not looked at because a folder that could not be made lets the write below fail,
  // and that error reaches the user.
  std::error_code ignored;
  std::filesystem::create_directories(package.parent_path(), ignored);
  // 0600 gives the owner read and write but no execute; install_update adds that right only after
  // the second check has passed.
  auto written = platform::write_file_atomic(package, bytes, 0600);
  if (!written) return std::unexpected(std::string(kNotSavedPrefix) + written.error().message());
  return {};
}

}  // namespace

std::expected<void, std::string> start_update_package(const std::filesystem::path& package) {
  platform::ProcessSpec launch;
  launch.program = package;
  for (std::string_view arg : kPackageArgs) launch.args.emplace_back(arg);
  launch.grouping = platform::ProcessGrouping::own_session;
  launch.environment.emplace_back("VANDU_UPDATE_PARENT", std::to_string(::getpid()));
  if (auto program = platform::program_path(); program && program->has_parent_path()) {
    // The first parent drops the file name and the second its folder, so /opt/vandu/bin/vandu
    // gives /opt/vandu. When the program's path is unknown the variable is not set at all.
    launch.environment.emplace_back("VANDU_UPDATE_ROOT", program->parent_path().parent_path().string());
  }
  auto started = platform::start_detached(launch);
  if (!started) return std::unexpected(std::string(std::strerror(started.error().error)));
  return {};
}

std::expected<void, std::string> install_update(const InstallSite& site, const std::optional<std::string>& version) {
  // Both pointers are used without a test, so the caller must set them and keep both objects alive
  // for the whole call.
  core::manager::core::Core& core = *site.core;
  InstallHost& host = *site.host;
  // 1-2. Only a copy that updates itself, and only while no download runs.
  if (!site.running.can_install) return std::unexpected(std::string(kSetupUpdatesText));
  if (const std::size_t running = core.running_job_count(); running > 0) {
    return std::unexpected(std::string(kActiveDownloadsPrefix) + std::to_string(running));
  }
  // 3-6. The release.
  const std::filesystem::path config_file = update_config_path(core.data_dir());
  UpdateConfig config = load_update_config(config_file);
  auto fetched = fetch_update_releases(config, site.read);
  if (!fetched) return std::unexpected(std::move(fetched.error()));
  auto own = SemanticVersion::parse(site.running.version);
  if (!own) return std::unexpected(std::move(own.error()));
  auto chosen = choose_release(fetched->releases, *own, version);
  if (!chosen) return std::unexpected(std::move(chosen.error()));
  // Refers into fetched->releases, so fetched must stay untouched until the function ends.
  const UpdateManifest& release = **chosen;
  const std::string target = release.version.text();
  log::info(kLogTarget, "downloading update", {{"version", target}, {"channel", config.channel}});

  // 8. The package, its progress told to the pages.
  FeedReadOptions read = site.read;
  // read is a copy of the site's options: the CA file stays as given, while limit, buffer and
  // progress are replaced for the package alone.
  read.limit = kPackageLimit;
  read.buffer_size = kPackageBufferSize;
  read.progress = [&host](std::uint64_t done, std::optional<std::uint64_t> total) { host.progress(done, total); };
  auto bytes = read_feed_file(fetched->feed, release.file, read);
  if (!bytes) return std::unexpected(std::string(kDownloadFailedPrefix) + bytes.error());

  // 9. The first check, in memory: a refusal is recorded.
  if (auto checked = verify_update_signature(bytes_of(*bytes), release.signature, release.file); !checked) {
    // No "from" is given, since nothing was replaced. The entry and last_error both take the text
    // before the return below moves it away.
    push_update_history(config, history_entry(target, std::nullopt, config.channel, "rejected", checked.error()));
    config.last_error = checked.error();
    save_update_config(config_file, config);
    return std::unexpected(std::move(checked.error()));
  }
  // 10-11. Saved, read back and checked again: what runs is what was checked.
  const std::filesystem::path package = updates_folder(core.data_dir()) / release.file;
  if (auto saved = save_package(package, *bytes); !saved) return std::unexpected(std::move(saved.error()));
  // Noted now because the bytes are dropped next and the closing progress report still needs their
  // count.
  const std::uint64_t size = bytes->size();
  bytes.value().clear();
  // clear alone may keep the memory; this asks for its release, so that the package is not held
  // twice while it is read back.
  bytes.value().shrink_to_fit();
  // Lets a test change the file at this point, to show that the second check judges what is on
  // disk and not what was downloaded.
  if (site.after_write) site.after_write(package);
  auto back = read_back(package);
  if (!back) return std::unexpected(std::move(back.error()));
  if (auto checked = verify_update_signature(bytes_of(*back), release.signature, release.file); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  back->clear();
  // Runnable by its owner alone, after it passed.
  if (::chmod(package.c_str(), S_IRWXU) != 0) {
    // Only a warning: if the package cannot run for lack of this right, the start below fails and
    // is recorded there.
    log::warn(kLogTarget, "update package not made runnable", {{"file", package.string()}});
  }

  // 12-13. The record of the installation in flight.
  config.pending = json::Value(json::Object{{"from", json::Value(site.running.version)},
                                            {"to", json::Value(target)},
                                            {"channel", json::Value(config.channel)},
                                            {"at", json::Value(unix_seconds_text())},
                                            {"file", json::Value(package.string())}});
  push_update_history(config, history_entry(target, site.running.version, config.channel, "installing", std::nullopt));
  // Saved before the shutdown and the start, so the record of the installation is already on disk
  // when the package runs.
  save_update_config(config_file, config);
  // Closes the progress with done equal to total, also when the server announced no length and the
  // pages were given no total so far.
  host.progress(size, size);

  // 14-16. The downloads handed over, the Core stopped.
  host.set_quitting(true);
  // There is no way back to normal work from here, which is why the steps that can refuse the
  // update come before it.
  core.shutdown_for_restart();
  log::info(kLogTarget, "starting the installer", {{"version", target}});

  // 17-18. The package runs; the program ends.
  auto started = site.start_package(package);
  if (started) {
    // exit_program returns at once, so the caller still receives the success.
    host.exit_program(0);
    return {};
  }
  // 19. It did not run: recorded, and the program starts again to continue the downloads.
  std::string message = std::string(kNotStartedPrefix) + started.error();
  log::warn(kLogTarget, "installer not started", {{"file", package.string()}, {"error", started.error()}});
  // Loaded again so that anything saved since then is kept, not overwritten from the older copy in
  // config.
  UpdateConfig fresh = load_update_config(config_file);
  // Without this the restarted program would still find an installation in flight.
  fresh.pending = json::Value(nullptr);
  fresh.last_error = message;
  push_update_history(fresh, history_entry(target, std::nullopt, fresh.channel, "failed", message));
  // Must come before the restart, which does not return in the program; the error text below
  // reaches a caller only with a host that merely records.
  save_update_config(config_file, fresh);
  host.set_quitting(false);
  host.restart_program();
  return std::unexpected(std::move(message));
}

}  // namespace nuvex::app::update
