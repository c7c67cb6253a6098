/*
 * Turns a server's time stamp text into UTC seconds and writes them as a file's modification time.
 * The text is trimmed and tried as RFC 2822, then as the plain form with a space, then with a 'T';
 * every attempt reads from the start with its own Reader, so a failed one leaves nothing behind.
 * Both parsers must use up the whole text and pass their numbers to make_time, which checks the
 * ranges and shifts the zone. Stamping parses before it opens the file, so unreadable text never
 * touches it.
 */
#include "nuvex-engine/storage/server_timestamp.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace nuvex::engine::storage {
namespace {

using std::chrono::sys_seconds;

// A cursor over the text with the small reads the formats need.
struct Reader {
  std::string_view s;
  // Index of the next unread character. Each advance follows a bounds check, so it never passes
  // s.size().
  std::size_t i = 0;

  bool done() const { return i == s.size(); }
  bool peek_is(char c) const { return i < s.size() && s[i] == c; }
  bool take(char c) {
    if (!peek_is(c)) return false;
    ++i;
    return true;
  }
  bool is_space(char c) const { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  // Folding white space between tokens; true when at least one character was skipped.
  bool skip_space() {
    const std::size_t start = i;
    while (i < s.size() && is_space(s[i])) ++i;
    return i > start;
  }
  // Exactly `min` to `max` digits.
  std::optional<int> digits(std::size_t min, std::size_t max) {
    std::size_t n = 0;
    int v = 0;
    // Stops at `max` even when more digits follow and leaves them for the next read: on "20245",
    // digits(4, 4) gives 2024 and the take('-') after it fails on the '5'. The callers ask for at
    // most four digits, so `v` cannot overflow.
    while (i < s.size() && n < max && s[i] >= '0' && s[i] <= '9') {
      v = v * 10 + (s[i] - '0');
      ++i;
      ++n;
    }
    // The cursor stays behind the digits already read; callers give up on the whole text at this
    // point, so nothing is rewound.
    if (n < min) return std::nullopt;
    return v;
  }
  // Takes the longest run of ASCII letters as a view into the text. The run may be empty, which
  // month_number and zone_offset both turn into a failure.
  std::string_view word() {
    const std::size_t start = i;
    while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z'))) ++i;
    return s.substr(start, i - start);
  }
};

// ASCII only, so the result does not depend on the process locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (lower(a[k]) != lower(b[k])) return false;
  }
  return true;
}

// The offset counts minutes east of UTC and is therefore subtracted: 12:00 at +0200 (120) is 10:00
// UTC.
std::optional<sys_seconds> make_time(int year, int month, int day, int hour, int minute, int second,
                                     int offset_minutes) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year),
                            std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // date.ok() refuses days such as 30 February or day 0. Second 60 is let in for leap seconds;
  // sys_seconds has none, so 23:59:60 becomes 00:00:00 of the next day.
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  return sys_days(date) + hours(hour) + minutes(minute) + seconds(second) - minutes(offset_minutes);
}

// 1 to 12, or 0 for an unknown name. The whole word must match in any letter case, so "JUN" is 6
// but "June" is 0.
int month_number(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  for (std::size_t k = 0; k < kMonths.size(); ++k) {
    if (iequals(name, kMonths[k])) return static_cast<int>(k) + 1;
  }
  return 0;
}

// The zone of an RFC 2822 date as minutes east of UTC.
std::optional<int> zone_offset(Reader& r) {
  if (r.peek_is('+') || r.peek_is('-')) {
    const bool negative = r.s[r.i] == '-';
    ++r.i;
    const auto hh = r.digits(2, 2);
    const auto mm = r.digits(2, 2);
    if (!hh || !mm || *mm > 59) return std::nullopt;
    // The sign applies to the whole sum, minutes included: "-0530" is -(5 * 60 + 30) = -330.
    const int minutes = *hh * 60 + *mm;
    return negative ? -minutes : minutes;
  }
  const std::string_view name = r.word();
  struct Named {
    std::string_view name;
    int hours;
  };
  static constexpr std::array<Named, 10> kZones = {{{"UT", 0},
                                                    {"GMT", 0},
                                                    {"EST", -5},
                                                    {"EDT", -4},
                                                    {"CST", -6},
                                                    {"CDT", -5},
                                                    {"MST", -7},
                                                    {"MDT", -6},
                                                    {"PST", -8},
                                                    {"PDT", -7}}};
  for (const auto& z : kZones) {
    if (iequals(name, z.name)) return z.hours * 60;
  }
  // Obsolete military zones carry no reliable meaning: they read as UTC.
  if (name.size() == 1 && lower(name[0]) != 'j') return 0;
  // Reached by an empty word, by 'J' and by longer unknown names. The date is refused, because
  // taking it as UTC could be hours off.
  return std::nullopt;
}

