/*
 * Feeds client failures of several types to `classify_ftp_error` and compares the engine error and
 * retry class it returns. The rows cover server replies, where code and text both matter, as well
 * as connection, TLS, unreadable-reply and address failures. One parameterized test runs them all,
 * so a new case needs only a new row.
 */
#include <gtest/gtest.h>

#include "nuvex-engine/ftp/classify_ftp_error.hpp"

namespace nuvex::engine::ftp {
namespace {

using records::EngineError;
using records::RetryClass;

struct Row {
  // Doubles as the test name, so it must be unique and made of letters, digits and underscores.
  std::string_view name;
  FtpClientFailure failure;
  EngineError error;
  RetryClass retry_class;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Wraps a code and the raw reply text as the client would report them. The text keeps its own
// leading code and line ends, which is why expected messages such as "421 421 Goodbye." show the
// code twice.
FtpClientFailure reply(int code, std::string text) { return client_failure::UnexpectedReply{FtpReply{code, std::move(text)}}; }

class ClassifyFtpError : public ::testing::TestWithParam<Row> {};

TEST_P(ClassifyFtpError, GivesTheErrorAndTheRetryClass) {
  const auto failure = classify_ftp_error(GetParam().failure);
  EXPECT_EQ(failure.error, GetParam().error);
  EXPECT_EQ(failure.retry_class, GetParam().retry_class);
  // None of these failures carries a waiting time, not even the throttled ones.
  EXPECT_FALSE(failure.retry_after.has_value());
}

// For 530 the text decides: "Too many" or "MAXIMUM", in either case of letters, means Throttled,
// while "Login incorrect" means auth_required and Permanent. For the other codes here such words
// change nothing: 421 is Throttled with a plain goodbye, and 450 stays MayMend although it speaks
// of a limit. In a multi-line reply the final line end is cut and the inner ones stay. The lone
// byte E9 is not valid UTF-8, so the message holds EF BF BD, the replacement character, instead.
const Row kRows[] = {
    {"PasswordNeeded", reply(331, "331 Password required.\r\n"), EngineError::auth_required(), RetryClass::Permanent},
    {"AccountNeeded", reply(332, "332 Need account.\r\n"), EngineError::auth_required(), RetryClass::Permanent},
    {"ServiceClosingWhateverItsText", reply(421, "421 Goodbye.\r\n"), EngineError::network("FTP: 421 421 Goodbye."),
     RetryClass::Throttled},
    {"TooManyUsers", reply(530, "530 Too many users, sorry\r\n"),
     EngineError::network("FTP: 530 530 Too many users, sorry"), RetryClass::Throttled},
    {"MaximumInAnyCase", reply(530, "530 MAXIMUM reached\r\n"), EngineError::network("FTP: 530 530 MAXIMUM reached"),
     RetryClass::Throttled},
    {"LoginIncorrect", reply(530, "530 Login incorrect.\r\n"), EngineError::auth_required(), RetryClass::Permanent},
    {"MultiLineFirstLineSpeaksOfConnections",
     reply(530, "530-Too many connections from your address.\r\n530-Wait a while.\r\n530 Login failed.\r\n"),
     EngineError::network("FTP: 530 530-Too many connections from your address.\r\n530-Wait a while.\r\n530 Login failed."),
     RetryClass::Throttled},
    {"LimitIn450StaysTransient", reply(450, "450 Connection limit for now\r\n"),
     EngineError::network("FTP: 450 450 Connection limit for now"), RetryClass::MayMend},
    {"LocalError451", reply(451, "451 Local error.\r\n"), EngineError::network("FTP: 451 451 Local error."),
     RetryClass::MayMend},
    {"FileUnavailable550", reply(550, "550 /f.bin: No such file\r\n"), EngineError::ftp("550 550 /f.bin: No such file"),
     RetryClass::Permanent},
    {"UnexpectedPositiveReply", reply(120, "120 In a while.\r\n"), EngineError::ftp("120 120 In a while."),
     RetryClass::Permanent},
    {"InvalidUtf8IsReplaced", reply(550, "550 caf\xE9\r\n"), EngineError::ftp("550 550 caf\xEF\xBF\xBD"),
     RetryClass::Permanent},
    {"ResetWhileReadingAReply", client_failure::Connection{"Connection reset by peer"},
     EngineError::network("FTP connection: Connection reset by peer"), RetryClass::Transport},
    {"ConnectDeadline", client_failure::Connection{"deadline has elapsed"},
     EngineError::network("FTP connection: deadline has elapsed"), RetryClass::Transport},
    {"TlsFailure", client_failure::Tls{"certificate verify failed"}, EngineError::ftp("TLS: certificate verify failed"),
     RetryClass::Permanent},
    {"UnreadableReply", client_failure::UnreadableReply{"bad reply"}, EngineError::network("FTP: bad reply"),
     RetryClass::MayMend},
    {"InvalidAddress", client_failure::InvalidAddress{"bad address"}, EngineError::network("FTP: bad address"),
     RetryClass::MayMend},
};

INSTANTIATE_TEST_SUITE_P(Rows, ClassifyFtpError, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::ftp
