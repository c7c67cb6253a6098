#include "nuvex-video/plan/expected_output.hpp"

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-video/template/output_name.hpp"

namespace nuvex::video::plan {

std::string_view target_extension(const records::Choice& choice, const records::OutputOptions& options) {
  if (choice.kind == records::ChoiceKind::audio) return json::enum_name(choice.audio_format.value_or(options.audio_format));
  return json::enum_name(choice.container);
}

std::filesystem::path expected_output_path(const records::VideoInfo& video, const records::Choice& choice,
                                           const records::OutputOptions& options) {
  return options.output_dir / templating::render_output_path(options.file_template, video, target_extension(choice, options));
}

}  // namespace nuvex::video::plan
