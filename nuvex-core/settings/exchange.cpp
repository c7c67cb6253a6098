/*
 * Turns the settings into text that may leave the program, and turns such a text back into a
 * patch. On the way out, a copy loses its secrets before it is serialized. On the way in, the text
 * becomes a full document, the current secrets and program fields are laid over it, and the result
 * is returned as a value tree. The current settings are only read here; applying the patch is left
 * to the caller.
 */
#include "nuvex-core/settings/exchange.hpp"

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/atomic_file.hpp"

namespace nuvex::core::settings {
namespace {

constexpr std::string_view kTarget = "nuvex_core::settings";

// Keeps the current value of a field that names a program, logging when the file wanted another.
void keep_program_field(std::string_view key, std::string& imported, const std::string& current) {
  if (imported == current) return;
  log::info(kTarget, "import left a program setting unchanged; change it on the settings pages", {{"field", key}});
  // The patch carries this field whatever happens, so the current value has to be written back;
  // logging alone would let the file's value through.
  imported = current;
}

}  // namespace

Settings masked_copy(const Settings& settings) {
  Settings copy = settings;
  copy.proxy.password.clear();
  if (!copy.hugging_face.token.empty()) copy.hugging_face.token = std::string(kTokenMask);
  return copy;
}

json::Result<std::string> export_text(const Settings& settings) { return masked_copy(settings).serialize_pretty(); }

std::expected<void, std::string> write_export_file(const std::filesystem::path& path, std::string_view text) {
  auto written = platform::write_file_atomic(path, text, 0600);
  if (!written) return std::unexpected(written.error().message());
  return {};
}

json::Result<json::Value> import_patch(const Settings& current, std::string_view file_text,
                                       const DownloadDirSource& source) {
  auto imported = Settings::from_text(file_text, source);
  if (!imported) return std::unexpected(imported.error());
  // An export holds no password, so empty has to mean "keep". An import can therefore replace a
  // stored password but not clear it.
  if (imported->proxy.password.empty()) imported->proxy.password = current.proxy.password;
  if (imported->hugging_face.token.empty() || imported->hugging_face.token == kTokenMask) {
    imported->hugging_face.token = current.hugging_face.token;
  }
  keep_program_field("antivirus.command", imported->antivirus.command, current.antivirus.command);
  keep_program_field("antivirus.args", imported->antivirus.args, current.antivirus.args);
  keep_program_field("video.ytdlpPath", imported->video.ytdlp_path, current.video.ytdlp_path);
  keep_program_field("video.ffmpegPath", imported->video.ffmpeg_path, current.video.ffmpeg_path);
  return imported->to_value();
}

}  // namespace nuvex::core::settings
