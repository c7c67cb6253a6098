/*
 * Formats job snapshots as single lines of text for the terminal. The functions keep no state and
 * print nothing; both line builders take their sizes from human_bytes.
 */
#include "tools/vandu-fetch/progress_line.hpp"

#include <fmt/format.h>

namespace nuvex::tools::fetch {

// 1536 gives "1.5 KiB". The unit is chosen before rounding, so 1048575 shows as "1024.0 KiB", and
// anything beyond TiB stays in TiB.
std::string human_bytes(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int u = 0;
  while (bytes >= 1024 && u < 4) {
    bytes /= 1024;
    ++u;
  }
  return fmt::format("{:.1f} {}", bytes, units[u]);
}

// Rounds up to whole seconds, so 0.2 s left reads "0:01" and "0:00" appears only when nothing is
// left. 3723 s gives "1:02:03".
std::string clock_text(std::chrono::nanoseconds span) {
  const auto total = std::chrono::ceil<std::chrono::seconds>(span).count();
  const auto h = total / 3600;
  const auto m = (total / 60) % 60;
  const auto s = total % 60;
  if (h > 0) return fmt::format("{}:{:02}:{:02}", h, m, s);
  return fmt::format("{}:{:02}", m, s);
}

std::string progress_line(const engine::core::JobSnapshot& s) {
  const std::string connections = fmt::format("{} of {} connections", s.active_connections, s.connections);
  const std::string speed = human_bytes(static_cast<double>(s.speed)) + "/s";
  if (!s.total) return fmt::format("{}, {}, {}", human_bytes(static_cast<double>(s.downloaded)), speed, connections);
  // A known size of zero counts as fully done, which avoids dividing by zero.
  const double share = *s.total ? 100.0 * static_cast<double>(s.downloaded) / static_cast<double>(*s.total) : 100.0;
  const std::string left = s.eta ? ", " + clock_text(*s.eta) + " left" : std::string();
  return fmt::format("{} / {} ({:.1f}%) {}{}, {}", human_bytes(static_cast<double>(s.downloaded)),
                     human_bytes(static_cast<double>(*s.total)), share, speed, left, connections);
}

std::string pause_line(const std::optional<engine::core::JobSnapshot>& s, const std::string& state_file) {
  std::string where = "paused";
  // Without a snapshot, or with an unknown or zero size, no share can be worked out and the line
  // says just "paused".
  if (s && s->total && *s->total > 0) {
    where = fmt::format("paused at {:.1f}% ({} of {})", 100.0 * static_cast<double>(s->downloaded) / static_cast<double>(*s->total),
                        human_bytes(static_cast<double>(s->downloaded)), human_bytes(static_cast<double>(*s->total)));
  }
  if (state_file.empty()) return where;
  return fmt::format("{}; resume with: vandu-fetch --resume-state {}", where, state_file);
}

}  // namespace nuvex::tools::fetch
