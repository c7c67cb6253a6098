/*
 * Parses version text by eating a string view from the front: each reader takes its piece off
 * `rest` and leaves the remainder to the next, so the order of calls in parse is the grammar
 * itself. The first refusal ends the parse and its text goes up unchanged. Ordering works on the
 * parsed parts: the three numbers, then the pre-release list, then the build list, both lists
 * through one routine with a flag for leading zeros.
 */
#include "app/update/semantic_version.hpp"

#include <algorithm>
#include <charconv>

namespace nuvex::app::update {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
// The empty check is needed because all_of holds for an empty range.
bool is_numeric(std::string_view id) { return !id.empty() && std::ranges::all_of(id, is_digit); }

// Reads one version number at the front of `rest`.
std::expected<std::uint64_t, std::string> read_number(std::string_view& rest, std::string_view what) {
  std::size_t n = 0;
  while (n < rest.size() && is_digit(rest[n])) ++n;
  if (n == 0) {
    if (rest.empty()) return std::unexpected("unexpected end of input while parsing " + std::string(what));
    return std::unexpected("unexpected character '" + std::string(1, rest[0]) + "' while parsing " + std::string(what));
  }
  // A lone "0" passes; "01" is refused.
  if (n > 1 && rest[0] == '0') return std::unexpected("invalid leading zero in " + std::string(what));
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + n, value);
  // Only digits reach from_chars, so a failure here means overflow: 18446744073709551615 is read,
  // 18446744073709551616 is refused.
  if (ec != std::errc{} || end != rest.data() + n) return std::unexpected("value of " + std::string(what) + " exceeds u64::MAX");
  rest.remove_prefix(n);
  return value;
}

std::expected<void, std::string> expect_dot(std::string_view& rest, std::string_view after) {
  if (rest.empty()) return std::unexpected("unexpected end of input while parsing " + std::string(after));
  if (rest[0] != '.') {
    return std::unexpected("unexpected character '" + std::string(1, rest[0]) + "' after " + std::string(after));
  }
  rest.remove_prefix(1);
  return {};
}

// Reads dot-separated identifiers up to `stop` (or the end).
std::expected<std::vector<std::string>, std::string> read_identifiers(std::string_view& rest, char stop, bool pre) {
  std::vector<std::string> ids;
  const std::string_view what = pre ? "pre-release identifier" : "build metadata";
  while (true) {
    std::size_t n = 0;
    while (n < rest.size() && is_identifier_char(rest[n])) ++n;
    if (n == 0) {
      // "1.2.3-", "1.2.3-a..b" and "1.2.3-+7" all end here.
      if (rest.empty() || rest[0] == '.' || rest[0] == stop) return std::unexpected("empty identifier segment in " + std::string(what));
      return std::unexpected("unexpected character '" + std::string(1, rest[0]) + "' in " + std::string(what));
    }
    std::string_view id = rest.substr(0, n);
    // As pre-release, "01" is refused while "0" and "01a" pass; in build metadata "007" is kept as
    // written.
    if (pre && n > 1 && id[0] == '0' && is_numeric(id)) return std::unexpected("invalid leading zero in " + std::string(what));
    ids.emplace_back(id);
    rest.remove_prefix(n);
    // The stop character stays in `rest`, so the caller can see the "+" that opens the build
    // metadata.
    if (rest.empty() || rest[0] == stop) return ids;
    if (rest[0] != '.') return std::unexpected("unexpected character '" + std::string(1, rest[0]) + "' in " + std::string(what));
    // Once a dot is taken another identifier must follow, so "1.2.3-a." fails on the next round.
    rest.remove_prefix(1);
  }
}

// Compares digit strings without converting them, since identifiers have no length limit and could
// overflow 64 bits. With leading zeros gone the longer one is larger ("10" over "9"), and at equal
// length text order is numeric order ("12" under "15").
std::strong_ordering compare_numeric(std::string_view a, std::string_view b) {
  // The last digit always stays, so "000" becomes "0", not an empty text.
  auto strip = [](std::string_view s) {
    while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
    return s;
  };
  std::string_view x = strip(a);
  std::string_view y = strip(b);
  if (x.size() != y.size()) return x.size() <=> y.size();
  return x.compare(y) <=> 0;
}

// Identifier lists by the shared rules; `leading_zeros_rank` ranks equal numbers by their length.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a, const std::vector<std::string>& b,
                                         bool leading_zeros_rank) {
  const std::size_t shared = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < shared; ++i) {
    const bool an = is_numeric(a[i]);
    const bool bn = is_numeric(b[i]);
    std::strong_ordering order = std::strong_ordering::equal;
    if (an && bn) {
      order = compare_numeric(a[i], b[i]);
      // "07" and "7" have equal value; lengths 2 and 1 then put "07" higher.
      if (order == 0 && leading_zeros_rank) order = a[i].size() <=> b[i].size();
    } else if (an != bn) {
      order = an ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      // ASCII order, so upper case sorts below lower case: "Beta" is under "alpha".
      order = a[i].compare(b[i]) <=> 0;
    }
    if (order != 0) return order;
  }
  // All shared identifiers are equal here, so "alpha" is below "alpha.1".
  return a.size() <=> b.size();
}

}  // namespace

std::expected<SemanticVersion, std::string> SemanticVersion::parse(std::string_view text) {
  if (text.empty()) return std::unexpected(std::string("empty string, expected a semver version"));
  std::string_view rest = text;
  SemanticVersion v;
  auto major = read_number(rest, "major version number");
  if (!major) return std::unexpected(major.error());
  if (auto dot = expect_dot(rest, "major version number"); !dot) return std::unexpected(dot.error());
  auto minor = read_number(rest, "minor version number");
  if (!minor) return std::unexpected(minor.error());
  if (auto dot = expect_dot(rest, "minor version number"); !dot) return std::unexpected(dot.error());
  auto patch = read_number(rest, "patch version number");
  if (!patch) return std::unexpected(patch.error());
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  // Tested before "+", so a hyphen after the plus belongs to the build metadata: "1.2.3+a-b" has
  // no pre-release.
  if (!rest.empty() && rest[0] == '-') {
    rest.remove_prefix(1);
    auto pre = read_identifiers(rest, '+', true);
    if (!pre) return std::unexpected(pre.error());
    v.pre = std::move(*pre);
  }
  if (!rest.empty() && rest[0] == '+') {
    rest.remove_prefix(1);
    // Build metadata runs to the end of the text, so a second "+" is refused as an unexpected
    // character. A NUL inside the text does stop the list, and the leftover check below then
    // refuses it.
    auto build = read_identifiers(rest, '\0', false);
    if (!build) return std::unexpected(build.error());
    v.build = std::move(*build);
  }
  if (!rest.empty()) {
    return std::unexpected("unexpected character '" + std::string(1, rest[0]) + "' after patch version number");
  }
  return v;
}

std::string SemanticVersion::text() const {
  std::string out = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  auto join = [&out](char lead, const std::vector<std::string>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      out += i == 0 ? lead : '.';
      out += ids[i];
    }
  };
  join('-', pre);
  join('+', build);
  return out;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release is above its pre-releases.
  if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (auto c = compare_identifiers(a.pre, b.pre, false); c != 0) return c;
  if (a.build.empty() != b.build.empty()) return a.build.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
  // The flag keeps this order in step with the memberwise ==: 1.2.3+07 and 1.2.3+7 are unequal, so
  // they must not rank as equal.
  return compare_identifiers(a.build, b.build, true);
}

}  // namespace nuvex::app::update
