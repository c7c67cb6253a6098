#include "nuvex-core/manager/core/item_patch.hpp"

#include <algorithm>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/manager/jobs/stored_edits.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::core {

namespace {
constexpr std::uint8_t kMostConnections = 32;
}  // namespace

json::Status ClearableTextCodec::read(json::Input& in, std::optional<std::optional<std::string>>& out) {
  std::optional<std::string> value;
  NUVEX_JSON_TRY(json::Codec<std::optional<std::string>>::read(in, value));
  out = std::move(value);
  return {};
}

json::Status ClearableTextCodec::write(json::Output& out, const std::optional<std::optional<std::string>>& v) {
  return json::Codec<std::optional<std::string>>::write(out, v ? *v : std::nullopt);
}

std::expected<ItemPatch, CoreError> read_item_patch(std::string_view text) {
  auto patch = json::read_text<ItemPatch>(text);
  if (!patch) return std::unexpected(CoreError{"invalid patch", patch.error().message()});
  return std::move(*patch);
}

std::uint8_t stored_connections(std::uint8_t requested) {
  return std::clamp<std::uint8_t>(requested, 1, kMostConnections);
}

void apply_item_patch(store::DownloadItem& item, const ItemPatch& patch) {
  if (patch.file_name) item.file_name = engine::naming::sanitize_file_name(*patch.file_name);
  if (patch.save_dir) item.save_dir = *patch.save_dir;
  if (patch.description) item.description = *patch.description;
  if (patch.category) item.category = *patch.category;
  if (patch.queue_id) item.queue_id = *patch.queue_id;
  if (patch.connections) item.connections = stored_connections(*patch.connections);
  if (patch.speed_limit) item.speed_limit = *patch.speed_limit;
  if (patch.checksum) {
    const std::optional<std::string>& given = *patch.checksum;
    item.checksum = given && !text::trim(*given).empty() ? given : std::nullopt;
  }
  if (patch.url) {
    item.url = *patch.url;
    item.final_url.reset();
    jobs::set_stored_url(item, *patch.url);
  }
  if (patch.username || patch.password) {
    jobs::set_stored_credentials(item, patch.username.value_or(""), patch.password.value_or(""));
  }
}

}  // namespace nuvex::core::manager::core
