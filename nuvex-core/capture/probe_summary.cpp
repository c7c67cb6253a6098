/*
 * Reduces a probe result to a small object with a fixed set of keys. The choices are first thinned
 * by their key, then each one left is turned into its own short form. Absent values become null,
 * so a reader finds the same keys whatever the probe held.
 */
#include "nuvex-core/capture/probe_summary.hpp"

#include <string>
#include <string_view>

#include "nuvex-core/capture/choice_dedup.hpp"

namespace nuvex::core::capture {

namespace {

// An absent key and a key holding null give the same result here; a caller that must tell them
// apart has to test the key itself.
json::Value copy_of(const json::Value& object, std::string_view key) {
  const json::Value* value = object.find(key);
  return value != nullptr ? *value : json::Value();
}

std::string text_or(const json::Value& object, std::string_view key, std::string_view fallback) {
  const json::Value* value = object.find(key);
  const std::string* text = value != nullptr ? value->as_string() : nullptr;
  return text != nullptr ? *text : std::string(fallback);
}

}  // namespace

json::Value choice_summary(const json::Value& choice) {
  const std::string kind = text_or(choice, "kind", "video");
  // `audioFormat` is read for audio only; a video choice that carries one still gets "mp4".
  std::string ext = kind == "audio" ? text_or(choice, "audioFormat", "mp3") : std::string("mp4");
  return json::Value(json::Object{
      {"ext", json::Value(std::move(ext))},
      {"fps", copy_of(choice, "fps")},
      {"height", copy_of(choice, "height")},
      {"id", copy_of(choice, "id")},
      {"kind", json::Value(kind)},
      {"label", json::Value(text_or(choice, "label", "Video"))},
      {"note", copy_of(choice, "subLabel")},
      {"size", copy_of(choice, "estSize")},
  });
}

json::Value probe_summary(const json::Value& probe) {
  json::Array formats;
  if (const json::Value* choices = probe.find("choices"); choices != nullptr && choices->as_array() != nullptr) {
    // Duplicates are removed on the full choices, because the key uses `hdr`, which the summary
    // leaves out. Two entries in the result can thus share height and fps and differ only in the
    // HDR flag of their sources.
    for (const json::Value& choice : dedup_choices(*choices->as_array())) formats.push_back(choice_summary(choice));
  }
  // The presence of the key decides, not its value: a null `uploader` stays null and does not fall
  // back to `channel`.
  json::Value uploader = probe.find("uploader") != nullptr ? copy_of(probe, "uploader") : copy_of(probe, "channel");
  return json::Value(json::Object{
      {"duration", copy_of(probe, "duration")},
      {"formats", json::Value(std::move(formats))},
      {"ok", json::Value(true)},
      {"site", copy_of(probe, "extractor")},
      {"thumbnail", copy_of(probe, "thumbnail")},
      {"title", copy_of(probe, "title")},
      {"uploader", std::move(uploader)},
  });
}

}  // namespace nuvex::core::capture
