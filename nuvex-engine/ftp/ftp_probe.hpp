#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/ftp/ftp_session.hpp"
#include "nuvex-engine/ftp/ftp_target.hpp"
#include "nuvex-engine/segmented/range_source.hpp"

namespace nuvex::engine::ftp {

// What one probe found out about the file, with the logged-in connection that asked.
struct FtpProbe {
  std::string url;  // the download's address, unchanged (FTP has no redirects)
  std::optional<std::uint64_t> size;
  std::string file_name;
  std::optional<std::string> content_type;
  // The server's MDTM time as "YYYY-MM-DD hh:mm:ss" (fractional seconds only when not zero).
  std::optional<std::string> last_modified;
  bool resumable = false;  // the server restarts a transfer at an offset (REST 0 accepted)
  FtpSession connection;
};

using ProbeResult = std::variant<FtpProbe, segmented::FetchFailure, segmented::Stopped>;

// One probe attempt: ftp_open, then SIZE (213 gives the size; 550 asks MDTM whether the file is
// there at all, else `Ftp` "550 <path> not found", Permanent; any other failure is
// `classify_ftp_error` of it, so SIZE 502 is `Ftp`, Permanent), MDTM (a failure leaves no time)
// and, with a size, REST 0 (350: resumable). Each command is allowed to fail without ending the
// session. The name is the address's, "download" without one; the content type that of its
// extension. No QUIT: the session stays logged in.
ProbeResult probe_ftp(std::shared_ptr<const FtpTarget> target, const url::Url& address, std::stop_token stop,
                      const FtpNetwork& network = FtpNetwork{});

// An MDTM reply's time ("20250102030405" or with ".250") as the probe keeps it; none when the
// text is not such a time.
std::optional<std::string> mdtm_time(std::string_view reply_text);

}  // namespace nuvex::engine::ftp
