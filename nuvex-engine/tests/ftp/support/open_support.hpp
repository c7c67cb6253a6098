#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-engine/ftp/ftp_session.hpp"
#include "nuvex-engine/ftp/ftp_target.hpp"

namespace nuvex::engine::ftp::test {

// The target of `address` as the engine would build it, trusting `ca_file` for ftps, with a
// connect time-out of 10 s.
std::shared_ptr<const FtpTarget> target_of(std::string_view address, const std::string& ca_file = "",
                                           const std::optional<records::Credentials>& credentials = std::nullopt);

// The same target with another host (resolved by a fake resolver).
std::shared_ptr<const FtpTarget> with_host(const std::shared_ptr<const FtpTarget>& target, std::string host);

// The failure of an open that must fail (a failed expectation otherwise).
segmented::FetchFailure failure_of(FtpOpenResult result);

// The session of an open that must succeed (a failed expectation and none otherwise).
std::optional<FtpSession> session_of(FtpOpenResult result);

// Opens a session, trying again while the server still counts a connection that has just ended
// against its per-address limit (it learns of the end a moment later).
FtpOpenResult open_once_admitted(const std::shared_ptr<const FtpTarget>& target);

}  // namespace nuvex::engine::ftp::test
