#include "app/commands/add/typed_address.hpp"

#include <optional>
#include <utility>

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::app::commands::add {

bool looks_like_link(std::string_view word) {
  return word.find("://") != std::string_view::npos || word.starts_with("magnet:");
}

std::expected<std::string, std::string> typed_address(std::string_view typed) {
  std::string_view address = text::trim(typed);
  if (address.empty()) return std::unexpected(std::string(kEnterAnAddress));
  if (!looks_like_link(address)) return std::unexpected(std::string(kAddressMustStart));
  return std::string(address);
}

namespace {

// An empty text counts as not given.
std::optional<std::string> unless_empty(const std::optional<std::string>& text) {
  return text && !text->empty() ? text : std::nullopt;
}

}  // namespace

std::expected<core::manager::capture::NewDownload, std::string> typed_download(const records::AddUrlArgs& args) {
  auto address = typed_address(args.url);
  if (!address) return std::unexpected(std::move(address.error()));
  core::manager::capture::NewDownload download;
  download.url = std::move(*address);
  download.file_name = unless_empty(args.file_name);
  download.referer = args.referer;
  download.username = unless_empty(args.username);
  download.password = args.password;
  return download;
}

}  // namespace nuvex::app::commands::add
