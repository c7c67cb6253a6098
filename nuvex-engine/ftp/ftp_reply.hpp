#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvex::engine::ftp {

// One reply of an FTP server: its code and every line as received, line ends included.
struct FtpReply {
  int code = 0;
  std::string text;
  bool operator==(const FtpReply&) const = default;
};

// Puts replies together from the lines the FTP client hands over (libcurl passes every reply line
// to its header callback). A reply is one line "ddd text", or a first line "ddd-text", any lines,
// and a last line "ddd text" with the same code. Lines outside a reply that do not start one (the
// client's own header lines) are ignored. Lines may arrive with or without their line end.
class FtpReplyReader {
 public:
  // Takes one line; returns the reply it completes, if any.
  std::optional<FtpReply> take_line(std::string_view line);
  // Whether a multi-line reply has begun and not yet ended.
  bool in_reply() const { return code_.has_value(); }

 private:
  std::optional<int> code_;
  std::string text_;
};

}  // namespace nuvex::engine::ftp
