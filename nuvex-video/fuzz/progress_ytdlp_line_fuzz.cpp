// Feeds arbitrary bytes, cut into lines, to the readers of the video tool's output and of a
// section's ffmpeg report. No record claims an estimated total it does not have, and a section's
// percentage stays within 0 to 100 and never goes down.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nuvex-video/progress/section_progress.hpp"
#include "nuvex-video/progress/ytdlp_line.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nuvex::video::progress;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  SectionProgress section(30.0);
  SectionProgress::time_point now{};
  double last_percent = 0;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    now += std::chrono::milliseconds(250);
    if (auto event = parse_ytdlp_progress(line)) {
      if (const auto* progress = event->get_if<YtdlpEvent::Progress>()) {
        const YtdlpProgress& r = progress->record;
        if (r.total_is_estimate && !r.total_bytes) std::abort();
        if (r.stage == YtdlpStage::Starting || r.stage == YtdlpStage::Finished) std::abort();
      }
    }
    if (!is_key_value_line(line)) continue;
    if (auto record = section.update(line, now)) {
      const double percent = record->percent.value_or(-1);
      if (!(percent >= last_percent && percent <= 100.0)) std::abort();
      if (record->speed && !(*record->speed >= 0)) std::abort();
      last_percent = percent;
    }
  }
  return 0;
}