// [day-name ","] day month year hour ":" minute [":" second] zone
std::optional<sys_seconds> parse_rfc2822(std::string_view text) {
  Reader r{text};
  r.skip_space();
  const std::size_t before = r.i;
  const std::string_view day_name = r.word();
  // -1 means that no day name was given, which skips the weekday check further down.
  int weekday = -1;  // 0 = Sunday, as std::chrono counts
  if (!day_name.empty()) {
    static constexpr std::array<std::string_view, 7> kDays = {"sun", "mon", "tue", "wed",
                                                              "thu", "fri", "sat"};
    for (std::size_t k = 0; k < kDays.size(); ++k) {
      if (iequals(day_name, kDays[k])) weekday = static_cast<int>(k);
    }
    if (weekday < 0) return std::nullopt;
    r.skip_space();
    if (!r.take(',')) return std::nullopt;
    r.skip_space();
  } else {
    r.i = before;
  }
  const auto day = r.digits(1, 2);
  if (!day || !r.skip_space()) return std::nullopt;
  const int month = month_number(r.word());
  if (month == 0 || !r.skip_space()) return std::nullopt;
  const std::size_t year_start = r.i;
  auto year = r.digits(2, 4);
  // The number of digits decides about the century, not the value: "49" becomes 2049, "50" 1950
  // and "124" 2024, while "0049" stays year 49.
  const std::size_t year_length = r.i - year_start;
  if (!year || !r.skip_space()) return std::nullopt;
  // Two- and three-digit years of the obsolete syntax.
  if (year_length == 2) *year += *year < 50 ? 2000 : 1900;
  if (year_length == 3) *year += 1900;
  const auto hour = r.digits(2, 2);
  if (!hour || !r.take(':')) return std::nullopt;
  const auto minute = r.digits(2, 2);
  if (!minute) return std::nullopt;
  int second = 0;
  if (r.take(':')) {
    const auto s = r.digits(2, 2);
    if (!s) return std::nullopt;
    second = *s;
  }
  if (!r.skip_space()) return std::nullopt;
  const auto offset = zone_offset(r);
  if (!offset) return std::nullopt;
  r.skip_space();
  // Anything after the zone, such as a trailing "(UTC)", refuses the text.
  if (!r.done()) return std::nullopt;
  // A day name that contradicts the date makes the text no date at all.
  if (weekday >= 0) {
    // Compared before the zone shift, since the day name belongs to the date as written. "Sun, 06
    // Nov 1994" passes: that day encodes as 0, the index of "sun". An invalid date has no weekday
    // to compare, so ok() is asked first.
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok() || std::chrono::weekday(std::chrono::sys_days(date)).c_encoding() !=
                          static_cast<unsigned>(weekday)) {
      return std::nullopt;
    }
  }
  return make_time(*year, month, *day, *hour, *minute, second, *offset);
}

// "%Y-%m-%d<sep>%H:%M:%S", the whole text, as UTC.
std::optional<sys_seconds> parse_plain(std::string_view text, char separator) {
  Reader r{text};
  // The year needs four digits while the other fields take one or two, so "2024-3-5 7:08:09" is
  // read.
  const auto year = r.digits(4, 4);
  if (!year || !r.take('-')) return std::nullopt;
  const auto month = r.digits(1, 2);
  if (!month || !r.take('-')) return std::nullopt;
  const auto day = r.digits(1, 2);
  if (!day || !r.take(separator)) return std::nullopt;
  const auto hour = r.digits(1, 2);
  if (!hour || !r.take(':')) return std::nullopt;
  const auto minute = r.digits(1, 2);
  if (!minute || !r.take(':')) return std::nullopt;
  const auto second = r.digits(1, 2);
  // No zone or fraction may follow: "2024-03-05T07:08:09Z" fails on the 'Z'.
  if (!second || !r.done()) return std::nullopt;
  return make_time(*year, *month, *day, *hour, *minute, *second, 0);
}

// Also strips form feeds and vertical tabs, which Reader does not skip. Text of white space alone
// becomes empty, and every format refuses that.
std::string_view trim(std::string_view s) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<sys_seconds> parse_server_timestamp(std::string_view text) {
  const std::string_view t = trim(text);
  // No text fits two of the forms: on "2024-03-05 ..." this parser takes "20" as the day and then
  // misses the white space.
  if (auto v = parse_rfc2822(t)) return v;
  if (auto v = parse_plain(t, ' ')) return v;
  return parse_plain(t, 'T');
}

std::expected<void, TimestampError> apply_server_timestamp(const std::filesystem::path& file,
                                                           std::string_view timestamp) {
  const auto when = parse_server_timestamp(timestamp);
  if (!when) {
    return std::unexpected(
        TimestampError{std::make_error_code(std::errc::invalid_argument),
                       fmt::format("unrecognized timestamp format: {}", timestamp)});
  }
  const auto fail = [](int code) {
    const std::error_code ec(code, std::system_category());
    return std::unexpected(TimestampError{ec, ec.message()});
  };
  // Without O_CREAT a missing file is an error. O_CLOEXEC keeps the descriptor out of programs
  // started meanwhile, and O_NOCTTY keeps a terminal path from becoming the controlling terminal.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(errno);
  // Linux keeps no settable creation time; the modification time is the one that shows.
  struct timespec times[2];
  times[0].tv_sec = 0;
  // With UTIME_OMIT the kernel ignores tv_sec and keeps the access time.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(when->time_since_epoch().count());
  times[1].tv_nsec = 0;
  const int rc = ::futimens(fd, times);
  // Saved before close, which may overwrite errno.
  const int saved = errno;
  ::close(fd);
  if (rc != 0) return fail(saved);
  return {};
}

}  // namespace nuvex::engine::storage
