/*
 * Decides at start whether the pending update took effect, by comparing the record's target with
 * the running version. An unfinished one is either left for a later start or closed as failed,
 * depending on its age. Closing changes the loaded config in memory, deletes the package, adds a
 * history entry and saves once at the end. The helpers expect any JSON shape in the record and
 * turn missing or mistyped values into null or empty text.
 */
#include "app/update/settle_pending_update.hpp"

#include <string>
#include <system_error>

#include "app/update/update_config.hpp"
#include "app/update/update_log.hpp"
#include "app/update/update_messages.hpp"
#include "app/update/unix_seconds.hpp"
#include "app/update/update_paths.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::update {

namespace {

// The pointer leads into `pending`, which must outlive its use.
const json::Value* pending_key(const json::Value& pending, std::string_view key) {
  return pending.is_object() ? pending.find(key) : nullptr;
}

std::string pending_text(const json::Value& pending, std::string_view key) {
  const json::Value* value = pending_key(pending, key);
  const std::string* text = value ? value->as_string() : nullptr;
  return text ? *text : std::string();
}

// Copies the value with whatever type it has, so history keeps it as stored.
json::Value pending_copy(const json::Value& pending, std::string_view key) {
  const json::Value* value = pending_key(pending, key);
  return value ? *value : json::Value(nullptr);
}

// The package of a settled record goes, but only from the data folder's `updates`: the record is
// a file any program of the user's could have written, so a path elsewhere is left alone.
void delete_package(const std::filesystem::path& data_dir, const json::Value& pending) {
  const json::Value* file = pending_key(pending, "file");
  const std::string* path = file ? file->as_string() : nullptr;
  if (!path) return;
  const std::filesystem::path package(*path);
  if (!in_updates_folder(data_dir, package)) {
    log::warn(kLogTarget, "update package outside the updates folder left alone", {{"file", *path}});
    return;
  }
  // The error code overload keeps a failed removal from throwing, so the record is still settled.
  std::error_code ignored;
  std::filesystem::remove(package, ignored);
}

}  // namespace

void settle_pending_update(const std::filesystem::path& data_dir, std::string_view running,
                           std::chrono::system_clock::time_point now) {
  const std::filesystem::path file = update_config_path(data_dir);
  UpdateConfig config = load_update_config(file);
  if (config.pending.is_null()) return;
  // Moved out because `config.pending` is cleared below while the record's fields are still
  // needed.
  const json::Value pending = std::move(config.pending);

  const std::string to = pending_text(pending, "to");
  // An exact text match, not a version comparison: "1.0.9+2" does not count as "1.0.9".
  const bool installed = to == running;
  const std::uint64_t at = read_unix_seconds(pending_text(pending, "at")).value_or(0);
  // Going through the text gives the clock the same whole seconds and zero floor as the stored
  // `at`.
  const std::uint64_t now_seconds = read_unix_seconds(unix_seconds_text(now)).value_or(0);
  // The guard stops the unsigned subtraction from wrapping: a future `at` gives 0, not a huge age.
  const std::uint64_t elapsed = now_seconds > at ? now_seconds - at : 0;
  // With `at` 1000, a start at 1179 still waits and one at 1180 settles as failed. An installed
  // update settles at any age.
  if (!installed && elapsed <= kInstallerSeconds) {
    log::info(kLogTarget, "update still installing; not settled yet",
              {{"target_version", to}, {"running", std::string(running)}});
    return;
  }

  config.pending = json::Value(nullptr);
  json::Value detail(nullptr);
  if (installed) {
    config.last_error.reset();
  } else {
    std::string message = std::string(kUnfinishedPrefix) + std::string(running) + std::string(kUnfinishedSuffix);
    config.last_error = message;
    detail = json::Value(std::move(message));
  }
  delete_package(data_dir, pending);
  push_update_history(config, json::Value(json::Object{
                                  {"version", json::Value(to)},
                                  {"from", pending_copy(pending, "from")},
                                  {"channel", pending_copy(pending, "channel")},
                                  {"at", json::Value(unix_seconds_text(now))},
                                  {"outcome", json::Value(installed ? "installed" : "failed")},
                                  {"detail", std::move(detail)},
                              }));
  save_update_config(file, config);
  log::info(kLogTarget, "update settled", {{"target_version", to}, {"running", std::string(running)}, {"ok", installed}});
}

}  // namespace nuvex::app::update
