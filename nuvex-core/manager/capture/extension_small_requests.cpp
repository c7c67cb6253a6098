#include <utility>
#include <vector>

#include "nuvex-core/capture/batch_item.hpp"
#include "nuvex-core/manager/capture/capture_settings_value.hpp"
#include "nuvex-core/manager/capture/detail/extension_types.hpp"
#include "nuvex-core/manager/capture/extension_reply.hpp"
#include "nuvex-core/manager/capture/extension_request.hpp"
#include "nuvex-core/manager/core/core.hpp"

// The small request types: ping and status, open and show, hello, and the page's links (batch).
namespace nuvex::core::manager::capture::detail {

json::Value reply_status(core::Core& core, const json::Value&, std::int64_t) {
  const bool capture_enabled = core.settings().capture.enabled;
  return ok_reply({{"app", app_value()}, {"captureEnabled", json::Value(capture_enabled)}});
}

json::Value show_main(core::Core& core, const json::Value&, std::int64_t) {
  core.emit(core::event::ShowMain{});
  return ok_reply();
}

json::Value reply_hello(core::Core& core, const json::Value& request, std::int64_t now) {
  core.record_extension_hello(text_field(request, "browser"), text_field(request, "version"),
                              text_field(request, "installType"), now);
  return ok_reply({{"app", app_value()},
                   {"protocol", json::Value(std::uint64_t{1})},
                   {"settings", capture_settings_value(core)}});
}

json::Value take_batch(core::Core& core, const json::Value& request, std::int64_t) {
  std::vector<nuvex::core::capture::BatchEntry> links;
  if (const json::Value* items = request.find("items"); items != nullptr && items->as_array() != nullptr) {
    for (const json::Value& item : *items->as_array()) {
      if (auto link = nuvex::core::capture::batch_item_from_json(item)) links.push_back(std::move(*link));
    }
  }
  if (links.empty()) return ok_reply({{"accepted", json::Value(false)}, {"count", json::Value(std::uint64_t{0})}});
  // Counted before the batch drops repeated addresses.
  const std::uint64_t count = links.size();
  core.open_batch(text_field(request, "title").value_or("Links from page"), text_field(request, "pageUrl"),
                  std::move(links));
  return ok_reply({{"accepted", json::Value(true)}, {"count", json::Value(count)}});
}

}  // namespace nuvex::core::manager::capture::detail
