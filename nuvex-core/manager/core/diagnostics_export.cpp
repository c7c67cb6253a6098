/*
 * Writes a diagnostics archive holding the settings, a summary of each item, facts about the
 * system and the log files. The item data is copied under the state lock, while address parsing,
 * JSON writing and archive work happen outside it. Each step that fails ends the export with a
 * CoreError, except that missing or unreadable logs are skipped. The two records below are filled
 * by position, so their member order matters to the code that builds them.
 */
#include <sys/utsname.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-base/archive/zip_writer.hpp"
#include "nuvex-core/settings/exchange.hpp"

namespace nuvex::core::manager::core {

namespace {

// One item of "items.json": no address, name, folder or request; keys in alphabetical order.
struct ItemSummary {
  std::uint64_t downloaded = 0;
  std::optional<std::string> error;
  // Left empty while the state lock is held and filled in afterwards from the item's address.
  std::optional<std::string> host;
  std::string id;
  std::string kind;
  std::optional<bool> resumable;
  std::optional<std::uint64_t> size;
  std::string status;
};

// Found through the type_identity argument by the JSON writer, so it has to stay in the namespace
// of ItemSummary. A new member needs a field here too, at its alphabetical place.
constexpr auto json_record(std::type_identity<ItemSummary>) {
  using json::field;
  using S = ItemSummary;
  return json::record<S>("ItemSummary", field("downloaded", &S::downloaded), field("error", &S::error),
                         field("host", &S::host), field("id", &S::id), field("kind", &S::kind),
                         field("resumable", &S::resumable), field("size", &S::size), field("status", &S::status));
}

// "system.json": keys in alphabetical order.
struct SystemFacts {
  std::string arch;
  // Its JSON key is "ipcPort", unlike the member name.
  std::optional<std::uint16_t> ipc_port;
  std::string os;
  std::string version;
};

constexpr auto json_record(std::type_identity<SystemFacts>) {
  using json::field;
  using S = SystemFacts;
  return json::record<S>("SystemFacts", field("arch", &S::arch), field("ipcPort", &S::ipc_port), field("os", &S::os),
                         field("version", &S::version));
}

// The host of an address that parses as a URL and has one; a magnet link has none.
std::optional<std::string> host_of(std::string_view address) {
  auto url = url::Url::parse(address);
  if (!url) return std::nullopt;
  std::string host = url->hostname();
  if (host.empty()) return std::nullopt;
  return host;
}

// The hardware name the kernel reports, such as "x86_64". A failing uname() gives an empty string,
// so the export goes on with an empty "arch".
std::string machine_name() {
  struct utsname names {};
  if (::uname(&names) != 0) return {};
  return names.machine;
}

// Writes a record, or a vector of them, as indented JSON and reduces an error to its message,
// which the caller wraps in a CoreError.
template <typename T>
std::expected<std::string, std::string> pretty(const T& value) {
  auto text = json::write_pretty_text(value);
  if (!text) return std::unexpected(text.error().message());
  return std::move(*text);
}

// The plain files directly in `logs`, by name; a folder that cannot be listed gives none.
std::vector<std::filesystem::path> log_files(const std::filesystem::path& logs) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  std::filesystem::directory_iterator it(logs, ec);
  // A failed increment(ec) sets the error and ends the loop, so the files found up to then are
  // still returned.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;  // a link is not a plain file of the folder
    // symlink_status() looks at the entry itself, not at a link's target. If the type cannot be
    // read it is not regular either, and the entry is skipped.
    if (it->symlink_status(type_ec).type() == std::filesystem::file_type::regular) out.push_back(it->path());
  }
  // Directory order is unspecified; sorting gives the log entries a stable order in the archive.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Entries are added in a fixed order: settings.json, items.json, system.json, then the logs. The
// archive counts as written only once finish() has succeeded.
std::expected<void, CoreError> Core::export_diagnostics(const std::filesystem::path& path) const {
  auto fail = [](std::string message) { return std::unexpected(CoreError{std::move(message), std::nullopt}); };
  auto writer = nuvex::archive::ZipWriter::create(path);
  if (!writer) return fail(writer.error().message());

  auto settings_text = settings::export_text(settings());
  if (!settings_text) return fail(settings_text.error().message());
  if (auto added = writer->add_text("settings.json", std::move(*settings_text)); !added) return fail(added.error().message());

  std::vector<ItemSummary> items;
  std::vector<std::string> addresses;  // parsed outside the lock
  {
    // Held just for copying, so that other users of the state do not wait for parsing or file
    // work.
    std::lock_guard lock(m_->state_mutex_);
    items.reserve(m_->state_.items.size());
    for (const auto& [id, item] : m_->state_.items) {
      // Filled by position. Several neighbours share a type, so a reordered struct could still
      // compile and put values under the wrong keys. The nullopt is the host.
      items.push_back({item.downloaded, item.error, std::nullopt, item.id, std::string(item.kind.name()),
                       item.resumable, item.size, std::string(store::status_name(item.status))});
      // Pushed in step with items, so that index i means the same item in both vectors.
      addresses.push_back(item.url);
    }
  }
  // With three items, addresses[2] supplies the host of items[2]. An address without a host leaves
  // the field empty.
  for (std::size_t i = 0; i < items.size(); ++i) items[i].host = host_of(addresses[i]);
  auto items_text = pretty(items);
  if (!items_text) return fail(items_text.error());
  if (auto added = writer->add_text("items.json", std::move(*items_text)); !added) return fail(added.error().message());

  // Also filled by position: arch, ipc_port, os, version.
  auto system_text = pretty(SystemFacts{machine_name(), ipc_port(), "linux", std::string(kAppVersion)});
  if (!system_text) return fail(system_text.error());
  if (auto added = writer->add_text("system.json", std::move(*system_text)); !added) return fail(added.error().message());

  for (const std::filesystem::path& file : log_files(m_->data_dir_ / "logs")) {
    // A file "a.log" becomes the entry "logs/a.log".
    std::string name = "logs/" + file.filename().string();
    // A log that is not a plain file any more, or cannot be opened, is left out.
    const auto size = nuvex::archive::readable_file_size(file, true);
    if (!size) continue;
    // The size measured above goes along with the file. Unlike an unreadable log, an error here
    // ends the whole export.
    if (auto added = writer->add_file(name, file, *size); !added) return fail(added.error().message());
  }
  if (auto finished = writer->finish(); !finished) return fail(finished.error().message());
  return {};
}

}  // namespace nuvex::core::manager::core
