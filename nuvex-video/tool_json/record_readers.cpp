/*
 * Defines the deserialize functions of five record types, each passing its value to take_record
 * for that type. The value is moved in, so a caller must treat its own as consumed, even when the
 * result is an error instead of a record.
 */
#include <utility>

#include "nuvex-video/tool_json/raw_chapter.hpp"
#include "nuvex-video/tool_json/raw_format.hpp"
#include "nuvex-video/tool_json/raw_subtitle.hpp"
#include "nuvex-video/tool_json/raw_thumbnail.hpp"

namespace nuvex::video::tool_json {

json::Result<RawThumbnail> RawThumbnail::deserialize(json::Value&& v) { return take_record<RawThumbnail>(std::move(v)); }
json::Result<RawChapter> RawChapter::deserialize(json::Value&& v) { return take_record<RawChapter>(std::move(v)); }
json::Result<RawSubtitle> RawSubtitle::deserialize(json::Value&& v) { return take_record<RawSubtitle>(std::move(v)); }
json::Result<RawFormat> RawFormat::deserialize(json::Value&& v) { return take_record<RawFormat>(std::move(v)); }
json::Result<RawDownloaderOptions> RawDownloaderOptions::deserialize(json::Value&& v) {
  return take_record<RawDownloaderOptions>(std::move(v));
}

}  // namespace nuvex::video::tool_json
