#include "nuvex-engine/http/remote_info.hpp"

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/http/headers/header_values.hpp"
#include "nuvex-engine/http/response_checks.hpp"
#include "nuvex-engine/naming/choose_file_name.hpp"

namespace nuvex::engine::http {

RemoteInfo RemoteInfo::from_response(const HttpResponse& response, std::optional<std::uint64_t> total, bool ranged) {
  RemoteInfo info;
  const HeaderMap& headers = response.headers();
  info.content_type = media_type(headers);
  const auto disposition = header_value_lossy(headers, "content-disposition");
  info.final_url = response.url();
  // The client reports the address it fetched, which always parses; an address without a
  // usable name leaves the choice to the disposition and the media type.
  auto address = url::Url::parse(info.final_url);
  if (!address) address = url::Url::parse("http://localhost/");
  info.file_name = naming::choose_file_name(disposition, *address, info.content_type);
  info.etag = header_value_text(headers, "etag");
  info.last_modified = header_value_text(headers, "last-modified");
  info.accepts_ranges = accepts_byte_ranges(headers);
  info.total = total;
  info.ranged = ranged;
  return info;
}

}  // namespace nuvex::engine::http
