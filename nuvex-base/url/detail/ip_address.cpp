/*
 * Converts IPv4 and IPv6 addresses between text and numbers. For IPv4, ends_in_a_number decides
 * from the last label whether a domain has to be an address, and parse_ipv4 then packs its parts
 * into 32 bits or refuses it. IPv6 text is read in one pass from left to right into eight 16-bit
 * pieces, and a compressed run is spread out at the end. No function keeps state between calls.
 */
#include "nuvex-base/url/detail/ip_address.hpp"

#include <optional>
#include <vector>

#include "nuvex-base/url/detail/ascii.hpp"

namespace nuvex::url::detail {
namespace {

// Values above this are refused whatever the position, so larger numbers saturate here.
constexpr std::uint64_t saturated = std::uint64_t{1} << 40;

std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  // "0x" alone leaves no digits and gives 0. A single "0" is too short for the octal case and
  // stays decimal.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : input) {
    int digit = 0;
    if (radix == 16 && is_hex_digit(c)) {
      digit = hex_value(c);
    } else if (radix == 10 && is_ascii_digit(c)) {
      digit = c - '0';
    } else if (radix == 8 && c >= '0' && c <= '7') {
      digit = c - '0';
    } else {
      return std::nullopt;
    }
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    // Clamping at each step keeps the next product below 2^45, so a long run of digits cannot wrap
    // the 64-bit value.
    if (value > saturated) value = saturated;
  }
  return value;
}

// The result holds at least one part, even for empty input, so callers use back() without a check.
// The parts point into the input.
std::vector<std::string_view> split_on_dots(std::string_view input) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = input.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(input.substr(start));
      return parts;
    }
    parts.push_back(input.substr(start, dot - start));
    start = dot + 1;
  }
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_ascii_digit(c);
    // "09" counts as a number although it is not valid octal, so parse_ipv4 gets to refuse it
    // instead of it passing as a domain.
    if (all_digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::expected<std::uint32_t, ParseError> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_on_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::unexpected(ParseError::invalid_ipv4_address);
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::unexpected(ParseError::invalid_ipv4_address);
    numbers.push_back(*number);
  }
  // Each part before the last is exactly one byte.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::unexpected(ParseError::invalid_ipv4_address);
  // The last part fills the bytes left over: with two parts the limit is 2^24, so "127.1" becomes
  // (127 << 24) + 1, which is 127.0.0.1.
  std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::unexpected(ParseError::invalid_ipv4_address);
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((address >> (8 * i)) & 0xFF);
    if (i != 0) out.push_back('.');
  }
  return out;
}

std::expected<Ipv6Pieces, ParseError> parse_ipv6(std::string_view input) {
  const auto failure = std::unexpected(ParseError::invalid_ipv6_address);
  Ipv6Pieces address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const std::size_t n = input.size();
  // Reads past the end give -1, which no byte can equal, so the lookahead below needs no bounds
  // checks.
  auto at = [&](std::size_t i) -> int { return i < n ? static_cast<unsigned char>(input[i]) : -1; };

  if (at(p) == ':') {
    // A leading colon is valid only as "::". It counts as one piece, leaving piece 0 zero.
    if (at(p + 1) != ':') return failure;
    p += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (at(p) != -1) {
    if (piece_index == 8) return failure;
    if (at(p) == ':') {
      // Only one "::" may appear, since two would leave the length of each run unknown.
      if (compress) return failure;
      ++p;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    std::uint32_t value = 0;
    std::size_t length = 0;
    while (length < 4 && at(p) != -1 && is_hex_digit(static_cast<char>(at(p)))) {
      value = value * 16 + static_cast<std::uint32_t>(hex_value(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return failure;
      // The digits just read as hex are the first decimal number, so step back and read them
      // again. The address fills two pieces, hence an index of at most 6.
      p -= length;
      if (piece_index > 6) return failure;
      int numbers_seen = 0;
      while (at(p) != -1) {
        std::optional<std::uint32_t> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4)
            ++p;
          else
            return failure;
        }
        if (at(p) == -1 || !is_ascii_digit(static_cast<char>(at(p)))) return failure;
        while (at(p) != -1 && is_ascii_digit(static_cast<char>(at(p)))) {
          std::uint32_t number = static_cast<std::uint32_t>(at(p) - '0');
          // A digit after a leading 0 is refused: "0" passes, "01" fails.
          if (!ipv4_piece)
            ipv4_piece = number;
          else if (*ipv4_piece == 0)
            return failure;
          else
            ipv4_piece = *ipv4_piece * 10 + number;
          if (*ipv4_piece > 255) return failure;
          ++p;
        }
        // Two numbers share a piece: 192 then 168 gives 192 * 0x100 + 168 = 0xC0A8.
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return failure;
      break;
    }
    if (at(p) == ':') {
      ++p;
      // A single colon at the end is refused. "1::" gets past this because its second colon is
      // still unread.
      if (at(p) == -1) return failure;
    } else if (at(p) != -1) {
      return failure;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // Moves the pieces read after "::" to the end, last one first. For "1::2", compress is 2 and
    // piece_index 3, so one swap exchanges pieces 2 and 7 and leaves zeros between.
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return failure;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Pieces& address) {
  std::optional<std::size_t> compress;
  // Starting at 1 keeps a lone zero piece written out, and the strict comparison below keeps the
  // first of equal runs.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_length = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  bool ignore_zero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (compress == i) {
      // After a non-zero piece its own ":" is already written, so one more completes the "::".
      out += (i == 0) ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    std::uint16_t piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      int digit = (piece >> shift) & 0xF;
      // Leading zeros are dropped, but the last digit is written even for 0.
      if (digit != 0 || started || shift == 0) {
        out.push_back(hex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}

}  // namespace nuvex::url::detail
