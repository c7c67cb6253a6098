#include "nuvex-engine/ftp/ftp_reply.hpp"

namespace nuvex::engine::ftp {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The code of a line that starts with three digits followed by `mark`.
std::optional<int> code_of(std::string_view line, char mark) {
  if (line.size() < 4 || !is_digit(line[0]) || !is_digit(line[1]) || !is_digit(line[2]) || line[3] != mark) {
    return std::nullopt;
  }
  return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

// A line without its end, for looking at its first bytes; a bare "ddd" counts as "ddd ".
std::string with_mark_room(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::string bare(line);
  if (bare.size() == 3) bare += ' ';
  return bare;
}

}  // namespace

std::optional<FtpReply> FtpReplyReader::take_line(std::string_view line) {
  const std::string bare = with_mark_room(line);
  if (code_) {
    text_ += line;
    if (code_of(bare, ' ') != code_) return std::nullopt;
    FtpReply reply{*code_, std::move(text_)};
    code_.reset();
    text_.clear();
    return reply;
  }
  if (auto code = code_of(bare, ' ')) return FtpReply{*code, std::string(line)};
  if (auto code = code_of(bare, '-')) {
    code_ = code;
    text_.assign(line);
  }
  return std::nullopt;
}

}  // namespace nuvex::engine::ftp
