/*
 * Converts the install record to and from JSON text and loads it from the tools folder. A file
 * that cannot be read, text that does not parse and unsuitable names all give the same empty
 * result.
 */
#include "nuvex-video/tools/install_record.hpp"

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-video/tools/plain_file_name.hpp"

namespace nuvex::video::tools {

json::Result<YtDlpInstall> install_record_from_text(std::string_view text) { return json::read_text<YtDlpInstall>(text); }

std::string install_record_text(const YtDlpInstall& record) {
  // Only a path that is not UTF-8 fails to write; the record has none.
  return json::write_pretty_text(record).value_or(std::string());
}

std::optional<YtDlpInstall> read_ytdlp_install(const std::filesystem::path& tools_folder) {
  auto text = platform::read_whole_file(tools_folder / kInstallRecordFile);
  if (!text) return std::nullopt;
  auto record = install_record_from_text(*text);
  // Both names get joined to the tools folder's path, so a `dir` such as "../x" must not lead
  // outside it.
  if (!record || !is_plain_file_name(record->dir) || !is_plain_file_name(record->exe)) return std::nullopt;
  return std::move(*record);
}

}  // namespace nuvex::video::tools
