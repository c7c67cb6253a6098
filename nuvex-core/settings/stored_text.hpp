#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/json/error.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/settings/settings.hpp"

// The form of the document in the store's settings row. The two secrets (`password` of `proxy`,
// `token` of `huggingFace`) are protected here, on a copy, before the compact text is made, and
// turned back after reading; Store::put_setting and Store::get_setting carry the text as it is.
namespace nuvex::core::settings {

// The compact text with each non-empty secret in protected form. Fails when a secret cannot be
// protected (nothing is then stored in clear) or the document cannot be written.
json::Result<std::string> to_stored_text(const Settings& settings, const platform::DataProtection& protection);

// Reads a stored row. A secret in protected form is turned back; one without the marker (a row
// written before) reads as it stands; one that cannot be opened (made under another user's key)
// reads as "" and is logged, and the rest of the document still reads. With `defaulted`, a row
// one of whose values does not read keeps every value that does (Settings::
// from_text_keeping_readable) and lists the key paths that took their defaults.
json::Result<Settings> from_stored_text(std::string_view text, const platform::DataProtection& protection,
                                        const DownloadDirSource& source, std::vector<std::string>* defaulted = nullptr);

}  // namespace nuvex::core::settings
