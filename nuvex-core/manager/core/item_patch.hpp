#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/core/core_error.hpp"
#include "nuvex-core/store/download_item.hpp"

// One partial change of an item, as the Properties, speed-limit, address-refresh and move
// dialogs send it. Every key is optional and unknown keys are ignored; the array form of the
// values in field order may stop early.
namespace nuvex::core::manager::core {

// A value that a patch may set or clear: absent (the key is missing), cleared (JSON null) or set.
// Written as null when cleared and left out when absent.
struct ClearableTextCodec {
  static json::Status read(json::Input& in, std::optional<std::optional<std::string>>& out);
  static json::Status write(json::Output& out, const std::optional<std::optional<std::string>>& v);
};

struct ItemPatch {
  std::optional<std::string> file_name;  // cleaned by sanitize_file_name
  std::optional<std::string> save_dir;   // as given
  std::optional<std::string> description;
  std::optional<std::string> category;   // not checked against the category list
  std::optional<std::optional<std::string>> queue_id;  // null takes the item out of its queue
  std::optional<std::string> url;        // also the stored request and resume state; final address none
  std::optional<std::uint8_t> connections;  // stored within 1..32; a running job gets it as given
  std::optional<std::uint64_t> speed_limit;  // bytes per second, 0 = none
  std::optional<std::optional<std::string>> checksum;  // null or blank text clears; else stored as given
  std::optional<std::string> username;  // with `password`: both credentials, the missing one ""
  std::optional<std::string> password;

  // A patch that renames or moves the item: `fileName` or `saveDir` present, whatever its value.
  bool relocating() const { return file_name.has_value() || save_dir.has_value(); }

  bool operator==(const ItemPatch&) const = default;
};
constexpr auto json_record(std::type_identity<ItemPatch>) {
  using json::field;
  using P = ItemPatch;
  return json::record<P>("ItemPatch", field("fileName", &P::file_name).omitted_when_absent(),
                         field("saveDir", &P::save_dir).omitted_when_absent(),
                         field("description", &P::description).omitted_when_absent(),
                         field("category", &P::category).omitted_when_absent(),
                         field<ClearableTextCodec>("queueId", &P::queue_id).omitted_when_absent(),
                         field("url", &P::url).omitted_when_absent(),
                         field("connections", &P::connections).omitted_when_absent(),
                         field("speedLimit", &P::speed_limit).omitted_when_absent(),
                         field<ClearableTextCodec>("checksum", &P::checksum).omitted_when_absent(),
                         field("username", &P::username).omitted_when_absent(),
                         field("password", &P::password).omitted_when_absent())
      .defaulted();  // every key may be left out, also at the end of the array form
}

// The patch from the command's JSON text: a key given twice, a value of the wrong kind or a
// connection count above 255 refuses the whole patch ("invalid patch", the reader's message as
// cause).
std::expected<ItemPatch, CoreError> read_item_patch(std::string_view text);

// The connection count an item stores for a patch's value: 1..32.
std::uint8_t stored_connections(std::uint8_t requested);

// Applies the patch to the item in the fixed order fileName, saveDir, description, category,
// queueId, connections, speedLimit, checksum, url (final address none, `set_stored_url`), then the
// credentials (`set_stored_credentials`). The position, status and trash flag stay.
void apply_item_patch(store::DownloadItem& item, const ItemPatch& patch);

}  // namespace nuvex::core::manager::core
