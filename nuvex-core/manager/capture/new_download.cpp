/*
 * Turns a NewDownload into the link record that requests are built from, and writes a video's time
 * section into its name, stored request and media together.
 */
#include "nuvex-core/manager/capture/new_download.hpp"

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/text/ascii.hpp"
#include "nuvex-core/capture/name_parts.hpp"
#include "nuvex-video/records/section_label.hpp"

namespace nuvex::core::manager::capture {

jobs::LinkRecord link_record(const NewDownload& download, const std::optional<std::string>& file_name) {
  jobs::LinkRecord link;
  link.url = download.url;
  link.mirrors = download.mirrors;
  link.headers = download.headers;
  link.file_name = file_name;
  link.save_dir = download.save_dir;
  link.referer = download.referer;
  link.cookies = download.cookies;
  link.user_agent = download.user_agent;
  // The record cannot tell a missing method from an empty one. is_get() can: missing counts as
  // GET, a given empty text does not.
  link.method = download.method.value_or("");
  link.body = download.body;
  link.username = download.username;
  link.password = download.password;
  link.checksum = download.checksum;
  link.conflict = download.conflict.value_or(settings::ConflictAction::ask);
  return link;
}

bool NewDownload::is_get() const { return !method || text::ascii_iequal(*method, "get"); }

void NewDownload::apply_section(const video::records::Section& section) {
  if (file_name) {
    // Each call adds a label to the current name, so a second call labels it twice, while the
    // request and the media are simply overwritten.
    const std::string name = *file_name;
    std::string labelled(nuvex::core::capture::name_stem(name).value_or(""));
    labelled += video::records::section_label(section);
    if (auto extension = nuvex::core::capture::name_extension(name)) labelled += "." + std::string(*extension);
    file_name = std::move(labelled);
  }
  if (request) {
    if (json::Object* object = request->as_object()) {
      // The key is set even when the section cannot be written; it then holds a default Value in
      // place of an earlier section.
      auto value = json::write_value(section);
      (*object)["section"] = value ? std::move(*value) : json::Value();
    }
  }
  if (media) media->section = section;
}

}  // namespace nuvex::core::manager::capture
