#pragma once

#include "nuvex-base/json/value.hpp"

// The short form of a video probe that the browser extension shows in its menu.
namespace nuvex::core::capture {

// {"duration","formats","ok":true,"site","thumbnail","title","uploader"}: the probe's `title`,
// `thumbnail`, `duration` and `extractor` (as `site`) copied whatever their JSON kind, null when
// absent; `uploader` the probe's `uploader` when the key is there (null included), else its
// `channel`, else null; `formats` one `choice_summary` per choice that `dedup_choices` keeps, in
// order (empty without a `choices` array). A probe that is not an object gives nulls and no formats.
json::Value probe_summary(const json::Value& probe);

// {"ext","fps","height","id","kind","label","note","size"}: the choice's `kind` and `label` when
// they are strings (else "video" and "Video"); `ext` the `audioFormat` of an "audio" choice when it
// is a string (else "mp3"), "mp4" for every other kind; `id`, `height`, `fps`, `estSize` (as
// `size`) and `subLabel` (as `note`) copied, null when absent.
json::Value choice_summary(const json::Value& choice);

}  // namespace nuvex::core::capture
