#pragma once

#include "nuvex-engine/ftp/client_failure.hpp"
#include "nuvex-engine/segmented/range_source.hpp"

namespace nuvex::engine::ftp {

// The failure of an FTP source as the segmented transfer treats it. The retry class is the kind
// of failure: MayMend (transient), Throttled (the server's connection limit), Transport (a fault
// of the connection), Permanent. FTP never sets `retry_after`.
//
//   connection         Network "FTP connection: <text>"                    Transport
//   TLS                Ftp "TLS: <text>"                                   Permanent
//   unreadable reply,  Network "FTP: <text>"                               MayMend
//   invalid address
//   reply 331, 332     AuthRequired                                        Permanent
//   reply 421          Network "FTP: <code> <reply>"                       Throttled
//   reply 530          with "too many", "maximum" or "limit" in any case:  Throttled
//                      Network "FTP: <code> <reply>"; else AuthRequired    Permanent
//   other 4xx          Network "FTP: <code> <reply>"                       MayMend
//   any other reply    Ftp "<code> <reply>"                                Permanent
//
// <reply> is every line of the reply, decoded as UTF-8 (invalid sequences replaced) and trimmed.
segmented::FetchFailure classify_ftp_error(const FtpClientFailure& failure);

}  // namespace nuvex::engine::ftp
