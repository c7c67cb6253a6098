/*
 * Converts a progress record into a JSON object, passing its optional fields through one helper
 * that skips what is unset. Readers must therefore treat a missing key as unknown, not as zero.
 */
#include "nuvex-video/progress/progress_value.hpp"

#include <cmath>
#include <optional>
#include <string>

namespace nuvex::video::progress {
namespace {

template <typename T>
void put(json::Object& object, const char* key, const std::optional<T>& value) {
  // Leaving the key out avoids writing a null. The finite check below is compiled only for
  // floating-point types, since JSON has no NaN or infinity.
  if (!value) return;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(*value)) return;
  }
  object.insert_or_assign(key, json::Value(*value));
}

}  // namespace

json::Value progress_value(const YtdlpProgress& record) {
  json::Object object;
  // Written as the enum's number, so renumbering YtdlpStage changes what readers of this JSON see.
  object.insert_or_assign("stage", json::Value(static_cast<int>(record.stage)));
  put(object, "status", record.status);
  put(object, "downloadedBytes", record.downloaded_bytes);
  put(object, "totalBytes", record.total_bytes);
  if (record.total_is_estimate) object.insert_or_assign("totalIsEstimate", json::Value(true));
  put(object, "percent", record.percent);
  put(object, "speed", record.speed);
  put(object, "eta", record.eta);
  put(object, "fragmentIndex", record.fragment_index);
  put(object, "fragmentCount", record.fragment_count);
  put(object, "filename", record.filename);
  put(object, "postprocessor", record.postprocessor);
  return json::Value(std::move(object));
}

}  // namespace nuvex::video::progress
