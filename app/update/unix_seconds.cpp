/*
 * Writes time points as decimal seconds and reads them back, refusing text that is not wholly a
 * number.
 */
#include "app/update/unix_seconds.hpp"

#include <charconv>

namespace nuvex::app::update {

std::string unix_seconds_text(std::chrono::system_clock::time_point when) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(when.time_since_epoch()).count();
  return seconds < 0 ? std::string("0") : std::to_string(seconds);
}

std::optional<std::uint64_t> read_unix_seconds(std::string_view text) {
  // from_chars accepts no "+" itself. Only one is dropped, so "++5" is refused, and a bare "+" is
  // left empty.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace nuvex::app::update
