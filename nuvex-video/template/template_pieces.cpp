#include "nuvex-video/template/template_pieces.hpp"

#include <cstddef>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/decimal.hpp"

namespace nuvex::video::templating {
namespace {

constexpr std::string_view conversions = "diouxXeEfFgGcrsaBjhlqDSU";
constexpr std::string_view flag_chars = " #+-0";

// Literal text gathered as views: a view that continues the last one joins it.
class LiteralBuffer {
 public:
  explicit LiteralBuffer(std::vector<TemplatePiece>& out) : out_(out) {}
  void add(std::string_view text) {
    if (text.empty()) return;
    if (!pending_.empty() && pending_.data() + pending_.size() == text.data()) {
      pending_ = std::string_view(pending_.data(), pending_.size() + text.size());
      return;
    }
    flush();
    pending_ = text;
  }
  void flush() {
    if (!pending_.empty()) out_.emplace_back(LiteralPiece{pending_});
    pending_ = {};
  }

 private:
  std::vector<TemplatePiece>& out_;
  std::string_view pending_;
};

// Decimal digits from `pos`; a number beyond 64 bits reads as 0.
std::uint64_t read_number(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && text::is_ascii_digit(text[pos])) ++pos;
  if (pos == start) return 0;
  return text::parse_decimal(text.substr(start, pos - start)).value_or(0);
}

// The conversion after a field's ")" starting at `pos`: the field and where the text goes on,
// or none when it ends early or names no known conversion.
std::optional<std::pair<FieldPiece, std::size_t>> read_conversion(std::string_view text, std::size_t pos,
                                                            std::string_view name) {
  FieldPiece field{.name = name};
  while (pos < text.size() && flag_chars.find(text[pos]) != std::string_view::npos) {
    if (text[pos] == '-') field.left = true;
    if (text[pos] == '0') field.zero = true;
    ++pos;
  }
  field.width = read_number(text, pos);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    field.precision = read_number(text, pos);
  }
  if (pos >= text.size() || conversions.find(text[pos]) == std::string_view::npos) return std::nullopt;
  field.conversion = text[pos];
  return std::pair{field, pos + 1};
}

}  // namespace

std::vector<TemplatePiece> parse_output_template(std::string_view text) {
  std::vector<TemplatePiece> pieces;
  LiteralBuffer buffer(pieces);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t percent = text.find('%', pos);
    if (percent == std::string_view::npos) {
      buffer.add(text.substr(pos));
      break;
    }
    buffer.add(text.substr(pos, percent - pos));
    const std::size_t next = percent + 1;
    if (next >= text.size() || text[next] != '(') {
      buffer.add(text.substr(percent, 1));
      // "%%" is one "%"; any other character is scanned as text.
      pos = next < text.size() && text[next] == '%' ? next + 1 : next;
      continue;
    }
    const std::size_t close = text.find(')', next + 1);
    if (close == std::string_view::npos) {
      buffer.add(text.substr(percent, 1));
      pos = next;
      continue;
    }
    const std::string_view name = text.substr(next + 1, close - next - 1);
    buffer.flush();
    if (auto conversion = read_conversion(text, close + 1, name)) {
      pieces.emplace_back(conversion->first);
      pos = conversion->second;
    } else {
      pieces.emplace_back(FieldPiece{.name = name});
      pos = close + 1;
    }
  }
  buffer.flush();
  return pieces;
}

}  // namespace nuvex::video::templating
