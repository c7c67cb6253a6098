#include "nuvex-engine/ftp/ftp_probe.hpp"

#include <charconv>

#include <fmt/format.h>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-engine/ftp/classify_ftp_error.hpp"
#include "nuvex-engine/naming/choose_file_name.hpp"
#include "nuvex-engine/naming/mime_extension.hpp"

namespace nuvex::engine::ftp {
namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<std::uint64_t> size_of(std::string_view reply_text) {
  const std::string_view number = text::trim(reply_text);
  std::uint64_t size = 0;
  if (!all_digits(number)) return std::nullopt;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), size);
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return size;
}

// The reply's text after its code.
std::string_view reply_body(const FtpReply& reply) {
  std::string_view text = reply.text;
  if (text.size() >= 4) text.remove_prefix(4);
  return text::trim(text);
}

}  // namespace

std::optional<std::string> mdtm_time(std::string_view reply_text) {
  const std::string_view text = text::trim(reply_text);
  const std::string_view whole = text.substr(0, text.find('.'));
  if (whole.size() != 14 || !all_digits(whole)) return std::nullopt;
  std::string out = fmt::format("{}-{}-{} {}:{}:{}", whole.substr(0, 4), whole.substr(4, 2), whole.substr(6, 2),
                                whole.substr(8, 2), whole.substr(10, 2), whole.substr(12, 2));
  if (whole.size() < text.size()) {
    const std::string_view fraction = text.substr(15);
    if (!all_digits(fraction)) return std::nullopt;
    if (fraction.find_first_not_of('0') != std::string_view::npos) out += "." + std::string(fraction);
  }
  return out;
}

ProbeResult probe_ftp(std::shared_ptr<const FtpTarget> target, const url::Url& address, std::stop_token stop,
                      const FtpNetwork& network) {
  auto opened = ftp_open(target, stop, network);
  if (auto* failure = std::get_if<segmented::FetchFailure>(&opened)) return std::move(*failure);
  if (std::holds_alternative<segmented::Stopped>(opened)) return segmented::Stopped{};
  FtpSession session = std::move(std::get<FtpSession>(opened));
  const std::string& path = target->path;

  std::optional<std::uint64_t> size;
  auto sized = session.command("SIZE " + path, stop);
  if (std::holds_alternative<segmented::Stopped>(sized)) return segmented::Stopped{};
  if (auto* failure = std::get_if<FtpClientFailure>(&sized)) return classify_ftp_error(*failure);
  const FtpReply& size_reply = std::get<FtpReply>(sized);
  if (size_reply.code == 213) {
    size = size_of(reply_body(size_reply));
    if (!size) return classify_ftp_error(client_failure::UnreadableReply{"SIZE answered without a size"});
  } else if (size_reply.code == 550) {
    // The server may know no size for a file that is there (a file being written, a listing):
    // MDTM tells whether it is.
    auto dated = session.command("MDTM " + path, stop);
    if (std::holds_alternative<segmented::Stopped>(dated)) return segmented::Stopped{};
    const auto* reply = std::get_if<FtpReply>(&dated);
    if (reply == nullptr || reply->code != 213) {
      return segmented::FetchFailure{records::EngineError::ftp(fmt::format("550 {} not found", path)), std::nullopt,
                                     records::RetryClass::Permanent, false};
    }
  } else {
    return classify_ftp_error(client_failure::UnexpectedReply{size_reply});
  }

  std::optional<std::string> last_modified;
  auto dated = session.command("MDTM " + path, stop);
  if (std::holds_alternative<segmented::Stopped>(dated)) return segmented::Stopped{};
  if (const auto* reply = std::get_if<FtpReply>(&dated); reply != nullptr && reply->code == 213) {
    last_modified = mdtm_time(reply_body(*reply));
  }

  bool resumable = false;
  if (size) {
    auto rest = session.command("REST 0", stop);
    if (std::holds_alternative<segmented::Stopped>(rest)) return segmented::Stopped{};
    const auto* reply = std::get_if<FtpReply>(&rest);
    resumable = reply != nullptr && reply->code == 350;
  }

  std::string file_name = naming::choose_file_name(std::nullopt, address, std::nullopt);
  auto content_type = naming::mime_for_file_name(file_name);
  return FtpProbe{address.href(), size, std::move(file_name), std::move(content_type), std::move(last_modified),
                  resumable, std::move(session)};
}

}  // namespace nuvex::engine::ftp
