// Feeds arbitrary bytes as an output template, and as the title, to the stem and path renderers.
// The path is relative, never climbs out of its folder, and each of its names is at most 180
// characters with no "/" or "\" inside; the field names are views of the template.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-video/template/field_names.hpp"
#include "nuvex-video/template/output_name.hpp"
#include "nuvex-video/template/path_component.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nuvex::video;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  records::VideoInfo video;
  video.id = "abc";
  video.title = std::string(input.substr(0, input.size() / 2));
  video.uploader = "Ann";
  video.duration = 83.7;
  video.upload_date = "20240131";
  (void)templating::normalize_output_template(input, video, "mp4");
  const std::filesystem::path path = templating::render_output_path(input, video, "mp4");
  if (path.empty() || path.is_absolute()) std::abort();
  for (const auto& part : path) {
    const std::string name = part.string();
    if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos) std::abort();
    if (nuvex::text::scalar_count(name) > templating::max_component_chars + 1) std::abort();
  }
  for (const std::string& name : templating::template_field_names(input)) {
    if (name.empty() || input.find(name) == std::string_view::npos) std::abort();
  }
  return 0;
}
